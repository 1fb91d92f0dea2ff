/*
 * Tests devserver::ServicesSocket over real loopback connections, from the handshake and its
 * refusals to the closing of every connection at a stop. The fixture starts a server for each test
 * and gives it a clock that moves only when the test moves it. A test issues a token, opens a
 * WebSocketClient with it and drives the server by PingNow, Push, CloseExpired or Stop. It then
 * compares what the client received with the log and with the members Connected() lists. The
 * server works on its own thread, so a test that sent a frame waits for the answer to a later
 * websocket ping before it reads the log.
 */
#include "devserver/ServicesSocket.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "devserver/Log.h"
#include "devserver/Options.h"
#include "devserver/ServiceTokens.h"
#include "tests/devserver/WebSocketClient.h"

namespace {

using devserver_test::PlainGet;
using devserver_test::WebSocketClient;
using ordered_json = nlohmann::ordered_json;

// The test clock's first reading, in milliseconds. Pong() carries the same number as literal text.
constexpr std::int64_t kStartMs = 1'760'000'000'000;
// One hour. A token issued at kStartMs still holds at kStartMs + 3,599,999 and is expired at
// kStartMs + 3,600,000.
constexpr std::int64_t kLifetimeMs = 3'600'000;
// The expected log lines spell this number out, as "member 4107" and, for kMember + 1, "member
// 4108", so a change here has to be made in those strings too.
constexpr int kMember = 4107;
// Some malformed pongs are spoiled copies of this text: cut to its first eight characters,
// stripped of its dashes and padded back to 36 characters, or ending in the letter g.
const std::string kGuid = "0f8fad5b-d9cb-469f-a165-70867728950e";

// Builds a pong the server accepts: these four members in this order, with the timestamp as a JSON
// integer. The guid is pasted in unescaped, so it must hold no quote or backslash. The timestamp
// stays the same when a test moves the clock, and the server still takes the pong as an answer.
std::string Pong(const std::string& guid = kGuid) {
  return R"({ "guid": ")" + guid + R"(","service": "socket","timestamp": 1760000000000,"data": "pong"})";
}

// Every character of the token escaped, as a client that escapes everything would send it.
std::string EscapeAll(const std::string& text) {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  std::string out;
  for (char c : text) {
    out += '%';
    // High four bits first: 'a' is 0x61 and becomes %61. Without the cast, a byte above 0x7F could
    // be a negative char and index outside the table.
    out += kDigits[static_cast<unsigned char>(c) >> 4];
    out += kDigits[static_cast<unsigned char>(c) & 15];
  }
  return out;
}

bool IsGuid(const std::string& text) {
  // The 4 that opens the third group and the 8, 9, a or b that opens the fourth mark a random,
  // version 4 GUID. Upper-case digits fail here, although the server accepts them from a client.
  static const std::regex kForm("^[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}$");
  return std::regex_match(text, kForm);
}

// Whether the text is a message of the server in its envelope, for that service.
::testing::AssertionResult InEnvelope(const std::string& text, const std::string& service,
                                      std::int64_t timestamp) {
  // With exceptions turned off, text that does not parse gives a discarded value, which is no
  // object, so bad JSON fails the assertion and does not throw.
  const ordered_json message = ordered_json::parse(text, nullptr, false);
  if (!message.is_object()) return ::testing::AssertionFailure() << "not a JSON object: " << text;
  // ordered_json keeps the members as they stood in the text, so this compares their order as well
  // as their names. It also guards the lookups below, since operator[] on a const value requires
  // the key to exist.
  std::vector<std::string> names;
  for (const auto& item : message.items()) names.push_back(item.key());
  if (names != std::vector<std::string>{"guid", "service", "timestamp", "data"})
    return ::testing::AssertionFailure() << "members out of form: " << text;
  if (!message["guid"].is_string() || !IsGuid(message["guid"].get<std::string>()))
    return ::testing::AssertionFailure() << "guid out of form: " << text;
  if (message["service"] != service) return ::testing::AssertionFailure() << "service is not " << service;
  // The type is checked first because get would throw on a text timestamp and cut 1.5 down to 1.
  if (!message["timestamp"].is_number_integer() || message["timestamp"].get<std::int64_t>() != timestamp)
    return ::testing::AssertionFailure() << "timestamp is not " << timestamp << ": " << text;
  return ::testing::AssertionSuccess();
}

// For what the server does on its own thread after the client has seen its effect: a bounded wait.
bool Eventually(const std::function<bool()>& done) {
  const auto deadline = std::chrono::steady_clock::now() + WebSocketClient::kBound;
  // The condition is tested before the deadline, so one that already holds passes however late the
  // thread runs.
  while (!done())
    if (std::chrono::steady_clock::now() > deadline)
      return false;
    else
      std::this_thread::yield();
  return true;
}

class ServicesSocketTest : public ::testing::Test {
 protected:
  void SetUp() override {
    options_.quiet = true;
    // The tests ping by hand; the timer's own pings would come at times of their own.
    options_.servicesPingSeconds = 3600;
    socket_ = std::make_unique<devserver::ServicesSocket>(options_, tokens_, log_);
    // A fatal failure in SetUp makes GoogleTest skip the test body, so no test goes on to connect
    // to a server that did not start.
    ASSERT_TRUE(socket_->Start());
    ASSERT_GT(socket_->port(), 0);
  }

  // Stops the server before reading the log, so lines written while connections close are searched
  // too. Each token handed out by Issue is looked for in each line, which holds every test in the
  // suite to the rule that tokens stay out of the log.
  void TearDown() override {
    socket_->Stop();
    for (const std::string& line : log_.Lines())
      for (const std::string& token : issued_)
        EXPECT_EQ(line.find(token), std::string::npos) << "the log holds a token: " << line;
    if (HasFailure())
      for (const std::string& line : log_.Lines()) std::fprintf(stderr, "%s\n", line.c_str());
  }

  // The token's lifetime starts at the current now_, so a test that moves the clock between two
  // calls gets tokens that expire at different times.
  std::string Issue(int member) {
    issued_.push_back(tokens_.Issue(member).token);
    return issued_.back();
  }
  // Adds the token without escaping it, which lets a case send a broken escape such as %4 as it
  // stands.
  static std::string Target(const std::string& token) { return "/kolvisa/ws?token=" + token; }

  // Uses EXPECT because the ASSERT macros need a function that returns void. After a failed
  // handshake the client is still returned, and its Send and Ping then give false.
  std::unique_ptr<WebSocketClient> Connect(int member) {
    auto client = std::make_unique<WebSocketClient>();
    EXPECT_EQ(client->Open(socket_->port(), Target(Issue(member))), 101);
    return client;
  }

  // Sends a frame and returns once the server has read it: its answer to a later websocket ping
  // comes after.
  static bool Settled(WebSocketClient& client, const std::string& frame, bool binary = false) {
    return client.Send(frame, binary) && client.Ping();
  }
  // A control ping of the server, received.
  bool Pinged(WebSocketClient& client) {
    // Next() also takes the ping out of the client's queue, so a later Next() does not return it
    // again.
    socket_->PingNow();
    return client.Next().has_value();
  }

  int Count(const std::string& text) const {
    const std::vector<std::string> lines = log_.Lines();
    return static_cast<int>(std::count_if(lines.begin(), lines.end(), [&](const std::string& line) {
      return line.find(text) != std::string::npos;
    }));
  }
  // Gives the first match in the log's order, so for a text that several cases log it is the line
  // of the first of them. It is empty when no line matches.
  std::string LineWith(const std::string& text) const {
    for (const std::string& line : log_.Lines())
      if (line.find(text) != std::string::npos) return line;
    return {};
  }

  // Atomic because the test thread moves it while the server may be reading the time on its own
  // thread.
  std::atomic<std::int64_t> now_{kStartMs};
  devserver::Log log_{true};
  devserver::ServiceTokens tokens_{[this] { return now_.load(); }, kLifetimeMs};
  devserver::Options options_;
  std::vector<std::string> issued_;
  // Declared last and so destroyed first, while the options, tokens and log it was built from
  // still exist.
  std::unique_ptr<devserver::ServicesSocket> socket_;
};

TEST_F(ServicesSocketTest, RefusesTheHandshakeBeforeAnyUpgrade) {
  struct Case {
    const char* name;
    // A function, so that a token is issued and the clock moved only when the case's turn comes,
    // not while the table is built.
    std::function<std::string()> target;
    int status;
    const char* logged;
  };
  const std::vector<Case> cases = {
      {"no token", [] { return std::string("/kolvisa/ws"); }, 401, "refused a websocket: no token"},
      {"an empty token", [] { return Target(""); }, 401, "refused a websocket: no token"},
      {"another parameter only", [] { return std::string("/kolvisa/ws?tokens=abc"); }, 401,
       "refused a websocket: no token"},
      {"a wrong token", [] { return Target(std::string(64, 'a')); }, 401, "its token is unknown or expired"},
      {"an expired token",
       [&] {
         const std::string token = Issue(kMember);
         // Moving the clock by exactly the lifetime is enough: the token is expired at the limit
         // itself. The clock stays there, and the later cases issue their tokens at the new time,
         // so only their path is wrong.
         now_ += kLifetimeMs;
         return Target(token);
       },
       401, "its token is unknown or expired"},
      {"a broken escape", [] { return Target("%4"); }, 401, "its token is not readable"},
      {"another path", [&] { return "/other/ws?token=" + Issue(kMember); }, 404,
       "refused a websocket for the path /other/ws"},
      {"a longer path", [&] { return "/kolvisa/ws/more?token=" + Issue(kMember); }, 404,
       "refused a websocket for the path /kolvisa/ws/more"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Several cases expect the same text, so each checks that the count grows by one and not
    // merely that the line is there.
    const int lines = Count(c.logged);
    WebSocketClient client;
    EXPECT_EQ(client.Open(socket_->port(), c.target()), c.status);
    EXPECT_FALSE(client.open());
    // The log is read as soon as the answer has arrived, so the server has to write its line
    // before it answers.
    EXPECT_EQ(Count(c.logged), lines + 1);
    EXPECT_TRUE(socket_->Connected().empty());
  }
}

TEST_F(ServicesSocketTest, ClosesTheConnectionAfterARefusal) {
  bool closed = false;
  // PlainGet asks for no upgrade, yet a wrong token gives 401 where a valid one gives 400 in the
  // next test: the token is judged before the form of the request.
  EXPECT_EQ(PlainGet(socket_->port(), Target(std::string(64, 'b')), &closed), 401);
  EXPECT_TRUE(closed);
}

TEST_F(ServicesSocketTest, AnswersAPlainRequestWithAValidTokenWith400) {
  bool closed = false;
  EXPECT_EQ(PlainGet(socket_->port(), Target(Issue(kMember)), &closed), 400);
  EXPECT_TRUE(closed);
  EXPECT_TRUE(log_.Contains("member 4107: the request is not an upgrade"));
  EXPECT_TRUE(socket_->Connected().empty());
}

TEST_F(ServicesSocketTest, OpensForAValidTokenPlainOrEscaped) {
  WebSocketClient plain;
  ASSERT_EQ(plain.Open(socket_->port(), Target(Issue(kMember))), 101);
  WebSocketClient escaped;
  // The token must be found behind another parameter and unescaped before it is looked up. It
  // belongs to a second member because a new connection of the same member would replace the
  // first.
  ASSERT_EQ(escaped.Open(socket_->port(), "/kolvisa/ws?lang=ar&token=" + EscapeAll(Issue(kMember + 1))), 101);
  EXPECT_EQ(socket_->Connected(), (std::vector<int>{kMember, kMember + 1}));
  EXPECT_TRUE(log_.Contains("member 4107: websocket opened"));
}

TEST_F(ServicesSocketTest, PingsInTheEnvelopeAndHearsAPongInForm) {
  auto client = Connect(kMember);
  // Moves the clock after the handshake, so the timestamp checked below can only be the time of
  // sending.
  now_ += 1234;
  socket_->PingNow();
  const auto ping = client->Next();
  ASSERT_TRUE(ping && ping->text);
  EXPECT_TRUE(InEnvelope(ping->data, "socket", kStartMs + 1234));
  EXPECT_EQ(ordered_json::parse(ping->data)["data"], "ping");

  ASSERT_TRUE(Settled(*client, Pong()));
  EXPECT_EQ(Count("member 4107 answered the ping"), 1);
  // Lower-case or upper-case hexadecimal, the client's GUID text is one.
  ASSERT_TRUE(Pinged(*client));
  ASSERT_TRUE(Settled(*client, Pong("0F8FAD5B-D9CB-469F-A165-70867728950E")));
  EXPECT_EQ(Count("member 4107 answered the ping"), 2);
  EXPECT_EQ(Count("malformed"), 0);
}

TEST_F(ServicesSocketTest, NamesWhatIsWrongWithAMalformedPong) {
  struct Case {
    const char* name;
    std::string text;
    const char* logged;
  };
  // The correct guid member, for the cases where something else is at fault.
  const std::string guid = "\"guid\": \"" + kGuid + "\"";
  const std::vector<Case> cases = {
      {"members out of order",
       R"({"service": "socket",)" + guid + R"(,"timestamp": 1760000000000,"data": "pong"})",
       "its members are service, guid, timestamp, data"},
      {"no guid", R"({"service":"socket","data":"pong"})", "its members are service, data"},
      {"a member more", "{" + guid + R"(,"service": "socket","timestamp": 1,"data": "pong","x": 1})",
       "its members are guid, service, timestamp, data, x"},
      {"a short guid", R"({"guid": "0f8fad5b","service": "socket","timestamp": 1,"data": "pong"})",
       "its guid \"0f8fad5b\" is not a 36-character GUID"},
      {"a guid without its dashes",
       R"({"guid": "0f8fad5bd9cb469fa16570867728950e0000","service": "socket","timestamp": 1,"data": "pong"})",
       "is not a 36-character GUID"},
      {"a guid of other letters",
       R"({"guid": "0f8fad5b-d9cb-469f-a165-70867728950g","service": "socket","timestamp": 1,"data": "pong"})",
       "is not a 36-character GUID"},
      {"a guid as a number", R"({"guid": 12,"service": "socket","timestamp": 1,"data": "pong"})",
       "its guid 12 is not"},
      {"a timestamp as text",
       "{" + guid + R"(,"service": "socket","timestamp": "1760000000000","data": "pong"})",
       "its timestamp \"1760000000000\" is not a JSON integer"},
      {"a fractional timestamp", "{" + guid + R"(,"service": "socket","timestamp": 1.5,"data": "pong"})",
       "its timestamp 1.5 is not a JSON integer"},
      {"other data", "{" + guid + R"(,"service": "socket","timestamp": 1,"data": "ping"})",
       "its data \"ping\" is not \"pong\""},
      {"long data",
       "{" + guid + R"(,"service": "socket","timestamp": 1,"data": ")" + std::string(5000, 'z') + "\"}",
       "its data \"zzzz"},
  };
  auto client = Connect(kMember);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The malformed pong of the round before left its ping unanswered, so each case starts with a
    // new one.
    ASSERT_TRUE(Pinged(*client));
    const int lines = Count(c.logged);
    ASSERT_TRUE(Settled(*client, c.text));
    EXPECT_EQ(Count(c.logged), lines + 1);
    const std::string line = LineWith(c.logged);
    EXPECT_NE(line.find("member 4107 sent a malformed pong: "), std::string::npos) << line;
    // The case with 5,000 characters of data is the one that tests this: the server may quote only
    // the start of a value.
    EXPECT_LT(line.size(), 200u) << "a short excerpt only";
  }
  EXPECT_EQ(Count("answered the ping"), 0);
  EXPECT_EQ(socket_->Connected(), std::vector<int>{kMember});
}

TEST_F(ServicesSocketTest, NotesAPingLeftUnansweredAndAPongNotAskedFor) {
  auto client = Connect(kMember);
  ASSERT_TRUE(Settled(*client, Pong()));
  EXPECT_TRUE(log_.Contains("member 4107 sent an unasked pong"));

  ASSERT_TRUE(Pinged(*client));
  // A missing pong is noticed when the next ping goes out, not after a time: the first ping logs
  // nothing, the second reports the first.
  EXPECT_EQ(Count("sent no pong"), 0);
  ASSERT_TRUE(Pinged(*client));
  EXPECT_EQ(Count("member 4107 sent no pong to the last ping"), 1);

  // A malformed pong answers nothing.
  ASSERT_TRUE(Settled(*client, R"({"service":"socket","data":"pong"})"));
  ASSERT_TRUE(Pinged(*client));
  EXPECT_EQ(Count("member 4107 sent no pong to the last ping"), 2);

  // This pong answers the ping sent just before, so the next ping finds nothing missing and the
  // count stays at 2.
  ASSERT_TRUE(Settled(*client, Pong()));
  ASSERT_TRUE(Pinged(*client));
  EXPECT_EQ(Count("member 4107 sent no pong to the last ping"), 2);
  EXPECT_EQ(Count("member 4107 answered the ping"), 1);
}

TEST_F(ServicesSocketTest, DropsWhatIsNoControlMessageAndStaysOpen) {
  struct Case {
    const char* name;
    std::string frame;
    bool binary;
    const char* logged;
  };
  const std::vector<Case> cases = {
      {"not JSON", "hello", false, "member 4107 sent a text frame that is not JSON: dropped"},
      {"a cut JSON text", R"({"service":"socket")", false, "not JSON: dropped"},
      {"an array", R"(["service","socket"])", false, "member 4107 sent a message without a service: dropped"},
      {"no service", R"({"data":"pong"})", false, "without a service: dropped"},
      {"another service", R"({"service":"chat","data":{}})", false,
       "member 4107 sent a message for the service \"chat\": dropped"},
      {"a service that is no text", R"({"service":7,"data":"pong"})", false, "for the service 7: dropped"},
      {"a binary frame", Pong(), true, "member 4107 sent a binary frame of"},
  };
  auto client = Connect(kMember);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const int lines = Count(c.logged);
    ASSERT_TRUE(Settled(*client, c.frame, c.binary));
    EXPECT_EQ(Count(c.logged), lines + 1);
  }
  // No ping was sent, so a frame taken for a pong would be logged as an unasked one. Zero also
  // shows that the lines about dropped frames do not quote their data, which is "pong" in some
  // cases.
  EXPECT_EQ(Count("pong"), 0) << "none of them counts as a pong";
  EXPECT_EQ(socket_->Connected(), std::vector<int>{kMember});
}

TEST_F(ServicesSocketTest, AnswersTheClientsOwnPings) {
  auto client = Connect(kMember);
  // Settled depends on this: Ping() is true only when a new pong has come back.
  for (int i = 0; i < 3; ++i) EXPECT_TRUE(client->Ping());
}

TEST_F(ServicesSocketTest, ANewConnectionOfTheMemberReplacesTheOld) {
  auto first = Connect(kMember);
  auto other = Connect(kMember + 1);
  auto second = Connect(kMember);
  // Reading here also lets the old client answer the close frame, since a client does its I/O only
  // inside its own calls.
  const auto closed = first->UntilClosed();
  ASSERT_TRUE(closed);
  EXPECT_EQ(closed->code, 1000);
  EXPECT_TRUE(log_.Contains("member 4107: a new websocket replaces the old one"));
  // The list goes by member number, not by time of connecting: 4107 connected last and still
  // stands first.
  EXPECT_EQ(socket_->Connected(), (std::vector<int>{kMember, kMember + 1}));
  ASSERT_TRUE(socket_->Push(kMember, "chat", "{}"));
  EXPECT_TRUE(second->Next());
  EXPECT_TRUE(other->Ping());
}

TEST_F(ServicesSocketTest, PushesInTheEnvelopeToAConnectedMemberOnly) {
  auto client = Connect(kMember);
  now_ += 77;
  // The members are not in alphabetical order, so a server that sorted them would fail the
  // comparison of the dumped texts.
  const std::string data = R"({"zeta":1,"alpha":{"text":"a private line"},"list":[2,3]})";
  ASSERT_TRUE(socket_->Push(kMember, "friends", data));
  const auto message = client->Next();
  ASSERT_TRUE(message && message->text);
  EXPECT_TRUE(InEnvelope(message->data, "friends", kStartMs + 77));
  EXPECT_EQ(ordered_json::parse(message->data)["data"].dump(), ordered_json::parse(data).dump())
      << "the data as given, its members in their order";

  EXPECT_FALSE(socket_->Push(kMember + 1, "chat", data));
  EXPECT_TRUE(log_.Contains("member 4108 has no websocket: its chat message is dropped"));
  // Push gives false for unreadable data as it does for an absent member; only the log tells the
  // two apart.
  EXPECT_FALSE(socket_->Push(kMember, "chat", "{not json"));
  EXPECT_TRUE(log_.Contains("its data is not JSON"));
  ASSERT_TRUE(socket_->Push(kMember, "ranking", "[1]"));
  const auto next = client->Next();
  ASSERT_TRUE(next);
  EXPECT_TRUE(InEnvelope(next->data, "ranking", kStartMs + 77)) << "the refused message never went out";
  EXPECT_FALSE(log_.Contains("a private line")) << "the log holds no message body";
}

TEST_F(ServicesSocketTest, ClosesAnExpiredTokensConnectionWithPolicyViolation) {
  auto early = Connect(kMember);
  // The second token is issued half an hour later and so lasts until kStartMs + 5,400,000, well
  // past both calls of CloseExpired below.
  now_ += kLifetimeMs / 2;
  auto later = Connect(kMember + 1);
  now_ = kStartMs + kLifetimeMs - 1;
  socket_->CloseExpired();
  EXPECT_EQ(socket_->Connected(), (std::vector<int>{kMember, kMember + 1}));
  now_ = kStartMs + kLifetimeMs;
  socket_->CloseExpired();
  const auto closed = early->UntilClosed();
  ASSERT_TRUE(closed);
  // 1008 is the websocket close code for a policy violation.
  EXPECT_EQ(closed->code, 1008);
  EXPECT_EQ(closed->reason, "token expired");
  EXPECT_EQ(Count("member 4107's token expired: its websocket closed"), 1);
  EXPECT_EQ(socket_->Connected(), std::vector<int>{kMember + 1});
  EXPECT_FALSE(socket_->Push(kMember, "chat", "{}"));
  EXPECT_TRUE(later->Ping());
}

TEST_F(ServicesSocketTest, ClosesAConnectionThatSendsAMessageOver64KiB) {
  struct Case {
    std::size_t size;
    bool closes;
  };
  // The limit itself is allowed: 65,536 bytes pass and 65,537 close the connection.
  for (const Case& c : {Case{64 * 1024, false}, Case{64 * 1024 + 1, true}}) {
    SCOPED_TRACE(c.size);
    auto client = Connect(kMember);
    // The text is not JSON, so the message within the limit is read and dropped, and the
    // connection stays open.
    ASSERT_TRUE(client->Send(std::string(c.size, 'x')));
    if (c.closes) {
      const auto closed = client->UntilClosed();
      ASSERT_TRUE(closed);
      EXPECT_EQ(closed->code, 1009);
      // The server's read ends only once its closing handshake is done, after the client's.
      EXPECT_TRUE(Eventually([&] { return socket_->Connected().empty(); }));
      EXPECT_TRUE(log_.Contains("member 4107 sent a message of over 64 KiB: its websocket closed"));
    } else {
      EXPECT_TRUE(client->Ping());
      EXPECT_EQ(socket_->Connected(), std::vector<int>{kMember});
    }
  }
}

TEST_F(ServicesSocketTest, RefusesOneConnectionTooManyWith503) {
  std::vector<std::unique_ptr<WebSocketClient>> clients;
  for (int i = 0; i < devserver::ServicesSocket::kMaxConnections; ++i) {
    // Each connection needs a member of its own, since a repeated one would replace a connection
    // and the limit would not be reached.
    clients.push_back(Connect(1 + i));
    ASSERT_TRUE(clients.back()->open());
  }
  WebSocketClient more;
  // The token is valid, so only the limit can refuse it. The log names the member, which means the
  // token was read before the refusal.
  EXPECT_EQ(more.Open(socket_->port(), Target(Issue(9999))), 503);
  EXPECT_TRUE(log_.Contains("refused a websocket for member 9999: 256 are open already"));
  // A member's own new connection still replaces its old one.
  WebSocketClient again;
  // Member 1 already holds one of the open connections, so replacing it does not raise their
  // number.
  EXPECT_EQ(again.Open(socket_->port(), Target(Issue(1))), 101);
  EXPECT_TRUE(clients.front()->UntilClosed());
}

TEST_F(ServicesSocketTest, StopClosesEveryConnectionAndIsSafeTwice) {
  auto client = Connect(kMember);
  // One that never answers the close frame does not hold the stop up.
  auto deaf = Connect(kMember + 1);
  const auto start = std::chrono::steady_clock::now();
  // Stop runs on another thread so that this one can read and answer the close frame in the
  // meantime.
  std::thread stopper([&] { socket_->Stop(); });
  const auto closed = client->UntilClosed();
  // Joined before the ASSERT below, because a failed ASSERT returns from the test, and destroying
  // a thread that is still joinable ends the program.
  stopper.join();
  // Well within the five seconds after which the closing handshake itself would give up.
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(4));
  ASSERT_TRUE(closed);
  EXPECT_EQ(closed->code, 1001);
  // After a stop, these calls must still return and find no connection. TearDown calls Stop yet
  // again.
  socket_->Stop();
  EXPECT_FALSE(socket_->Push(kMember, "chat", "{}"));
  socket_->PingNow();
  socket_->CloseExpired();
  EXPECT_TRUE(socket_->Connected().empty());
}

}  // namespace

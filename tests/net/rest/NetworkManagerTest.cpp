// The REST client against a loopback service: the headers each method sends, the signature and
// the authorization key, the time-outs on the engine clock, the four attempts, the offline answer,
// the developer hosts, the purchase report and what the logs may show.
#include "net/rest/NetworkManager.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include <unistd.h>

#include "core/UserPrefs.h"
#include "core/protocol/Constants.h"
#include "core/records/RoomRecords.h"
#include "net/rest/NetworkUtils.h"
#include "platform/crypto/Encoding.h"
#include "platform/crypto/Hash.h"
#include "platform/engine/Clock.h"
#include "platform/engine/Component.h"
#include "platform/engine/Console.h"
#include "platform/engine/Scene.h"
#include "platform/engine/SceneObject.h"
#include "platform/engine/Time.h"
#include "platform/settings/Settings.h"
#include "platform/text/Regex.h"
#include "services/store/IAPStoreFactory.h"
#include "tests/support/LoopbackHttpServer.h"
#include "tests/support/LoopbackTcpServer.h"
#include "tests/support/TestEngine.h"
#include "tests/support/vendor/ServiceReports.h"

namespace {

using platform::ConsoleCapture;
using platform::HttpMethod;
using platform::Settings;
using testing_support::LoopbackHttpServer;
using testing_support::RecordedRequest;
using testing_support::ScriptedReply;
using testing_support::TestEngine;
using Kind = ParseManager::ParserType;

constexpr char kSigningKey[] = "0123456789abcdef0123456789abcdef0123456789abcdef0123456789abcdef";
// Hashed into the key that TheAuthorizationKeyIsTheSha256OfThePrefixAndTheUtcSecond expects, so it
// must stay the same text that SetUp puts into the setting.
constexpr char kPrefix[] = "Qwertyu42";

// Has no behaviour of its own. It gives the routines an owner in the scene, which a test can
// destroy while a request is still under way.
struct Caller : platform::Component {};

// One OnResponse notification. The engine time in seconds is kept with it so that the time-out
// tests can measure how long a request took to give up.
struct Delivery {
  std::string text;
  Kind kind;
  double at;
};

ScriptedReply Answer(std::string body, int status = 200) {
  ScriptedReply reply;
  reply.status = status;
  reply.body = std::move(body);
  return reply;
}

// The time-out tests expect "Failed" to be delivered, so the body "late" showing up in a delivery
// would mean that the client waited past its limit.
ScriptedReply Hanging() {
  ScriptedReply reply = Answer("late");
  reply.hang = true;
  return reply;
}

// Runs the client against a loopback server and records what the parser is handed, what analytics
// is told and what the log service receives. A test scripts replies by method and path, starts a
// request routine on the caller, steps the engine until it is done and then compares the
// recordings. The recordings build up over a whole test, so tests that loop over cases clear them,
// filter by path or compare with an earlier count.
class NetworkManagerTest : public testing::Test {
 protected:
  // The settings, the store and the response handler are in place before the NetworkManager
  // component is created, so no request can start without them.
  void SetUp() override {
    Settings::Override("RestSigningKey", kSigningKey);
    Settings::Override("RestAuthorizationKeyPrefixSecret", kPrefix);
    Settings::Override("RestRequestHashSecret", "Salt0123456789abcd");
    // Constants::SERVICE_URL() leads to the loopback server through this setting. It comes back
    // with a closing slash, as the tests append "members/7/items" to it and expect the target
    // "/v0.1/members/7/items".
    Settings::Override("ServiceUrl", server.Url("/v0.1"));
    IAPStoreFactory::Create();
    token = ParseManager::OnResponse.Add([this](const std::string& text, Kind kind) {
      deliveries.push_back({text, kind, platform::Time::time()});
    });
    // The launch scene builds it; it runs the retries.
    platform::SceneObject::Create("NetworkManager").AddComponent<NetworkManager>();
    caller = &platform::SceneObject::Create("Screen").AddComponent<Caller>();
  }
  // The handler captures this fixture, so it has to be gone before the fixture is; a later
  // response would otherwise write into a destroyed vector.
  void TearDown() override { ParseManager::OnResponse.Remove(token); }

  // A routine runs up to its first wait right here: the offline test finds its handles done before
  // any engine step.
  platform::RoutineHandle Start(platform::Routine routine) {
    return caller->StartRoutine(std::move(routine));
  }
  // Returns false when the routine is still running at the limit. A routine that ended in an
  // exception counts as done too, so a test that cares about the difference also checks failed().
  bool Finish(const platform::RoutineHandle& handle, double limit = 10) {
    return engine.RunUntil([&] { return handle.done(); }, limit);
  }
  // Holds the requests of the whole test and not of one case, retries included.
  std::vector<RecordedRequest> Requests() const { return server.Requests(); }
  static std::string InAppLog() { return UserPrefs::DataToEmail.Text(); }

  // Declared first and therefore destroyed last, after the server and the recorders below it.
  TestEngine engine;
  LoopbackHttpServer server;
  // Not owned: the component belongs to its scene object, and the pointer dangles once a test
  // destroys that object.
  Caller* caller = nullptr;
  std::vector<Delivery> deliveries;
  testing_support::RecordedServices services;
  // This and logService refer to members of services, so services has to be declared before them.
  std::shared_ptr<testing_support::RecordingAnalytics>& analytics = services.analytics;
  std::shared_ptr<testing_support::RecordingLogCollection>& logService = services.logService;
  // The failed requests reported to analytics, and the lines sent to the log service.
  std::vector<std::string> Errors() const {
    // Only events of severity Error are counted. A failed attempt adds one, which is why a request
    // that fails to the end shows up here four times.
    return testing_support::ErrorEvents(*analytics, platform::ErrorSeverity::Error);
  }
  std::vector<std::string> Lines() const { return testing_support::PostedMessages(*logService); }
  platform::EventToken token = 0;
};

// The names our client chose, without those the transfer library and the test server add.
std::set<std::string> ClientHeaderNames(const RecordedRequest& request) {
  static const std::set<std::string> transport = {
      "host",        "accept",     "accept-encoding", "content-length", "user-agent", "remote_addr",
      "remote_port", "local_addr", "local_port",      "connection",     "expect"};
  std::set<std::string> names;
  for (const auto& [name, value] : request.headers) {
    std::string lower;
    // The cast matters: std::tolower has undefined behaviour for negative values, which a plain
    // char can hold for bytes above 127.
    for (char c : name) lower += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (!transport.count(lower)) names.insert(lower);
  }
  return names;
}

// What one method is expected to send. The name serves as the method text in the recorded request,
// as the key for the scripted reply and as the suffix of the test name.
struct HeaderCase {
  HttpMethod method;
  const char* name;
  std::set<std::string> extra;  // beyond the nine every request carries
  const char* contentType;
};

class NetworkManagerHeaders : public NetworkManagerTest, public testing::WithParamInterface<HeaderCase> {};

// Sends one request with the case's method to the same address and compares the full set of header
// names, their values, the signature, the body and the delivery. The settings hold blanks,
// slashes, an apostrophe, a plus and a two-byte letter, so a value that went out without encoding
// would arrive different.
TEST_P(NetworkManagerHeaders, SendsTheFixedSetEncodedWithUpperCaseEscapes) {
  const HeaderCase c = GetParam();
  AppVersionBO::CURRENT_VERSION = "3.2 (beta)";
  Settings::Override("DeviceName", "Sam's Phone/5 \xC3\xBC");
  Settings::Override("DeviceId", "id=1+2");
  Settings::Override("SystemName", "Linux");  // the kernel's name is no device type
  Settings::Override("DeviceModel", "Pixel 7");
  Settings::Override("SystemVersion", "Android OS 14 / API-34");
  // Replies are scripted by path alone; the query "?x=1" of the request plays no part in finding
  // them.
  server.Reply(c.name, "/v0.1/members/7/items", Answer("{}"));
  const std::string url = Constants::SERVICE_URL() + "members/7/items?x=1";

  // Stays empty for DELETE, which carries no signature, and the comparison further down is then
  // skipped.
  std::string expectedSignature;
  platform::RoutineHandle handle;
  switch (c.method) {
    case HttpMethod::Get:
      handle = Start(NetworkManager::GETRequest(url, Kind::CLOSET, 0));
      // The expected hash is computed from the path and query here, but from the whole address for
      // POST and PUT. A missing body is passed as nullptr.
      expectedSignature = NetworkUtils::GetHash("GET", "/v0.1/members/7/items?x=1", nullptr);
      break;
    case HttpMethod::Post: {
      // The arguments after the kind are: no authorization key, attempt number 0, and a time-out
      // of 20 seconds for this attempt.
      handle = Start(NetworkManager::PostRequest("{\"a\":1}", url, Kind::BUY_LOCAL, false, 0, 20));
      // The signature covers the bytes of the body, so these must match the JSON text of the
      // request above character for character.
      const std::vector<std::uint8_t> body = {'{', '"', 'a', '"', ':', '1', '}'};
      expectedSignature = NetworkUtils::GetHash("POST", url, &body);
      break;
    }
    case HttpMethod::Put:
      handle = Start(NetworkManager::PutRequest("PUT", url, Kind::WEAR_ITEM, 0));
      expectedSignature = NetworkUtils::GetHash("PUT", url, nullptr);
      break;
    case HttpMethod::Delete:
      handle = Start(NetworkManager::DELETERequest(url, Kind::SUCCESS, 0));
      break;
  }
  ASSERT_TRUE(Finish(handle));
  const auto requests = Requests();
  ASSERT_EQ(requests.size(), 1u);
  const RecordedRequest& r = requests[0];
  EXPECT_EQ(r.method, c.name);
  EXPECT_EQ(r.target, "/v0.1/members/7/items?x=1");

  // In lower case, because ClientHeaderNames lowers the names it returns. The comparison is for
  // equality, so an additional header fails the test just as a missing one does.
  std::set<std::string> expected = {"content-type", "appname",          "appversion",
                                    "devicename",   "deviceidentifier", "devicesystemname",
                                    "devicemodel",  "systemversion",    "store"};
  expected.insert(c.extra.begin(), c.extra.end());
  EXPECT_EQ(ClientHeaderNames(r), expected);

  // The loopback server decodes percent escapes in header values (blanks travel as "+", which it
  // keeps); the escapes themselves are checked on FormUrlEncode below.
  EXPECT_EQ(r.Header("Content-Type"), c.contentType);
  EXPECT_EQ(r.Header("appName"), "Pendramor");
  EXPECT_EQ(r.Header("appVersion"), "3.2+(beta)");
  EXPECT_EQ(r.Header("deviceName"), "Sam's+Phone/5+\xC3\xBC");
  EXPECT_EQ(r.Header("deviceIdentifier"), "id=1+2");
  EXPECT_EQ(r.Header("deviceSystemName"), "Handheld");
  EXPECT_EQ(r.Header("deviceModel"), "Pixel+7");
  EXPECT_EQ(r.Header("systemVersion"), "Android+OS+14+/+API-34");
  EXPECT_EQ(r.Header("store"), "PlayStore");
  if (c.method == HttpMethod::Get) {
    EXPECT_EQ(r.Header("Cache-Control"), "max-age=0,+no-cache,+no-store");
    EXPECT_EQ(r.Header("Pragma"), "no-cache");
  }
  if (!expectedSignature.empty()) {
    EXPECT_EQ(r.Header("X-signature"), expectedSignature);
  }
  EXPECT_EQ(r.body, c.method == HttpMethod::Post ? "{\"a\":1}" : "") << "a PUT of \"PUT\" sends no body";
  ASSERT_EQ(deliveries.size(), 1u);
  // A DELETE that succeeded hands over an empty text even though the server answered "{}" here.
  EXPECT_EQ(deliveries[0].text, c.method == HttpMethod::Delete ? "" : "{}");
}

// The extra names are in lower case to match ClientHeaderNames. DELETE has none, so it sends just
// the nine common headers.
INSTANTIATE_TEST_SUITE_P(
    Methods, NetworkManagerHeaders,
    testing::Values(
        HeaderCase{HttpMethod::Get, "GET", {"x-signature", "cache-control", "pragma"}, "application/json"},
        HeaderCase{HttpMethod::Post, "POST", {"x-signature"}, "application/json"},
        HeaderCase{HttpMethod::Put, "PUT", {"x-signature"}, "application/json"},
        HeaderCase{HttpMethod::Delete, "DELETE", {}, "application/json"}),
    [](const auto& p) { return std::string(p.param.name); });

// The header names of a request head as they went out, in order, without the transfer's own.
std::vector<std::string> HeaderNamesInOrder(const std::string& head) {
  // Shorter than the list in ClientHeaderNames: this head is read from the socket, so the address
  // and port entries that the test server adds do not occur.
  static const std::set<std::string> transport = {
      "host", "accept", "accept-encoding", "content-length", "user-agent", "connection", "expect"};
  std::vector<std::string> names;
  // The first line break ends the request line, so the loop starts with the first header.
  std::size_t at = head.find("\r\n");
  while (at != std::string::npos) {
    // With "GET / HTTP/1.1\r\nHost: a\r\n\r\n" the first break is at 14 and the next at 23, so the
    // line starts at 16 and is 23 - 14 - 2 = 7 characters long: "Host: a".
    const std::size_t next = head.find("\r\n", at + 2);
    const std::string line =
        head.substr(at + 2, next == std::string::npos ? std::string::npos : next - at - 2);
    // The empty line closes the head. Stopping here keeps a body that was read along with it out
    // of the names.
    if (line.empty()) break;
    const std::string name = line.substr(0, line.find(':'));
    std::string lower;
    for (char c : name) lower += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    // Lower case is used for the lookup only; the name is kept as it was sent, so the test also
    // pins its upper and lower case.
    if (!transport.count(lower)) names.push_back(name);
    at = next;
  }
  return names;
}

struct OrderCase {
  const char* name;
  HttpMethod method;
  std::vector<std::string> headers;
};

class NetworkManagerHeaderOrder : public NetworkManagerTest, public testing::WithParamInterface<OrderCase> {};

// Plays the server's part step by step: accept the connection, read up to the end of the head,
// answer, close. Only then can the request routine finish, so the checks on the head come last.
TEST_P(NetworkManagerHeaderOrder, TheFixedHeadersGoOutInTheirFixedOrder) {
  const OrderCase& c = GetParam();
  // A server that speaks HTTP by hand, so the head is seen byte for byte as it was sent.
  testing_support::LoopbackTcpServer wire;
  const std::string url = "http://127.0.0.1:" + std::to_string(wire.port()) + "/v0.1/members/7/chest";
  platform::RoutineHandle handle;
  switch (c.method) {
    case HttpMethod::Get:
      handle = Start(NetworkManager::GETRequest(url, Kind::CHEST_PLACEMENTS, 0));
      break;
    case HttpMethod::Post:
      // Asks for the authorization key, unlike the POST of the header set test, so that its place
      // behind the fixed headers is seen as well.
      handle = Start(NetworkManager::PostRequest("{}", url, Kind::CONSUME_CHEST, true, 0, 20));
      break;
    case HttpMethod::Put:
      handle = Start(NetworkManager::PutRequest("{}", url, Kind::SUCCESS, 0));
      break;
    case HttpMethod::Delete:
      handle = Start(NetworkManager::DELETERequest(url, Kind::SUCCESS, 0));
      break;
  }
  // Accept is polled with a short wait so that the engine gets its turns in between and the
  // request can go out at all.
  ASSERT_TRUE(engine.RunUntil([&] { return wire.Accept(std::chrono::milliseconds(20)); }, 5));
  std::string head;
  ASSERT_TRUE(engine.RunUntil(
      [&] {
        // The head may arrive in pieces, so what is read is appended until the empty line has
        // come.
        head += wire.Read(1, std::chrono::milliseconds(20));
        return head.find("\r\n\r\n") != std::string::npos;
      },
      5))
      << head;
  // The length has to match the two bytes of "{}". The answer must also be non-empty, since a GET
  // treats an empty body as a failure and would try again.
  ASSERT_TRUE(wire.Write("HTTP/1.1 200 OK\r\nContent-Length: 2\r\nConnection: close\r\n\r\n{}"));
  wire.CloseClient();
  ASSERT_TRUE(Finish(handle));

  // Searching backwards from position 0 can only match at the start, so this tests that the head
  // begins with the request line. The target is the path without scheme and host.
  EXPECT_EQ(head.rfind(std::string(c.name) + " /v0.1/members/7/chest HTTP/1.1\r\n", 0), 0u) << head;
  EXPECT_EQ(HeaderNamesInOrder(head), c.headers) << head;
}

// Puts the eight headers common to the methods between those that differ. DELETE gets 1 + 8 = 9
// names and POST 2 + 8 + 1 = 11.
std::vector<std::string> FixedHeaders(std::vector<std::string> before, std::vector<std::string> after) {
  std::vector<std::string> names = std::move(before);
  for (const char* name : {"appName", "appVersion", "deviceName", "deviceIdentifier", "deviceSystemName",
                           "deviceModel", "systemVersion", "store"})
    names.emplace_back(name);
  names.insert(names.end(), after.begin(), after.end());
  return names;
}

INSTANTIATE_TEST_SUITE_P(
    Methods, NetworkManagerHeaderOrder,
    testing::Values(OrderCase{"GET", HttpMethod::Get,
                              FixedHeaders({"Content-Type", "X-signature"}, {"Cache-Control", "Pragma"})},
                    OrderCase{"POST", HttpMethod::Post,
                              FixedHeaders({"Content-Type", "X-signature"}, {"AuthorizationKey"})},
                    OrderCase{"PUT", HttpMethod::Put, FixedHeaders({"Content-Type", "X-signature"}, {})},
                    OrderCase{"DELETE", HttpMethod::Delete, FixedHeaders({"Content-Type"}, {})}),
    [](const auto& p) { return std::string(p.param.name); });

// The header comes from the DeviceType setting and not from SystemName. A value that is no known
// category, such as "Phone", goes out as "Handheld" and is named on the console.
TEST_F(NetworkManagerTest, TheDeviceSystemNameIsTheDeviceTypeCategory) {
  struct Case {
    const char* setting;  // nullptr: not set
    const char* sent;
    int lines;  // console lines naming the setting
  };
  Settings::Override("SystemName", "Linux");
  // The unset case has to come first, because an override made by one case still holds in those
  // after it.
  for (const Case& c :
       {Case{nullptr, "Handheld", 0}, Case{"Desktop", "Desktop", 0}, Case{"Console", "Console", 0},
        Case{"Unknown", "Unknown", 0}, Case{"Phone", "Handheld", 1}}) {
    SCOPED_TRACE(c.setting ? c.setting : "(not set)");
    ConsoleCapture console;
    if (c.setting) Settings::Override("DeviceType", c.setting);
    // A path of its own for each case lets the loop below pick out its requests, as the server
    // keeps those of earlier cases.
    const std::string path = std::string("/v0.1/type/") + (c.setting ? c.setting : "default");
    server.Reply("GET", path, Answer("1"));
    // The second request shows that the console line for a wrong setting is not repeated.
    for (int i = 0; i < 2; ++i)
      ASSERT_TRUE(Finish(Start(NetworkManager::GETRequest(server.Url(path), Kind::SCORE, 0))));
    for (const auto& r : Requests())
      if (r.path == path) {
        EXPECT_EQ(r.Header("deviceSystemName"), c.sent);
      }
    EXPECT_EQ(console.Count("DeviceType"), c.lines) << "a wrong setting is named once a run";
  }
}

// Two requests fail side by side, four attempts each, which makes 8 requests and 8 analytics
// events but only one console line for each address.
TEST_F(NetworkManagerTest, OnlyTheLastFailedAttemptOfARequestWritesAConsoleLine) {
  ConsoleCapture console;
  server.Reply("GET", "/v0.1/down", Answer("oops", 500));
  server.Reply("POST", "/v0.1/refused", Answer("<html>\n<body>busy</body>\n</html>", 503));
  const auto get = Start(NetworkManager::GETRequest(server.Url("/v0.1/down"), Kind::GAMEDATA_URL, 0));
  const auto post = Start(
      NetworkManager::PostRequest("{}", server.Url("/v0.1/refused"), Kind::KEY_VALUE_SET, false, 0, 20));
  ASSERT_TRUE(engine.RunUntil([&] { return get.done() && post.done(); }, 10));
  EXPECT_EQ(Requests().size(), 8u);
  EXPECT_EQ(Errors().size(), 8u) << "every attempt is still reported to analytics";
  // Counts the lines that hold both the error mark and the path, so the two requests can be told
  // apart however their lines are mixed.
  const auto failures = [&](const std::string& path) {
    int count = 0;
    for (const auto& line : console.Lines())
      count += line.text.find("ErrorAPI") != std::string::npos && line.text.find(path) != std::string::npos;
    return count;
  };
  EXPECT_EQ(failures("/v0.1/down"), 1);
  EXPECT_EQ(failures("/v0.1/refused"), 1);
  // Attempts are numbered from 0, so "Retry: 3" marks the fourth and last one.
  EXPECT_TRUE(console.Contains(platform::LogLevel::Warning,
                               "URL: " + server.Url("/v0.1/down") + " Error:  Retry: 3"));
  // The error answer is shown once, on the same line and kept on it.
  EXPECT_TRUE(console.Contains("Reply: <html>\\n<body>busy</body>\\n</html>"));
  // Counts the error body over the whole console: the three earlier attempts must not have shown
  // it either.
  EXPECT_EQ(console.Count("busy"), 1);
}

TEST_F(NetworkManagerTest, AClockRequestThatFailsEndsWithoutAParseError) {
  ConsoleCapture console;
  // A value set beforehand, so that a reset and a wrong new value would both be noticed below.
  NetworkUtils::_drift = 40;
  server.Reply("GET", "/v0.1/sync/time", Answer("", 502));
  // Goes through the endpoint constant instead of a ready address; the reply scripted for
  // "/v0.1/sync/time" is the one it reaches.
  const auto handle = Start(NetworkManager::Request(Constants::TIME_SYNC, 1000));
  ASSERT_TRUE(Finish(handle));
  // The parser takes the empty text of a failed clock request without throwing. An exception from
  // it would have marked the routine as failed.
  EXPECT_FALSE(handle.failed());
  EXPECT_EQ(Requests().size(), 4u);
  ASSERT_EQ(deliveries.size(), 1u);
  EXPECT_EQ(deliveries[0].text, "") << "a failed GET hands the parser nothing";
  EXPECT_EQ(NetworkUtils::_drift, 40);
  EXPECT_EQ(console.Count("ErrorAPI"), 1);
  EXPECT_FALSE(console.Contains("JSON"));
  EXPECT_FALSE(console.Contains("routine of"));
  // The drift is static and outlives the fixture, so it must not be left set for other tests.
  NetworkUtils::_drift.reset();
}

// Letters, digits and the signs -_.!*() pass unchanged, a blank becomes "+", and other bytes
// become "%" with two upper-case hex digits. A real plus turns into "%2B" and so stays distinct
// from a blank. The encoding works on bytes: a two-byte letter such as C3 BC gives "%C3%BC".
TEST(NetworkManagerEncoding, FormEncodesHeaderValuesWithUpperCaseHex) {
  struct Case {
    const char* value;
    const char* encoded;
  };
  for (const Case& c :
       {Case{"a b", "a+b"}, Case{"AZaz09-_.!*()", "AZaz09-_.!*()"}, Case{"x/y=z+", "x%2Fy%3Dz%2B"},
        Case{"~'\"", "%7E%27%22"}, Case{"\xC3\xBC\xD8\xB9", "%C3%BC%D8%B9"}, Case{"", ""}}) {
    EXPECT_EQ(NetworkManager::FormUrlEncode(c.value), c.encoded) << c.value;
  }
}

// The header is still sent, with an empty value, when there is no store. The second request shows
// that the console names the missing link only once.
TEST_F(NetworkManagerTest, TheStoreHeaderGoesOutEmptyWithOneLineWhileNoStoreIsLinked) {
  ConsoleCapture console;
  IAPStoreFactory::currentStore.reset();
  server.Reply("GET", "/v0.1/a", Answer("1"));
  for (int i = 0; i < 2; ++i)
    ASSERT_TRUE(Finish(Start(NetworkManager::GETRequest(server.Url("/v0.1/a"), Kind::SCORE, 0))));
  const auto requests = Requests();
  ASSERT_EQ(requests.size(), 2u);
  EXPECT_EQ(requests[1].Header("store"), "");
  EXPECT_EQ(console.Count("no store link"), 1);
}

// For a GET, status 200 with an empty body fails just like status 500 does. Both are tried four
// times, and the parser then gets a single empty text; the body "oops" of the error answer is not
// handed on.
TEST_F(NetworkManagerTest, AFailingGetIsTriedFourTimesAndTheParserGetsNothingOnce) {
  struct Case {
    int status;
    const char* body;
  };
  for (const Case& c : {Case{200, ""}, Case{500, "oops"}}) {
    SCOPED_TRACE(c.status);
    // Both recorders are emptied for each case, because the counts below are meant for one request
    // with its retries.
    deliveries.clear();
    analytics->Clear();
    const std::string path = "/v0.1/fail" + std::to_string(c.status);
    server.Reply("GET", path, Answer(c.body, c.status));
    const auto handle = Start(NetworkManager::GETRequest(server.Url(path), Kind::GAMEDATA_URL, 0));
    ASSERT_TRUE(Finish(handle));

    int sent = 0;
    for (const auto& r : Requests()) sent += r.path == path;
    EXPECT_EQ(sent, 4);
    ASSERT_EQ(deliveries.size(), 1u);
    EXPECT_EQ(deliveries[0].text, "");
    EXPECT_EQ(deliveries[0].kind, Kind::GAMEDATA_URL);
    ASSERT_EQ(Errors().size(), 4u);
    EXPECT_EQ(Errors()[0],
              "ErrorAPI: Status: " + std::to_string(c.status) + " URL: " + server.Url(path) + " Error: ");
  }
}

// Differs from a GET: the body of the last error answer is delivered, so the parser can read the
// server's message.
TEST_F(NetworkManagerTest, APostErrorAnswerReachesTheParserAfterTheFourthAttempt) {
  server.Reply("POST", "/v0.1/members/7/kv/set", Answer("{\"Error\":\"nope\"}", 404));
  const auto handle = Start(NetworkManager::PostRequest("{}", server.Url("/v0.1/members/7/kv/set"),
                                                        Kind::KEY_VALUE_SET, false, 0, 20));
  ASSERT_TRUE(Finish(handle));
  EXPECT_EQ(Requests().size(), 4u);
  ASSERT_EQ(deliveries.size(), 1u);
  EXPECT_EQ(deliveries[0].text, "{\"Error\":\"nope\"}");
}

// A success is delivered after one attempt. After four failures a PUT hands over the body of the
// error answer, "taken", while a DELETE replaces it with "Failed". An empty 204 is a success for
// PUT, unlike an empty answer to a GET.
TEST_F(NetworkManagerTest, PutAndDeleteHandOverWhatTheirLastAttemptGot) {
  struct Case {
    HttpMethod method;
    int status;
    const char* expected;
    std::size_t attempts;
  };
  for (const Case& c : {Case{HttpMethod::Delete, 200, "", 1}, Case{HttpMethod::Delete, 500, "Failed", 4},
                        Case{HttpMethod::Put, 204, "", 1}, Case{HttpMethod::Put, 409, "taken", 4}}) {
    deliveries.clear();
    // Status and method letter make the path unique, for example "/v0.1/x500d" for the DELETE that
    // fails, so the attempts can be counted for each case.
    const std::string path = "/v0.1/x" + std::to_string(c.status) + (c.method == HttpMethod::Put ? "p" : "d");
    server.Reply(c.method == HttpMethod::Put ? "PUT" : "DELETE", path,
                 Answer(c.status == 204 ? "" : "taken", c.status));
    const auto handle = c.method == HttpMethod::Put
                            ? Start(NetworkManager::PutRequest("", server.Url(path), Kind::SUCCESS, 0))
                            : Start(NetworkManager::DELETERequest(server.Url(path), Kind::SUCCESS, 0));
    ASSERT_TRUE(Finish(handle));
    std::size_t sent = 0;
    for (const auto& r : Requests()) sent += r.path == path;
    EXPECT_EQ(sent, c.attempts) << path;
    ASSERT_EQ(deliveries.size(), 1u) << path;
    EXPECT_EQ(deliveries[0].text, c.expected) << path;
  }
}

TEST_F(NetworkManagerTest, AFriendRemovalCountsAsASuccessOnlyWhenTheServerTookIt) {
  std::uint16_t refusingPort = 0;
  // The descriptor stays open until the end of the test and keeps the port reserved meanwhile, so
  // that connections to it go on being refused.
  const int reserved = testing_support::LoopbackTcpServer::ReservedRefusingPort(&refusingPort);
  ASSERT_GE(reserved, 0);
  struct Case {
    const char* name;
    std::string url;
    const char* delivered;
    bool success;
    std::size_t attempts;  // at the loopback service
  };
  server.Reply("DELETE", "/v0.1/members/7/friends/8", Answer("", 204));
  server.Reply("DELETE", "/v0.1/members/7/friends/9", Answer("{\"Message\":\"busy\"}", 500));
  for (const Case& c :
       {Case{"taken", server.Url("/v0.1/members/7/friends/8"), "", true, 1},
        Case{"refused by the service", server.Url("/v0.1/members/7/friends/9"), "Failed", false, 4},
        Case{"no connection to the host",
             "http://127.0.0.1:" + std::to_string(refusingPort) + "/v0.1/members/7/friends/10", "Failed",
             false, 0}}) {
    SCOPED_TRACE(c.name);
    deliveries.clear();
    // Starts from the opposite of the expected value, so the check passes only if the response
    // handler really wrote the flag.
    UserPrefs::isSuccess = !c.success;
    // Counts by difference, as the server keeps the requests of earlier cases. The host that
    // refuses connections adds none here, although the request fails all the same.
    const std::size_t before = Requests().size();
    const auto handle = Start(NetworkManager::DELETERequest(c.url, Kind::SUCCESS, 0));
    ASSERT_TRUE(Finish(handle));
    EXPECT_EQ(Requests().size() - before, c.attempts);
    ASSERT_EQ(deliveries.size(), 1u);
    EXPECT_EQ(deliveries[0].text, c.delivered);
    EXPECT_EQ(UserPrefs::isSuccess, c.success);
  }
  ::close(reserved);
}

// The caller's time-out holds for the first attempt and the retries take 20 seconds each: 10 + 3 *
// 20 = 70. A SIGN_UP waits 30 seconds on each attempt whatever the caller asks for, so its total
// is 4 * 30 = 120 although 20 was passed.
TEST_F(NetworkManagerTest, APostThatNeverHearsBackWaitsItsTimeOutsOnTheEngineClock) {
  struct Case {
    Kind kind;
    float callerTimeout;
    double total;  // the caller's attempt, then three retries
  };
  for (const Case& c :
       {Case{Kind::SUBSCRIBER_GAMEOVER_RETRY, 10, 10 + 3 * 20}, Case{Kind::SIGN_UP, 20, 4 * 30}}) {
    SCOPED_TRACE(ParserTypeName(c.kind));
    deliveries.clear();
    server.Reply("POST", "/v0.1/slow", Hanging());
    const double started = platform::Time::time();
    const auto handle =
        Start(NetworkManager::PostRequest("{}", server.Url("/v0.1/slow"), c.kind, false, 0, c.callerTimeout));
    // Stops half a second before the expected end, where nothing may have been delivered yet. The
    // 2 seconds allowed afterwards then bound the end from the other side.
    engine.Step(c.total - 0.5);
    EXPECT_TRUE(deliveries.empty());
    EXPECT_FALSE(handle.done());
    ASSERT_TRUE(Finish(handle, 2));
    ASSERT_EQ(deliveries.size(), 1u);
    EXPECT_EQ(deliveries[0].text, "Failed");
    EXPECT_NEAR(deliveries[0].at - started, c.total, 0.2);
    ASSERT_EQ(Errors().size(), 4u);
    EXPECT_NE(Errors().back().find(" TIMEOUT"), std::string::npos) << Errors().back();
    // The next case again expects exactly four error events.
    analytics->Clear();
  }
}

// PUT and DELETE take no time-out from the caller. Four attempts of 20 seconds make 80; a photo
// upload started at its last attempt has one try of 30 seconds.
TEST_F(NetworkManagerTest, APutOrDeleteThatNeverHearsBackFailsAfterAPostsTimeOuts) {
  struct Case {
    const char* name;
    const char* method;
    // A function and not a ready routine, so that each request is built only when its turn comes.
    std::function<platform::Routine()> start;
    std::size_t attempts;
    double total;  // every attempt's time-out, 20 s on a retry
  };
  const std::string url = server.Url("/v0.1/members/7/friends/8");
  // Passing MAX_RETRY as the attempt number leaves no retry, hence one attempt. The DELETE by its
  // endpoint fills 7 and 8 into the address and ends at the same path as the PUTs, so one hanging
  // reply for each method is enough.
  const Case cases[] = {
      {"a PUT", "PUT", [&] { return NetworkManager::PutRequest("PUT", url, Kind::WEAR_ITEM, 0); }, 4, 4 * 20},
      {"a DELETE by its endpoint", "DELETE",
       [] { return NetworkManager::Request(Constants::DELETE_FRIEND, 7, 8); }, 4, 4 * 20},
      {"the last attempt of a photo upload", "PUT",
       [&] { return NetworkManager::PutRequest("{}", url, Kind::UPLOAD_PHOTO, NetworkManager::MAX_RETRY); },
       1, 30},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    deliveries.clear();
    analytics->Clear();
    server.Reply(c.method, "/v0.1/members/7/friends/8", Hanging());
    const double started = platform::Time::time();
    const auto handle = Start(c.start());
    engine.Step(c.total - 0.5);
    EXPECT_TRUE(deliveries.empty());
    EXPECT_FALSE(handle.done());
    ASSERT_TRUE(Finish(handle, 2)) << "still waiting after its time-outs";
    ASSERT_EQ(deliveries.size(), 1u);
    EXPECT_EQ(deliveries[0].text, "Failed");
    EXPECT_NEAR(deliveries[0].at - started, c.total, 0.2);
    ASSERT_EQ(Errors().size(), c.attempts);
    EXPECT_NE(Errors().back().find(" TIMEOUT"), std::string::npos) << Errors().back();
  }
}

// Without a network, GET, PUT and DELETE end at once with no delivery and no line in the in-app
// log. A POST also ends at once, but it hands the parser an XML error document and writes a log
// line.
TEST_F(NetworkManagerTest, OfflineOnlyAPostAnswersWithTheNoConnectionDocument) {
  Settings::Override("Network", "offline");
  const std::string url = server.Url("/v0.1/members/7/rewardedVideos");
  for (HttpMethod method : {HttpMethod::Get, HttpMethod::Put, HttpMethod::Delete}) {
    platform::RoutineHandle handle;
    if (method == HttpMethod::Get) handle = Start(NetworkManager::GETRequest(url, Kind::CHEST_PLACEMENTS, 0));
    if (method == HttpMethod::Put) handle = Start(NetworkManager::PutRequest("{}", url, Kind::SUCCESS, 0));
    if (method == HttpMethod::Delete) handle = Start(NetworkManager::DELETERequest(url, Kind::SUCCESS, 0));
    // No engine step has run since Start, so the routine must have ended without waiting for
    // anything.
    EXPECT_TRUE(handle.done());
  }
  EXPECT_TRUE(deliveries.empty());
  EXPECT_EQ(InAppLog().find("No Internet Connection"), std::string::npos);

  const auto handle = Start(NetworkManager::PostRequest("{}", url, Kind::CONSUME_CHEST, true, 0, 20));
  EXPECT_TRUE(handle.done());
  ASSERT_EQ(deliveries.size(), 1u);
  const std::string& doc = deliveries[0].text;
  // A match at position 0 means that the XML declaration opens the document, with nothing before
  // it.
  EXPECT_EQ(doc.rfind("<?xml version=\"1.0\" encoding=\"utf-8\"?>", 0), 0u) << doc;
  EXPECT_NE(doc.find("xmlns:xsd=\"http://www.w3.org/2001/XMLSchema\""), std::string::npos);
  EXPECT_NE(doc.find("xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\""), std::string::npos);
  EXPECT_NE(doc.find("<Message>No internet connection</Message>"), std::string::npos);
  EXPECT_NE(doc.find("<ErrorCode>6</ErrorCode>"), std::string::npos);
  // The line ends with the kind and the attempt number, here 0 for the first attempt.
  EXPECT_NE(InAppLog().find("[NetworkManager] No Internet Connection " + url + " / CONSUME_CHEST / 0"),
            std::string::npos);
  // Gives a request that was wrongly queued the chance to go out before the server is checked.
  engine.RunFrames(2);
  EXPECT_TRUE(Requests().empty());
}

TEST_F(NetworkManagerTest, AGetChainEndsSilentlyWhenTheDeviceGoesOfflineBetweenAttempts) {
  server.Reply("GET", "/v0.1/flaky", Answer("", 503));
  // The failure is reported before the next attempt starts.
  analytics->onCall = [](const testing_support::RecordedCall& call) {
    if (call.name == "AddErrorEvent") Settings::Override("Network", "offline");
  };
  const auto handle = Start(NetworkManager::GETRequest(server.Url("/v0.1/flaky"), Kind::MEMBER_INFO, 0));
  ASSERT_TRUE(Finish(handle));
  // More frames after the end would bring out a late retry or delivery.
  engine.RunFrames(3);
  EXPECT_EQ(Requests().size(), 1u);
  EXPECT_TRUE(deliveries.empty());
}

// The retries run on the NetworkManager component and not on the screen's, so the chain goes on to
// its fourth attempt and its single delivery after the screen is destroyed.
TEST_F(NetworkManagerTest, RetriesOutliveTheScreenThatStartedTheRequest) {
  server.Reply("GET", "/v0.1/busy", Answer("", 500));
  Start(NetworkManager::GETRequest(server.Url("/v0.1/busy"), Kind::FRIEND_LIST, 0));
  // Waits for the second request, the first retry, so that the chain has already left the caller
  // when its object is destroyed.
  ASSERT_TRUE(engine.RunUntil([&] { return Requests().size() >= 2; }, 5));
  platform::Scene::Destroy(&caller->object());
  ASSERT_TRUE(engine.RunUntil([&] { return !deliveries.empty(); }, 5));
  // The frames after the delivery would show a fifth attempt or a second delivery.
  engine.RunFrames(3);
  EXPECT_EQ(Requests().size(), 4u);
  EXPECT_EQ(deliveries.size(), 1u);
}

// The rewrite happens only when isDev is exactly 1; 0 and 2 leave the address alone. It replaces
// the lower-case word wherever it stands, in the host as well as in the path, but not "Kolvisa".
// For the kinds GAMEDATA_URL and ROTATING_LIVES a GET or DELETE keeps its address, while a POST or
// PUT is rewritten.
TEST(NetworkManagerDeveloperHosts, RewriteTheGameWordExceptForTheCatalogueAndLivesReads) {
  // This test does not use the fixture, so it brings up an engine of its own.
  TestEngine engine;
  struct Case {
    int isDev;
    HttpMethod method;
    Kind kind;
    const char* url;
    const char* expected;
  };
  const Case cases[] = {
      {1, HttpMethod::Get, Kind::MEMBER_INFO, "https://api.kolvisa.example/v0.1/kolvisa",
       "https://api.brevindor.example/v0.1/brevindor"},
      {1, HttpMethod::Get, Kind::GAMEDATA_URL, "https://api.kolvisa.example/x",
       "https://api.kolvisa.example/x"},
      {1, HttpMethod::Delete, Kind::ROTATING_LIVES, "https://api.kolvisa.example/x",
       "https://api.kolvisa.example/x"},
      {1, HttpMethod::Post, Kind::GAMEDATA_URL, "https://api.kolvisa.example/x",
       "https://api.brevindor.example/x"},
      {1, HttpMethod::Put, Kind::ROTATING_LIVES, "https://api.kolvisa.example/x",
       "https://api.brevindor.example/x"},
      {1, HttpMethod::Get, Kind::MEMBER_INFO, "https://api.Kolvisa.example/x",
       "https://api.Kolvisa.example/x"},
      {0, HttpMethod::Post, Kind::MEMBER_INFO, "https://api.kolvisa.example/x",
       "https://api.kolvisa.example/x"},
      {2, HttpMethod::Post, Kind::MEMBER_INFO, "https://api.kolvisa.example/x",
       "https://api.kolvisa.example/x"},
  };
  for (const Case& c : cases) {
    UserPrefs::isDev = c.isDev;
    EXPECT_EQ(NetworkManager::EffectiveAddress(c.url, c.method, c.kind), c.expected)
        << c.url << " " << ParserTypeName(c.kind);
  }
}

// Shows the rewrite on requests that are really sent. The word stands only in the path here, so
// both requests still reach the loopback server and the recorded paths tell them apart.
TEST_F(NetworkManagerTest, DeveloperModeSendsTheRequestToTheRewrittenAddress) {
  UserPrefs::isDev = 1;
  server.Reply("GET", "/brevindor/members/7", Answer("{}"));
  server.Reply("GET", "/kolvisa/getKolvisaGames", Answer("{}"));
  ASSERT_TRUE(
      Finish(Start(NetworkManager::GETRequest(server.Url("/kolvisa/members/7"), Kind::MEMBER_INFO, 0))));
  ASSERT_TRUE(Finish(
      Start(NetworkManager::GETRequest(server.Url("/kolvisa/getKolvisaGames"), Kind::GAMEDATA_URL, 0))));
  const auto requests = Requests();
  ASSERT_EQ(requests.size(), 2u);
  EXPECT_EQ(requests[0].path, "/brevindor/members/7");
  EXPECT_EQ(requests[1].path, "/kolvisa/getKolvisaGames");
  // The log holds both addresses: the one the caller asked for in this line, and the one really
  // used in the "URL :" line checked next.
  EXPECT_NE(InAppLog().find("[ServerApi]: GET" + server.Url("/kolvisa/members/7")), std::string::npos);
  EXPECT_NE(InAppLog().find("URL : " + server.Url("/brevindor/members/7")), std::string::npos);
}

TEST_F(NetworkManagerTest, TheAuthorizationKeyIsTheSha256OfThePrefixAndTheUtcSecond) {
  using namespace std::chrono;
  ConsoleCapture console;
  // The half second must leave no trace in the key, which is made from whole seconds.
  platform::Clock::SetUtcNow(sys_days{2026y / March / 5} + 7h + 8min + 9s + 500ms);
  // For 5 March, 07:08:09 UTC, the hashed text is the prefix followed by "-03-05-07-08-09": month,
  // day, hour, minute and second with two digits each, and no year.
  const std::string expected = platform::ToHex(platform::Sha256(std::string(kPrefix) + "-03-05-07-08-09"));
  server.Reply("POST", "/v0.1/members/7/rewardedVideos", Answer("{}"));
  server.Reply("POST", "/v0.1/members/7/kv/set", Answer("{}"));
  const auto url = [&](std::string_view path) { return Constants::SERVICE_URL() + std::string(path); };
  ASSERT_TRUE(Finish(Start(NetworkManager::PostRequest("{\"placement\":1}", url("members/7/rewardedVideos"),
                                                       Kind::CONSUME_CHEST, true, 0, 20))));
  ASSERT_TRUE(Finish(
      Start(NetworkManager::PostRequest("{}", url("members/7/kv/set"), Kind::KEY_VALUE_SET, false, 0, 20))));
  const auto requests = Requests();
  ASSERT_EQ(requests.size(), 2u);
  EXPECT_EQ(requests[0].Header("AuthorizationKey"), expected);
  // The key goes out only when the caller asks for it; the second POST passed false.
  EXPECT_EQ(requests[1].headers.count("AuthorizationKey"), 0u);
  // The key must not be readable in the in-app log or on the console.
  EXPECT_EQ(InAppLog().find(expected), std::string::npos);
  EXPECT_FALSE(console.Contains(expected));
}

// Each attempt at this endpoint sends one line with the body sent and the answer received, so a
// failure followed by a success leaves two. The service lists the newest first: index 0 holds the
// success and index 1 the "busy" answer.
TEST_F(NetworkManagerTest, EachPurchaseAttemptLeavesOneReportLineNewestFirst) {
  UserPrefs::MemberInfo.Id = 77;
  server.Reply("POST", "/v0.1/members/77/quorinTransactions", Answer("busy", 500));
  const auto handle = Start(NetworkManager::PostRequest("{\"receipt\":\"r1\"}",
                                                        server.Url("/v0.1/members/77/quorinTransactions"),
                                                        Kind::QUORIN_TRANSACTION_VERIFY, false, 0, 20));
  // The reply may be changed only after the first request has reached the server. Changed earlier,
  // the first attempt would succeed and there would be no second line.
  ASSERT_TRUE(engine.RunUntil([&] { return !Requests().empty(); }, 5));
  server.Reply("POST", "/v0.1/members/77/quorinTransactions", Answer("{\"Status\":1}"));
  ASSERT_TRUE(Finish(handle));
  ASSERT_EQ(Requests().size(), 2u);
  const auto lines = Lines();
  ASSERT_EQ(lines.size(), 2u);
  for (const auto& posted : testing_support::PostedForms(*logService)) EXPECT_EQ(posted.count("Extra"), 0u);
  // The call is written with its "{0}" placeholder unfilled, while the member id has a field of
  // its own. The group catches what was received, which is the only part that differs between the
  // two lines.
  const platform::Regex form(
      "^ClientPayment: time: \\d{2}/\\d{2}/\\d{4} \\d{2}:\\d{2}:\\d{2}\\.\\d{4}; source: "
      "IAPStore\\.CallPurchaseAPI\\.Response; call: API: members/\\{0\\}/quorinTransactions; memberId: 77; "
      "data: SENT: \\{\"receipt\":\"r1\"\\} \n RECEIVED: (.*)$");
  const auto newest = form.Find(lines[0]);
  ASSERT_TRUE(newest) << lines[0];
  EXPECT_EQ((*newest)[1], "{\"Status\":1}");
  const auto oldest = form.Find(lines[1]);
  ASSERT_TRUE(oldest) << lines[1];
  EXPECT_EQ((*oldest)[1], "busy");

  logService->Clear();
  // Same kind but another endpoint, and no line is sent: the trace depends on the address and not
  // on the kind.
  server.Reply("POST", "/v0.1/members/77/quorinTransactionBundle", Answer("{}"));
  ASSERT_TRUE(
      Finish(Start(NetworkManager::PostRequest("{}", server.Url("/v0.1/members/77/quorinTransactionBundle"),
                                               Kind::QUORIN_TRANSACTION_VERIFY, false, 0, 20))));
  EXPECT_TRUE(Lines().empty());
}

// The parser's exception ends the routine as failed. It is not taken for a failed attempt, so
// there is no retry, and the purchase line is sent all the same.
TEST_F(NetworkManagerTest, AReplyTheParserCannotReadEndsTheRequestButKeepsThePurchaseTrace) {
  ConsoleCapture console;
  // The stored-language handler refuses a text that is not a number.
  server.Reply("POST", "/v0.1/members/7/quorinTransactions", Answer("not a number"));
  const auto handle = Start(NetworkManager::PostRequest(
      "{}", server.Url("/v0.1/members/7/quorinTransactions"), Kind::LANG_TYPE, false, 0, 20));
  ASSERT_TRUE(Finish(handle));
  EXPECT_TRUE(handle.failed());
  engine.RunFrames(3);
  EXPECT_EQ(Requests().size(), 1u);
  // The notification still goes out once for a text that the handler cannot read.
  EXPECT_EQ(deliveries.size(), 1u);
  const auto lines = Lines();
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_NE(lines[0].find("RECEIVED: not a number"), std::string::npos) << lines[0];
}

// Runs four requests that carry a password or token in the query, the body or both. The in-app
// log, the console and the analytics errors are then searched for the secret texts, while the
// requests themselves must still carry them.
TEST_F(NetworkManagerTest, PasswordsAndTokensStayOutOfTheLogs) {
  ConsoleCapture console;
  server.Reply("GET", "/v0.1/me", Answer("{}"));
  const auto login = Start(NetworkManager::PostRequest(
      "{\"Email\":\"a@b.c\",\"Password\":\"hunter2\"}",
      server.Url("/v0.1/authentication/?IsEmailAuthentication=True&secretCode=hunter2"), Kind::LOGIN_DATA,
      false, 0, 20));
  const auto change = Start(
      NetworkManager::PostRequest("", server.Url("/v0.1/members/7/UpdatePassword?old=hunter2&new=hunter3"),
                                  Kind::CHANGE_PASSWORD, false, 0, 20));
  const auto other = Start(
      NetworkManager::GETRequest(server.Url("/v0.1/me?access_token=hunter2&x=1"), Kind::FACEBOOK_VERIFY, 0));
  const auto body = Start(NetworkManager::PutRequest("{\"user\":{\"password\":\"hunter2\"},\"n\":1}",
                                                     server.Url("/v0.1/me"), Kind::SUCCESS, 0));
  ASSERT_TRUE(
      engine.RunUntil([&] { return login.done() && change.done() && other.done() && body.done(); }, 10));

  const std::string log = InAppLog();
  for (const char* secret : {"hunter2", "hunter3"}) {
    EXPECT_EQ(log.find(secret), std::string::npos) << log;
    EXPECT_FALSE(console.Contains(secret));
    for (const auto& e : Errors()) EXPECT_EQ(e.find(secret), std::string::npos) << e;
  }
  // The line break right after the address shows that a login loses its query as a whole,
  // including the harmless parameter.
  EXPECT_NE(log.find("URL : " + server.Url("/v0.1/authentication/") + "\n"), std::string::npos) << log;
  // For other kinds only the secret value is masked and the rest of the query stays readable.
  EXPECT_NE(log.find("access_token=***&x=1"), std::string::npos) << log;
  // The password is found inside a nested object too, and the rest of the body is logged as it
  // was.
  EXPECT_NE(log.find("{\"user\":{\"password\":\"***\"},\"n\":1}"), std::string::npos) << log;
  // The requests themselves are unchanged.
  bool sentPassword = false;
  // Guards against masking the body before it is sent: at least one request must have arrived with
  // the real password.
  for (const auto& r : Requests()) sentPassword |= r.body.find("hunter2") != std::string::npos;
  EXPECT_TRUE(sentPassword);
}

// A value without a name is written as its number, as 93 is here.
TEST(NetworkManagerKinds, NameEveryKindAsTheLogsWriteIt) {
  struct Case {
    Kind kind;
    const char* name;
  };
  for (const Case& c : {Case{Kind::LANG_TYPE, "LANG_TYPE"}, Case{Kind::SEAT_0_INF0, "SEAT_0_INF0"},
                        Case{Kind::CONSUME_CHEST, "CONSUME_CHEST"}, Case{Kind::TIME_SYNC, "TIME_SYNC"},
                        Case{Kind::None, "None"}, Case{static_cast<Kind>(93), "93"}}) {
    EXPECT_EQ(ParserTypeName(c.kind), c.name);
  }
}

// Parameter names match whatever their case, so "Password" is masked as well. User information in
// front of the host becomes "***", but an "@" inside the query, as in "next=me@home", is not
// mistaken for it.
TEST(NetworkManagerLoggableAddress, HidesSecretQueryValuesAndTheUserInformationOfAnyAddress) {
  struct Case {
    const char* url;
    const char* shown;
  };
  for (const Case& c : {
           Case{"https://auth.example/login", "https://auth.example/login"},
           Case{"https://auth.example/ws?token=abc%2B1&page=2", "https://auth.example/ws?token=***&page=2"},
           Case{"https://auth.example/a?user=7&Password=x&client_secret=y",
                "https://auth.example/a?user=7&Password=***&client_secret=***"},
           Case{"https://sam:pw@auth.example/a?token=t", "https://***@auth.example/a?token=***"},
           Case{"https://auth.example/a?next=me@home", "https://auth.example/a?next=me@home"},
       }) {
    EXPECT_EQ(NetworkManager::LoggableAddress(c.url), c.shown) << c.url;
  }
  // With the kind given, the query goes away entirely, even a parameter such as "x=1" that would
  // otherwise be shown.
  EXPECT_EQ(NetworkManager::LoggableAddress("https://sam:pw@auth.example/login?x=1", Kind::LOGIN_DATA),
            "https://***@auth.example/login")
      << "a kind that carries passwords loses its query";
}

}  // namespace

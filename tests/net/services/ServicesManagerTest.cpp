// The auth-service session against a loopback auth service and a loopback services websocket on
// the manual clock: the signed login, the stored token across a restart and after its expiry,
// when a login or a websocket starts, the routing of pushed messages, the pong, pause, resume,
// quit and sign-out, and a login that never gets an answer.
#include "net/services/ServicesManager.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <optional>
#include <regex>
#include <stdexcept>
#include <string>
#include <vector>

#include "core/UserPrefs.h"
#include "net/services/SocketProxy.h"
#include "platform/crypto/Encoding.h"
#include "platform/crypto/Hash.h"
#include "platform/engine/Clock.h"
#include "platform/engine/Console.h"
#include "platform/engine/SceneObject.h"
#include "platform/settings/Settings.h"
#include "platform/storage/Prefs.h"
#include "tests/support/LoopbackHttpServer.h"
#include "tests/support/LoopbackWebSocketServer.h"
#include "tests/support/TestEngine.h"
#include "tests/support/links/FakeLinks.h"

namespace {

using namespace std::chrono_literals;
using platform::Prefs;
using testing_support::LoopbackHttpServer;
using testing_support::LoopbackWebSocketOptions;
using testing_support::LoopbackWebSocketServer;
using testing_support::ScriptedReply;
using testing_support::TestEngine;

constexpr int kMember = 42;
const std::string kSignKey = "Kq7Zt2Lm9Xw4Rb8Nc3Vd6Hs1";  // 24 letters and digits
const std::string kPassword = "shared-services-pass";
// Characters that mean something in a query, so the websocket address must escape them.
const std::string kToken = "tok+en/42=&x";
// The escaped form of the token above: + becomes %2B, / becomes %2F, = becomes %3D and & becomes
// %26.
const std::string kEscapedToken = "tok%2Ben%2F42%3D%26x";
const std::string kLoginPath = "/login/user-password/42";
// The query belongs to the signed text, so the digest is computed over this string and not over
// the bare path.
const std::string kLoginTarget = "/login/user-password/42?api-version=1.0";

std::int64_t UnixMs(platform::Clock::TimePoint at) {
  return std::chrono::duration_cast<std::chrono::milliseconds>(at.time_since_epoch()).count();
}

// Cuts off the fraction, so 900 ms past a second still gives that same second. The digest test
// relies on this.
std::int64_t UnixSeconds(platform::Clock::TimePoint at) {
  return std::chrono::duration_cast<std::chrono::seconds>(at.time_since_epoch()).count();
}

// What the auth service expects: computed here, apart from the client's own code.
std::string ExpectedDigest(const std::string& target, std::int64_t seconds) {
  // The signed text is the method, the target and the seconds with no separators, as in
  // "post/login/user-password/42?api-version=1.0" followed directly by the number.
  std::string text = "post" + target + std::to_string(seconds);
  // Lower-casing comes before the hash; the Base64 result keeps its case. The cast to unsigned
  // char is needed because std::tolower is undefined for negative values other than EOF.
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return platform::Base64Encode(platform::HmacSha1(kSignKey, text));
}

// In milliseconds, unlike the seconds in the digest, and one hour after the engine's starting
// time, so a token with this expiry is valid unless a test moves the clock that far.
const std::int64_t kExpiry = UnixMs(testing_support::TestWallStart() + 1h);

std::string LoginAnswer(const std::string& token = kToken, std::int64_t expire = kExpiry) {
  return nlohmann::json{{"token", token}, {"expire", expire}}.dump();
}

class ServicesManagerTest : public ::testing::Test {
 protected:
  // The members are built before this body runs, so the engine exists and both servers have their
  // addresses when the settings are overridden.
  ServicesManagerTest() : ws_(Quiet()) { Configure(); }

  static LoopbackWebSocketOptions Quiet() {
    LoopbackWebSocketOptions options;
    // With echo on, the client's own pong would come back to it as a pushed message.
    options.echo = false;
    return options;
  }

  // Settings and the auth service's answer; again after a restart, which resets them.
  void Configure() {
    platform::Settings::Override("ServicesAuthUrl", auth_.Url(""));
    platform::Settings::Override("WebSocketUrl", ws_.Url(""));
    platform::Settings::Override("ServicesLoginSignKey", kSignKey);
    platform::Settings::Override("ServicesPassword", kPassword);
    // The last field says whether the answer is held back: false sends it at once, true keeps it
    // until Release is called.
    auth_.Reply("POST", kLoginPath, ScriptedReply{200, LoginAnswer(), "application/json", {}, false});
  }

  ServicesManager& AddManager() {
    return platform::SceneObject::Create("ServicesManager").AddComponent<ServicesManager>();
  }

  // False means the time ran out with the predicate still unmet, so callers wrap it in an
  // assertion.
  bool Until(const std::function<bool()>& predicate, double seconds = 5) {
    return engine_->RunUntil(predicate, seconds);
  }

  bool Connected(const ServicesManager& manager) {
    // The socket is fetched again on each poll because it is null before a websocket opens and
    // after it is shut; the null check must come first.
    return Until([&] { return manager.Socket() && manager.Socket()->IsConnected(); });
  }

  // The in-app log and the console of the whole test, for what must never appear in them.
  void ExpectNoSecretLogged(const platform::ConsoleCapture& console) {
    const std::string log = UserPrefs::DataToEmail.Text();
    // The token is searched for in both forms, because a logged websocket address would hold only
    // the escaped one and a search for the raw text would miss it.
    for (const std::string& secret : {kToken, kEscapedToken, kPassword, kSignKey}) {
      EXPECT_EQ(log.find(secret), std::string::npos) << secret << " in the in-app log:\n" << log;
      for (const auto& line : console.Lines())
        EXPECT_EQ(line.text.find(secret), std::string::npos) << secret << " on the console: " << line.text;
    }
  }

  // Both servers are declared before the engine, so they are destroyed after it and stay up while
  // the client shuts down.
  LoopbackHttpServer auth_;
  LoopbackWebSocketServer ws_;
  // Optional so that a test can replace the engine to act out a restart while the servers keep
  // running and keep their request counts.
  std::optional<TestEngine> engine_{std::in_place};
};

TEST_F(ServicesManagerTest, MemberIdLoadSendsTheSignedLoginStoresTheTokenAndOpensTheWebsocket) {
  // Created before the manager, so that the console output of the whole login is captured.
  platform::ConsoleCapture console;
  ServicesManager& manager = AddManager();
  UserPrefs::SetMemberId(kMember);

  ASSERT_TRUE(Until([&] { return auth_.Requests().size() == 1; }));
  const auto login = auth_.Requests().front();
  EXPECT_EQ(login.method, "POST");
  EXPECT_EQ(login.target, kLoginTarget);
  // Compared byte for byte, spacing included: a space follows each colon but not the comma, which
  // is how SerializeData writes it.
  EXPECT_EQ(login.body, R"({"userId": "42","password": ")" + kPassword + R"("})");
  EXPECT_EQ(login.Header("Content-Type"), "application/json");
  // The digest is expected for the starting second, so this holds only if the login is signed
  // before the clock reaches the next one.
  EXPECT_EQ(login.Header("X-Request-Digest"),
            ExpectedDigest(kLoginTarget, UnixSeconds(testing_support::TestWallStart())));

  ASSERT_TRUE(Until([&] { return ws_.Targets().size() == 1; }));
  EXPECT_EQ(ws_.Targets().front(), "/kolvisa/ws?token=" + kEscapedToken);
  EXPECT_EQ(ServicesManager::LoginToken, kToken);
  EXPECT_TRUE(ServicesManager::IsLoggedIn());
  EXPECT_FALSE(manager.LoginRunning());
  // Reads the values back from the store, which shows that they were saved and not merely kept in
  // memory.
  Prefs::Reload();
  EXPECT_EQ(Prefs::GetString("ServiceToken"), kToken);
  EXPECT_EQ(Prefs::GetString("ServiceTokenExpiry"), std::to_string(kExpiry));
  ASSERT_TRUE(Connected(manager));
  ExpectNoSecretLogged(console);
}

TEST_F(ServicesManagerTest, TheDigestStaysWithinOneSecondAndChangesWithTheNext) {
  ServicesManager& manager = AddManager();
  UserPrefs::SetMemberId(kMember);  // the member id a login needs; its own login is the first
  const auto start = testing_support::TestWallStart();
  // Seen from the starting second S, 100 ms and 900 ms both cut down to S, while 1000 ms gives
  // S+1.
  const std::vector<std::chrono::milliseconds> sentAt = {100ms, 900ms, 1000ms};
  // The login started by the member id must be over first, because TryLogin sends nothing while
  // one is running.
  ASSERT_TRUE(Until([&] { return !manager.LoginRunning(); }));
  for (const auto at : sentAt) {
    manager.ShutdownSocket(true);  // forgets the token, so the next try logs in again
    // The clock is set after the old token is dropped and just before the try, so the digest is
    // made at the chosen instant.
    platform::Clock::SetUtcNow(start + at);
    manager.TryLogin(std::to_string(kMember), kPassword);
    ASSERT_TRUE(Until([&] { return !manager.LoginRunning(); }));
  }
  const auto requests = auth_.Requests();
  // One login from the member id and three from the loop. Index 0 is therefore skipped below, and
  // indexes 1 to 3 match the three instants in order.
  ASSERT_EQ(requests.size(), 4u);
  const std::string first = requests[1].Header("X-Request-Digest");
  EXPECT_EQ(first, ExpectedDigest(kLoginTarget, UnixSeconds(start)));
  EXPECT_EQ(requests[2].Header("X-Request-Digest"), first);
  EXPECT_NE(requests[3].Header("X-Request-Digest"), first);
  EXPECT_EQ(requests[3].Header("X-Request-Digest"), ExpectedDigest(kLoginTarget, UnixSeconds(start) + 1));
}

TEST_F(ServicesManagerTest, AStoredTokenIsReusedAfterARestartWithoutANewLogin) {
  // The process id in the name keeps test runs going on at the same time from sharing the file.
  const auto kept = std::filesystem::temp_directory_path() /
                    ("kolvisa-services-restart-" + std::to_string(::getpid()) + ".sqlite");
  {
    ServicesManager& manager = AddManager();
    UserPrefs::SetMemberId(kMember);
    ASSERT_TRUE(Connected(manager));
    // Copied aside while the first engine is alive, to be put in place for the second one.
    std::filesystem::copy_file(Prefs::StoreFile(), kept, std::filesystem::copy_options::overwrite_existing);
  }
  engine_.reset();
  engine_.emplace();
  Configure();
  // The path is asked for again, since it belongs to the new engine, and its folder may not exist
  // yet.
  std::filesystem::create_directories(Prefs::StoreFile().parent_path());
  std::filesystem::copy_file(kept, Prefs::StoreFile(), std::filesystem::copy_options::overwrite_existing);
  std::filesystem::remove(kept);
  // Must come before the manager is added: the manager picks up the stored token as it starts, as
  // the check right after AddManager shows.
  Prefs::Reload();

  ServicesManager& manager = AddManager();
  EXPECT_EQ(ServicesManager::LoginToken, kToken);
  EXPECT_TRUE(ServicesManager::IsLoggedIn());
  UserPrefs::SetMemberId(kMember);
  // The websocket server outlived the restart, so its count continues: one connection from before
  // and one from after.
  ASSERT_TRUE(Until([&] { return ws_.Targets().size() == 2; }));
  EXPECT_EQ(ws_.Targets().back(), "/kolvisa/ws?token=" + kEscapedToken);
  EXPECT_TRUE(Connected(manager));
  EXPECT_EQ(auth_.Requests().size(), 1u) << "the stored token needs no second login";
}

TEST_F(ServicesManagerTest, AStoredTokenLogsInAgainAtTheFirstMemberIdLoadUnlessItsExpiryIsAhead) {
  struct Case {
    const char* label;
    std::optional<std::string> expiry;  // none: the key is absent
    bool logsIn;
  };
  // A token is reused only when its expiry is strictly later than now. One that equals the present
  // moment counts as expired, and a missing or unreadable value is treated the same way.
  const Case cases[] = {
      {"expired", std::to_string(UnixMs(testing_support::TestWallStart()) - 1000), true},
      {"expiring now", std::to_string(UnixMs(testing_support::TestWallStart())), true},
      {"unreadable", std::string("next week"), true},
      {"absent", std::nullopt, true},
      {"ahead", std::to_string(UnixMs(testing_support::TestWallStart() + 10min)), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    // A fresh engine for each row keeps the previous row's token and expiry out; the "absent" row
    // depends on that.
    engine_.reset();
    engine_.emplace();
    Configure();
    // The servers run on across the rows, so each row compares against the counts at its own
    // start.
    const std::size_t loginsBefore = auth_.Requests().size();
    const std::size_t socketsBefore = ws_.Targets().size();
    Prefs::SetString("ServiceToken", "stored-token");
    if (c.expiry) Prefs::SetString("ServiceTokenExpiry", *c.expiry);
    ServicesManager& manager = AddManager();
    // Checked before a member id is loaded, so the verdict comes from the stored values alone.
    EXPECT_EQ(ServicesManager::IsLoggedIn(), !c.logsIn);
    UserPrefs::SetMemberId(kMember);
    ASSERT_TRUE(Until([&] { return ws_.Targets().size() == socketsBefore + 1; }));
    EXPECT_EQ(auth_.Requests().size(), loginsBefore + (c.logsIn ? 1 : 0));
    // "stored-token" has no character that needs escaping, so it appears unchanged in the address.
    EXPECT_EQ(ws_.Targets().back(), "/kolvisa/ws?token=" + (c.logsIn ? kEscapedToken : "stored-token"));
    EXPECT_EQ(ServicesManager::LoginToken, c.logsIn ? kToken : "stored-token");
    EXPECT_FALSE(manager.LoginRunning());
  }
}

TEST_F(ServicesManagerTest, TryLoginStartsOnlyWhatIsMissing) {
  // No member id: nothing at all.
  ServicesManager& manager = AddManager();
  // The id passed as an argument is not enough: without a loaded member id the call does nothing.
  manager.TryLogin("42", kPassword);
  engine_->RunFrames(5);
  EXPECT_TRUE(auth_.Requests().empty());
  EXPECT_FALSE(manager.LoginRunning());

  // While a login runs, a second try sends nothing.
  auth_.Reply("POST", kLoginPath, ScriptedReply{200, LoginAnswer(), "application/json", {}, true});
  // The answer is being held, so this login stays open long enough for the second try to meet it.
  UserPrefs::SetMemberId(kMember);
  ASSERT_TRUE(Until([&] { return auth_.Requests().size() == 1; }));
  EXPECT_TRUE(manager.LoginRunning());
  manager.TryLogin("42", kPassword);
  engine_->RunFrames(5);
  EXPECT_EQ(auth_.Requests().size(), 1u);
  // Lets the held answer through; the one login then completes and opens the websocket.
  auth_.Release();
  ASSERT_TRUE(Connected(manager));

  // Logged in with an open websocket: nothing.
  manager.TryLogin("42", kPassword);
  engine_->RunFrames(10);
  EXPECT_EQ(auth_.Requests().size(), 1u);
  EXPECT_EQ(ws_.Targets().size(), 1u);

  // Logged in without a websocket: only the websocket.
  manager.ShutdownSocket(false);
  EXPECT_EQ(manager.Socket(), nullptr);
  manager.TryLogin("42", kPassword);
  ASSERT_TRUE(Until([&] { return ws_.Targets().size() == 2; }));
  // Still the single login from the second stage: the reconnect used the token already held.
  EXPECT_EQ(auth_.Requests().size(), 1u);
}

TEST_F(ServicesManagerTest, PushedMessagesGoByTheirServiceAndAreLoggedMasked) {
  std::vector<nlohmann::json> chats;
  std::vector<nlohmann::json> friends;
  auto& social = testing_support::Fake<testing_support::FakeSocial>();
  // Installed before the manager connects, so no pushed message can arrive without a receiver. The
  // lambdas fill local vectors by reference.
  social.chatSocketMessageReceived = [&](const nlohmann::json& m) { chats.push_back(m); };
  social.friendsSocketMessageReceived = [&](const nlohmann::json& m) { friends.push_back(m); };
  ServicesManager& manager = AddManager();
  UserPrefs::SetMemberId(kMember);
  ASSERT_TRUE(Connected(manager));

  // The two counts are running totals over the rows, not counts per row. They reach 2 and 1 at the
  // "friends" row and must stay there, which shows that the later messages go to neither receiver.
  struct Case {
    const char* label;
    std::string text;
    std::size_t chats;
    std::size_t friends;
    std::string logLine;
  };
  const std::string chat = R"({"service":"chat","data":{"newChatMessage":{"text":"hi"}}})";
  const std::string friendsText =
      R"({"service":"friends","data":{"friendPlayingStatus":{"friendId":"7","playingStatus":{"status":1}}}})";
  const Case cases[] = {
      {"chat", chat, 1, 0, "[ServerApi]: ChatChat service message received: " + chat},
      {"chat with a token", R"({"service":"chat","data":{"peerTyping":true},"accessToken":"abc123"})", 2, 0,
       R"([ServerApi]: ChatChat service message received: {"service":"chat","data":{"peerTyping":true},"accessToken":"***"})"},
      {"friends", friendsText, 2, 1, "[ServerApi]: FriendsFriends service message received: " + friendsText},
      {"socket", R"({"service":"socket","data":"hello"})", 2, 1,
       R"([ServerApi]: WebsocketSocket service message received : {"service":"socket","data":"hello"})"},
      {"no service", R"({"data":{"newChatMessage":{}}})", 2, 1,
       "[ServerApi]: WebsocketERROR: No service node in json"},
      {"not json", "hello there", 2, 1, "[ServerApi]: WebsocketERROR: No service node in json"},
      {"unknown service", R"({"service":"ranking","data":{}})", 2, 1,
       "[ServerApi]: WebsocketERROR: Unhandled service type: ranking"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    // Clearing the log ties the awaited line to this row. The "no service" and "not json" rows
    // expect the same text, so without it the second would pass on the first one's line.
    UserPrefs::DataToEmail.Replace("");
    ws_.Send(c.text);
    // The log line is the sign that the message has been handled, including those that no receiver
    // gets; the totals are compared only after it.
    ASSERT_TRUE(Until([&] { return UserPrefs::DataToEmail.Text().find(c.logLine) != std::string::npos; }))
        << UserPrefs::DataToEmail.Text();
    EXPECT_EQ(chats.size(), c.chats);
    EXPECT_EQ(friends.size(), c.friends);
  }
  // The receiver gets the whole message, with its service node, and not just the data part.
  EXPECT_EQ(chats.at(0), nlohmann::json::parse(chat));
  EXPECT_EQ(friends.at(0), nlohmann::json::parse(friendsText));
}

TEST_F(ServicesManagerTest, APingGetsTheExactPongAndNothingElseIsAnswered) {
  ServicesManager& manager = AddManager();
  UserPrefs::SetMemberId(kMember);
  ASSERT_TRUE(Connected(manager));

  // Three near misses: the right service with "pong", the right service with "ping?", and "ping"
  // from another service. An answer needs both the service and the exact data to match.
  for (const char* text : {R"({"service":"socket","data":"pong"})", R"({"service":"socket","data":"ping?"})",
                           R"({"service":"chat","data":"ping"})"}) {
    ws_.Send(text);
  }
  // Silence cannot be waited for, so a fixed number of frames gives a wrong answer time to show
  // up.
  engine_->RunFrames(30);
  EXPECT_TRUE(ws_.Messages().empty());

  // Taken before and after the exchange, because the clock may move while frames run; the pong's
  // timestamp must fall between the two.
  const std::int64_t before = UnixMs(platform::Clock::LocalNow());
  // The extra fields and their order do not stop the ping from being recognised, and its timestamp
  // of 1 must not be copied into the pong.
  ws_.Send(R"({"guid":"x","service":"socket","timestamp":1,"data":"ping"})");
  ASSERT_TRUE(Until([&] { return ws_.Messages().size() == 1; }));
  const std::int64_t after = UnixMs(platform::Clock::LocalNow());
  const auto pong = ws_.Messages().front();
  EXPECT_TRUE(pong.text);
  // Fixes the exact text, spaces included, and a lower-case hexadecimal guid in groups of 8, 4, 4,
  // 4 and 12. The parentheses pick out the timestamp.
  static const std::regex kPong(
      R"re(^\{ "guid": "[0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12}","service": "socket","timestamp": (\d+),"data": "pong"\}$)re");
  std::smatch match;
  ASSERT_TRUE(std::regex_match(pong.data, match, kPong)) << pong.data;
  const std::int64_t timestamp = std::stoll(match[1].str());
  // Local time, three hours ahead of UTC here, counted as if it were UTC.
  EXPECT_GE(timestamp, before);
  EXPECT_LE(timestamp, after);
  engine_->RunFrames(30);
  EXPECT_EQ(ws_.Messages().size(), 1u);
}

TEST_F(ServicesManagerTest, PauseAndQuitKeepTheStoredTokenAndSignOutEmptiesIt) {
  ServicesManager& manager = AddManager();
  UserPrefs::SetMemberId(kMember);
  ASSERT_TRUE(Connected(manager));

  engine_->Pause();
  // The client lets go of the socket within the pause itself, with no frame in between. The close
  // reaches the server later and is therefore awaited.
  EXPECT_EQ(manager.Socket(), nullptr);
  ASSERT_TRUE(ws_.WaitForCloses(1));
  // 1000 is the WebSocket code for a normal closure, so the client said goodbye and did not just
  // drop the connection.
  EXPECT_EQ(ws_.Closes().front().code, 1000);
  EXPECT_EQ(ServicesManager::LoginToken, kToken);
  Prefs::Reload();
  EXPECT_EQ(Prefs::GetString("ServiceToken"), kToken);

  // Not the first notice: the resume opens the websocket again, with no new login.
  engine_->Resume();
  ASSERT_TRUE(Connected(manager));
  EXPECT_EQ(ws_.Targets().size(), 2u);
  EXPECT_EQ(auth_.Requests().size(), 1u);

  // Sign-out, as the game manager's link does it.
  manager.ShutdownSocket(true);
  manager.ClearToken();
  EXPECT_EQ(manager.Socket(), nullptr);
  EXPECT_FALSE(ServicesManager::IsLoggedIn());
  EXPECT_EQ(ServicesManager::LoginToken, "");
  Prefs::Reload();
  // The default separates two outcomes: "absent" would mean the key was removed, while the
  // expected result is a key that is kept with an empty value.
  EXPECT_EQ(Prefs::GetString("ServiceToken", "absent"), "");

  // The next member logs in afresh; quit then closes the websocket and keeps that token.
  UserPrefs::SetMemberId(kMember);
  ASSERT_TRUE(Connected(manager));
  EXPECT_EQ(auth_.Requests().size(), 2u);
  // Counted just before quitting, so that the wait below asks for one close more than the pause
  // and sign-out had left.
  const std::size_t closes = ws_.Closes().size();
  engine_->engine().Quit();
  ASSERT_TRUE(ws_.WaitForCloses(closes + 1));
  Prefs::Reload();
  EXPECT_EQ(Prefs::GetString("ServiceToken"), kToken);
}

TEST_F(ServicesManagerTest, SignOutEmptiesTheStoredTokenEvenWithNoWebsocketOpen) {
  ServicesManager& manager = AddManager();
  UserPrefs::SetMemberId(kMember);
  ASSERT_TRUE(Connected(manager));
  engine_->Pause();  // the websocket is shut; the token stays
  ASSERT_EQ(manager.Socket(), nullptr);
  // There is no websocket left to close here, yet the stored token must still be emptied; a return
  // taken early for a null socket must not skip that.
  manager.ShutdownSocket(true);
  manager.ClearToken();
  Prefs::Reload();
  EXPECT_EQ(Prefs::GetString("ServiceToken", "absent"), "");
  EXPECT_FALSE(ServicesManager::IsLoggedIn());
}

TEST_F(ServicesManagerTest, AResumeThatIsTheFirstNoticeIsSkipped) {
  // A valid token and a member id are both in place, so only the skipped first notice can explain
  // why no websocket opens.
  Prefs::SetString("ServiceToken", "stored-token");
  Prefs::SetString("ServiceTokenExpiry", std::to_string(kExpiry));
  UserPrefs::SetMemberId(kMember);  // before the manager listens: no login, no websocket yet
  ServicesManager& manager = AddManager();

  engine_->Resume();
  // Enough frames for a websocket to have been started if the resume had been acted on.
  engine_->RunFrames(15);
  EXPECT_EQ(manager.Socket(), nullptr);
  EXPECT_TRUE(ws_.Targets().empty());

  // The pause is now an earlier notice, so the resume after it counts and opens the websocket with
  // the stored token.
  engine_->Pause();
  engine_->Resume();
  ASSERT_TRUE(Until([&] { return ws_.Targets().size() == 1; }));
  EXPECT_TRUE(auth_.Requests().empty());
}

TEST_F(ServicesManagerTest, ALoginThatIsNeverAnsweredEndsInTheTimeOutAndTheNextTryLogsIn) {
  auth_.Reply("POST", kLoginPath, ScriptedReply{200, LoginAnswer(), "application/json", {}, true});
  ServicesManager& manager = AddManager();
  UserPrefs::SetMemberId(kMember);
  ASSERT_TRUE(Until([&] { return auth_.Requests().size() == 1; }));

  // Stops one second short of the limit. The wait below allows three more, so the login has to end
  // between 29 s and about 32 s.
  engine_->Step(29);
  EXPECT_TRUE(manager.LoginRunning()) << "the time-out is 30 s of game time";
  ASSERT_TRUE(Until([&] { return !manager.LoginRunning(); }, 3));
  EXPECT_FALSE(ServicesManager::IsLoggedIn());
  EXPECT_EQ(manager.Socket(), nullptr);
  // The key must not exist at all, unlike after a sign-out, which leaves it empty.
  EXPECT_FALSE(Prefs::HasKey("ServiceToken"));

  // The new answer is set before the held one is released, so that the second login is answered at
  // once.
  auth_.Reply("POST", kLoginPath, ScriptedReply{200, LoginAnswer(), "application/json", {}, false});
  auth_.Release();
  manager.TryLogin(std::to_string(kMember), kPassword);
  ASSERT_TRUE(Connected(manager));
  EXPECT_EQ(auth_.Requests().size(), 2u);
  EXPECT_EQ(ServicesManager::LoginToken, kToken);
}

TEST_F(ServicesManagerTest, ARefusedOrUnreadableLoginChangesNothing) {
  struct Case {
    const char* label;
    ScriptedReply reply;
  };
  // The refused row carries a complete token and expiry, which shows that the status alone rejects
  // it. The next two rows each lack one of the required fields.
  const Case cases[] = {
      {"refused", ScriptedReply{401, R"({"token":"nope","expire":1})", "application/json", {}, false}},
      {"no token", ScriptedReply{200, R"({"expire":1})", "application/json", {}, false}},
      {"no expiry", ScriptedReply{200, R"({"token":"t"})", "application/json", {}, false}},
      {"not json", ScriptedReply{200, "<html>", "text/html", {}, false}},
  };
  ServicesManager& manager = AddManager();
  // One manager serves the rows in turn: a failed login leaves no token, so each new load of the
  // member id starts another.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    auth_.Reply("POST", kLoginPath, c.reply);
    const std::size_t before = auth_.Requests().size();
    UserPrefs::SetMemberId(kMember);
    // Both conditions are needed, because LoginRunning is also false before the login has started.
    ASSERT_TRUE(Until([&] { return auth_.Requests().size() == before + 1 && !manager.LoginRunning(); }));
    EXPECT_EQ(ServicesManager::LoginToken, "");
    EXPECT_FALSE(Prefs::HasKey("ServiceToken"));
    EXPECT_EQ(manager.Socket(), nullptr);
  }
}

TEST(ServicesManagerSerializeData, WritesAFlatObjectWithEscapedValuesAndRefusesBadArrays) {
  EXPECT_EQ(ServicesManager::SerializeData({"userId", "password"}, {"42", "p\"a\\s\ns\x01"}),
            "{\"userId\": \"42\",\"password\": \"p\\\"a\\\\s\\ns\\u0001\"}");
  EXPECT_EQ(ServicesManager::SerializeData({"name"}, {"\xD8\xB3\xD8\xA7\xD9\x85"}),
            "{\"name\": \"\xD8\xB3\xD8\xA7\xD9\x85\"}");
  // Two empty lists are refused as well, although their lengths match; the other rows have fewer
  // values than names.
  const std::vector<std::pair<std::vector<std::string>, std::vector<std::string>>> bad = {
      {{}, {}}, {{"a"}, {}}, {{"a", "b"}, {"1"}}};
  for (const auto& [names, values] : bad) {
    try {
      ServicesManager::SerializeData(names, values);
      // Reached only when nothing was thrown, and it names the sizes of the row that got through.
      ADD_FAILURE() << names.size() << " names, " << values.size() << " values";
    } catch (const std::invalid_argument& e) {
      EXPECT_STREQ(e.what(), "Input serialize data are invalid!");
    }
  }
}

}  // namespace

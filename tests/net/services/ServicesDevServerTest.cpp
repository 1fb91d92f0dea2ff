// The services session against the development back end in-process, both on the test's clock: a
// stored login logs in once and opens the websocket, the server's ping gets its pong, a pause and
// a resume reconnect, sign-out closes the websocket, and an expired token is refused until the
// next login.
#include <gtest/gtest.h>

#include <httplib.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "core/UserPrefs.h"
#include "devserver/ServicesSocket.h"
#include "net/services/ServicesManager.h"
#include "net/services/SocketProxy.h"
#include "platform/engine/Clock.h"
#include "platform/engine/SceneObject.h"
#include "platform/settings/Settings.h"
#include "platform/storage/Prefs.h"
#include "tests/support/DevServerFixture.h"
#include "tests/support/TestEngine.h"

namespace {

using namespace std::chrono_literals;
using testing_support::DevServerFixture;
using testing_support::TestEngine;

constexpr int kMember = 42;

// Whole milliseconds since the clock's epoch; any finer part is cut off.
std::int64_t UnixMs(platform::Clock::TimePoint at) {
  return std::chrono::duration_cast<std::chrono::milliseconds>(at.time_since_epoch()).count();
}

class ServicesDevServerTest : public ::testing::Test {
 protected:
  // Takes the address of serverNowMs_, so that member must stay declared before back_. The
  // overrides run in the body, when the engine and the server already exist and no manager has
  // been added yet.
  ServicesDevServerTest() : back_(Options(&serverNowMs_)) {
    platform::Settings::Override("ServicesAuthUrl", back_.server().ServicesUrl());
    platform::Settings::Override("FriendsServiceUrl", back_.server().ServicesUrl());
    platform::Settings::Override("WebSocketUrl", back_.server().WebSocketUrl());
    platform::Settings::Override("ServicesLoginSignKey", back_.server().options().loginSignKey);
    platform::Settings::Override("ServicesPassword", back_.server().options().servicesPassword);
  }

  void TearDown() override {
    // Prints the server's log for a failed test only, and does so here because back_ is still
    // alive during TearDown.
    if (HasFailure())
      for (const std::string& line : back_.server().log().Lines()) std::fprintf(stderr, "%s\n", line.c_str());
  }

  // The back end reads the test's wall clock, which only the test moves.
  static devserver::Options Options(const std::atomic<std::int64_t>* nowMs) {
    devserver::Options options = DevServerFixture::TestOptions();
    // The lambda keeps a bare pointer, so the counter must outlive the server. It is atomic so
    // that a server thread can read it while the test stores a new time.
    options.servicesClock = [nowMs] { return nowMs->load(); };
    return options;
  }

  // Moves the client's clock and the server's together. Moving one alone would leave the two sides
  // disagreeing on whether a token has expired.
  void SetWallClock(platform::Clock::TimePoint at) {
    platform::Clock::SetUtcNow(at);
    serverNowMs_ = UnixMs(at);
  }

  // Counts the lines that contain the text, not its occurrences, so a line holding it twice counts
  // once.
  std::size_t LogCount(const std::string& text) {
    const std::vector<std::string> lines = back_.server().log().Lines();
    return static_cast<std::size_t>(std::count_if(lines.begin(), lines.end(), [&](const std::string& line) {
      return line.find(text) != std::string::npos;
    }));
  }

  bool Until(const std::function<bool()>& predicate) { return engine_.RunUntil(predicate, 10); }

  // Waits for an exact match of the connected list: an extra member fails as much as a missing
  // one, and an empty list means that nobody is connected.
  bool ServerSees(std::vector<int> members) {
    return Until([&] { return back_.server().socket().Connected() == members; });
  }

  int FriendsStatus(const std::string& token) {
    httplib::Client client("127.0.0.1", back_.server().servicesPort());
    auto res = client.Get("/Kolvisa/friends-status?api-version=1.0", {{"Authorization", token}});
    // Zero stands for no answer at all, which cannot be mistaken for the 200 or 401 the tests
    // expect.
    return res ? res->status : 0;
  }

  TestEngine engine_;  // first: it pins the wall clock the back end then reads
  std::atomic<std::int64_t> serverNowMs_{UnixMs(testing_support::TestWallStart())};
  DevServerFixture back_;
};

TEST_F(ServicesDevServerTest, AStoredLoginLogsInOnceAndKeepsItsWebsocketThroughPingPauseAndSignOut) {
  ServicesManager& manager = platform::SceneObject::Create("ServicesManager").AddComponent<ServicesManager>();
  // Set after the manager is added, because loading the member id is what makes a listening
  // manager log in.
  UserPrefs::SetMemberId(kMember);

  ASSERT_TRUE(ServerSees({kMember}));
  EXPECT_EQ(LogCount("login of member 42: a token until"), 1u);
  EXPECT_TRUE(ServicesManager::IsLoggedIn());
  EXPECT_EQ(FriendsStatus(ServicesManager::LoginToken), 200);

  back_.server().socket().PingNow();
  ASSERT_TRUE(Until([&] { return LogCount("member 42 answered the ping") == 1; }));
  // Further frames give a second, unwanted pong time to arrive before the count is checked again.
  engine_.RunFrames(20);
  EXPECT_EQ(LogCount("member 42 answered the ping"), 1u) << "one pong per ping";
  EXPECT_EQ(LogCount("malformed pong"), 0u);

  engine_.Pause();
  // The empty list has to be seen before the resume. Otherwise the next wait could be satisfied by
  // the old connection and prove no reconnect.
  ASSERT_TRUE(ServerSees({}));
  engine_.Resume();
  ASSERT_TRUE(ServerSees({kMember}));
  EXPECT_EQ(LogCount("login of member 42: a token until"), 1u) << "the token still holds";
  // The server can list the member before the client has finished its own side of the handshake,
  // so the client's state is awaited separately.
  EXPECT_TRUE(Until([&] { return manager.Socket() && manager.Socket()->IsConnected(); }));

  // What sign-out does.
  const std::string token = ServicesManager::LoginToken;
  manager.ShutdownSocket(true);
  manager.ClearToken();
  ASSERT_TRUE(ServerSees({}));
  EXPECT_EQ(platform::Prefs::GetString("ServiceToken"), "");
  EXPECT_FALSE(ServicesManager::IsLoggedIn());
  // Searches for the copy taken before sign-out, since LoginToken itself has been emptied by now.
  EXPECT_EQ(LogCount(token), 0u) << "the token reaches no log line";
}

TEST_F(ServicesDevServerTest, AnExpiredTokenIsRefusedAndTheNextTryLogsInAgain) {
  ServicesManager& manager = platform::SceneObject::Create("ServicesManager").AddComponent<ServicesManager>();
  UserPrefs::SetMemberId(kMember);
  ASSERT_TRUE(ServerSees({kMember}));
  const std::string first = ServicesManager::LoginToken;

  // One second past the hour, where both sides are expected to treat the first token as expired.
  SetWallClock(testing_support::TestWallStart() + 1h + 1s);
  // The closing of expired connections is requested directly, so the test does not depend on when
  // the server would next do it.
  back_.server().socket().CloseExpired();
  ASSERT_TRUE(ServerSees({}));
  EXPECT_FALSE(ServicesManager::IsLoggedIn());
  EXPECT_EQ(FriendsStatus(first), 401);

  manager.TryLogin(std::to_string(kMember), platform::Settings::Text("ServicesPassword"));
  ASSERT_TRUE(ServerSees({kMember}));
  // The log still holds the first login's line, so two means exactly one more login.
  EXPECT_EQ(LogCount("login of member 42: a token until"), 2u);
  // A new value shows that the old token was replaced, not given a longer life.
  EXPECT_NE(ServicesManager::LoginToken, first);
  EXPECT_TRUE(ServicesManager::IsLoggedIn());
  EXPECT_EQ(FriendsStatus(ServicesManager::LoginToken), 200);
}

}  // namespace

// The once-per-run check for a newer version in the store: asking until the server names one,
// with a growing pause after each request that brought none, comparing the versions as numbers and the
// update box it opens.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "core/GameManager.h"
#include "core/MenuManager.h"
#include "core/UserPrefs.h"
#include "core/protocol/Constants.h"
#include "platform/engine/Console.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Resources.h"
#include "platform/engine/Time.h"
#include "platform/settings/Settings.h"
#include "platform/vendor/Browser.h"
#include "platform/vendor/MessageBox.h"
#include "tests/support/TestEngine.h"
#include "tests/support/links/FakeLinks.h"

namespace {

using testing_support::TestEngine;

// Stands in for the REST client: counts the requests and, from the given attempt on, answers as
// the versions reply does.
struct VersionServer {
  // Counted in the coroutine body before the answer is chosen, so requests left without an answer
  // are included.
  int requests = 0;
  // One-based number of the first request that gets an answer; 1 answers at once, 7 leaves six
  // requests without a version.
  int answerFrom = 1;
  std::string version;
  bool mandatory = false;
};

// A request below answerFrom still completes normally but leaves UserPrefs::AppVersion untouched,
// which is how the client sees a reply that brought no version. The routine writes through the
// pointer, so the server has to outlive it.
platform::Routine Answer(VersionServer* server) {
  ++server->requests;
  if (server->requests >= server->answerFrom) {
    UserPrefs::AppVersion.remoteVersion = server->version;
    UserPrefs::AppVersion.mandatory = server->mandatory;
    UserPrefs::AppVersion.androidAppLink = "https://store.example/kolvisa";
  }
  co_return;
}

class VersionCheck : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::Resources::SetRoot(TestEngine::FixtureResources() / "Screens");  // local version 2.45
    Constants::SetSERVICE_URL("http://127.0.0.1:1/");
    testing_support::Fake<testing_support::FakeNetwork>().request =
        [this](Endpoint endpoint, const std::string& url, const std::string&) {
          // Address and reply kind share one string, so a single comparison covers both, as in
          // ".../versions/devicesVersion 45".
          urls.push_back(url + " " + std::to_string(static_cast<int>(endpoint.kind)));
          return Answer(&server);
        };
  }
  // The three frames let both components start and the first request go out; the tests below
  // measure from the state this leaves.
  void Launch() {
    platform::SceneObject::Create("GameManager").AddComponent<GameManager>();
    platform::SceneObject::Create("MenuManager").AddComponent<MenuManager>();
    engine.RunFrames(3);
  }

  TestEngine engine;
  VersionServer server;
  std::vector<std::string> urls;
};

struct VersionCase {
  const char* remote;
  bool mandatory;
  const char* message;  // empty: no box
  // In display order; a button is pressed by its index here, so 0 is "ok".
  std::vector<std::string> buttons;
};

class VersionComparison : public VersionCheck, public ::testing::WithParamInterface<VersionCase> {};

// Part by part, 2.4 is older than 2.45 because 4 is less than 45, while 3 wins on its first part.
// A version that is no number, "newest", opens no box.
TEST_P(VersionComparison, OpensTheUpdateBoxOnlyForANewerNumber) {
  const VersionCase& c = GetParam();
  server.version = c.remote;
  server.mandatory = c.mandatory;
  Launch();
  // Comparing the whole list also fails on a second request, so a case without a box must still
  // have asked exactly once.
  EXPECT_EQ(urls, std::vector<std::string>{"http://127.0.0.1:1/versions/devicesVersion 45"});
  const auto boxes = platform::MessageBox::OpenBoxes();
  if (std::string(c.message).empty()) {
    EXPECT_TRUE(boxes.empty());
    return;
  }
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].title, "");
  EXPECT_EQ(boxes[0].message, c.message);
  EXPECT_EQ(boxes[0].buttons, c.buttons);
}

// The installed version is 2.45: compared as numbers, 2.5 is newer.
INSTANTIATE_TEST_SUITE_P(RemoteVersions, VersionComparison,
                         ::testing::Values(VersionCase{"2.5", false, "new_update", {"ok"}},
                                           VersionCase{"2.45", false, "", {}},
                                           VersionCase{"2.4", false, "", {}},
                                           VersionCase{"3", true, "mandatory_update", {"ok", "not_now"}},
                                           VersionCase{"newest", false, "", {}}));

TEST_F(VersionCheck, TheUpdateButtonOpensTheStoreAndEndsTheClient) {
  server.version = "9";
  server.mandatory = true;
  Launch();
  auto boxes = platform::MessageBox::OpenBoxes();
  ASSERT_EQ(boxes.size(), 1u);
  platform::MessageBox::Press(boxes[0].id, 0);
  engine.RunFrames(2);
  // Quitting may be pending or already done after two frames, so any one of the three signs is
  // enough.
  EXPECT_TRUE(platform::Application::isQuitting() || engine.engine().quitRequested() ||
              engine.engine().hasQuit());
  const auto opened = platform::Browser::LocalRecord();
  // Stops the test here, since back() on an empty record would be undefined.
  ASSERT_FALSE(opened.empty());
  EXPECT_NE(opened.back().find("https://store.example/kolvisa"), std::string::npos) << opened.back();
}

// Answering from the seventh request leaves six pauses to measure.
TEST_F(VersionCheck, ThePauseAfterARequestThatBroughtNoVersionDoublesFromFiveToSixtySeconds) {
  server.version = "2.45";
  server.answerFrom = 7;
  Launch();  // three frames
  EXPECT_EQ(server.requests, 1);
  // Seconds from the first request, sent in one of the last frames: pauses of 5, 10, 20, 40,
  // then 60 twice.
  const double first = platform::Time::time();
  int expected = 1;
  // Running sums of the pauses: 5, 5+10=15, 15+20=35, 35+40=75, 75+60=135 and 135+60=195.
  for (const double due : {5.0, 15.0, 35.0, 75.0, 135.0, 195.0}) {
    SCOPED_TRACE(due);
    // Steps to 0.2 seconds before the request is due. For 15.0 the clock stands near 5.2, so the
    // step is about 9.6 and ends near 14.8.
    engine.Step(first + due - 0.2 - platform::Time::time());
    EXPECT_EQ(server.requests, expected) << "a request during the pause";
    // Crosses the due time by 0.2 seconds, a margin that also absorbs the frames between the first
    // request and the reading of the clock.
    engine.Step(0.4);
    EXPECT_EQ(server.requests, ++expected);
  }
  // More than three pauses of the longest length, so a check still running would have asked again.
  engine.Step(200);
  EXPECT_EQ(server.requests, 7) << "a named version ends the check";
}

TEST_F(VersionCheck, WaitsFiveSecondsBetweenAttemptsWhileOffline) {
  // Set before Launch, so that the very first attempt already finds no network.
  platform::Settings::Override("Network", "offline");
  server.version = "2.45";
  Launch();
  engine.Step(4.5);
  EXPECT_EQ(server.requests, 0);
  platform::Settings::Override("Network", "wifi");
  // Brings the wait to about 5.5 seconds, past the pause begun offline, so the first request goes
  // out now.
  engine.Step(1.0);
  EXPECT_EQ(server.requests, 1);
}

}  // namespace

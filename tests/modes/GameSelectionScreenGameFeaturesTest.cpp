// The home screen's one-time game-features popup after the first game: each of its events goes out
// as a design event and, through the app-events service, as a named event of the same name.
#include "modes/GameSelectionScreen.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core/UserPrefs.h"
#include "platform/engine/Resources.h"
#include "platform/engine/SceneObject.h"
#include "platform/storage/Prefs.h"
#include "platform/vendor/AppEvents.h"
#include "platform/vendor/Vendor.h"
#include "services/AppEventsManager.h"
#include "services/RemoteConfigurationManager.h"
#include "tests/support/GameTexts.h"
#include "tests/support/TestEngine.h"
#include "tests/support/links/FakeLinks.h"
#include "tests/support/vendor/RecordingAppEvents.h"
#include "tests/support/vendor/ServiceReports.h"
#include "ui/dialogs/HowToPlayPopup.h"

namespace {

using platform::SceneObject;
using testing_support::Fake;
using testing_support::FakeDialogs;
using testing_support::TestEngine;

// Runs the home screen once for each answer to its features popup and compares two recordings, the
// design events and the named app events, with the same expected list. The recorders and the
// app-events manager have to be ready before the home screen is instantiated, because the first
// event goes out when the popup opens. A fake dialog link supplies a bare popup, whose registered
// actions stand for the button presses.
struct FeaturesCase {
  const char* name;
  int button;  // 1 watch, 2 close
  const char* answer;
};

class GameSelectionScreenGameFeaturesTest : public ::testing::TestWithParam<FeaturesCase> {};

TEST_P(GameSelectionScreenGameFeaturesTest, EachEventGoesOutAsADesignAndANamedEvent) {
  const FeaturesCase& c = GetParam();
  // The engine comes first because the scene objects below are created in it, and it outlives the
  // other locals.
  TestEngine engine;
  ASSERT_TRUE(testing_support::UseGameTextsInEnglish());
  testing_support::CreateDialogueRoot();
  testing_support::RecordedServices services;
  std::vector<std::string> design;
  // Design events are gathered in the local vector as they are reported, so the collector is
  // attached before anything can send one.
  testing_support::CollectDesignEvents(*services.analytics, design);
  auto appEvents = std::make_shared<testing_support::RecordingAppEvents>();
  platform::ScopedVendor<platform::AppEvents> appEventsSwap(appEvents);
  AppEventsManager* events = &SceneObject::Create("AppEventsManager").AddComponent<AppEventsManager>();
  // The manager starts up over some frames; the test stops here if it is not initialized within
  // the limit.
  ASSERT_TRUE(engine.RunUntil([events] { return events->initialized(); }, 2));
  HowToPlayPopup* popup = nullptr;
  // A null popup after the frames below means that the home screen never asked for one.
  Fake<FakeDialogs>().openBasePopup = [&popup](std::string_view, std::string, PopupButton, PopupButton) {
    SceneObject& made = SceneObject::Create("HowToPlayPopup");
    popup = &made.AddComponent<HowToPlayPopup>();
    return &made;
  };
  // With the flag cleared, the home screen does not try to connect, which this test has no server
  // for.
  GameSelectionScreen::shouldHandleConnection = false;
  UserPrefs::LevelsInfo = std::vector<LevelInfoBO>{LevelInfoBO{}};
  UserPrefs::MemberInfo.GamesStarted = 1;
  // The popup depends on one started game and on a configuration that is both enabled and
  // initialized, all in place before the screen starts.
  GameFeaturesConfig config;
  config.enabled = true;
  RemoteConfigurationManager::GAME_FEATURES_CONFIG = config;
  RemoteConfigurationManager::isInitialized = true;
  ASSERT_NE(platform::Resources::Instantiate("MenusPrefab/GameSelectionScreen"), nullptr);
  engine.RunFrames(3);
  ASSERT_NE(popup, nullptr) << "the popup opens after the first game";

  // Button 1 runs the first button's actions and any other value the second's, so the Close case
  // with 2 sends CLOSE.
  for (const auto& action : c.button == 1 ? popup->btn1Event : popup->btn2Event) action();
  engine.RunFrames(1);

  // Comparing whole vectors also catches a doubled or misordered event: Close must give exactly
  // SHOW, then CLOSE.
  const std::vector<std::string> expected{"Tutorial:GameFeatures:SHOW", c.answer};
  std::vector<std::string> named;
  // Other events may be logged during startup, so those without the prefix are left out of the
  // comparison.
  for (const auto& call : appEvents->Calls("LogEvent"))
    if (call.args.at(0).rfind("Tutorial:GameFeatures:", 0) == 0) named.push_back(call.args.at(0));
  EXPECT_EQ(named, expected);
  std::vector<std::string> features;
  for (const std::string& name : design)
    if (name.rfind("Tutorial:GameFeatures:", 0) == 0) features.push_back(name);
  EXPECT_EQ(features, expected);
  // The mark is expected after either answer, so a player who closes the popup counts as having
  // seen it.
  EXPECT_EQ(platform::Prefs::GetInt("GAME_FEATURES_WATCHED"), 1);
}

INSTANTIATE_TEST_SUITE_P(Answers, GameSelectionScreenGameFeaturesTest,
                         ::testing::Values(FeaturesCase{"Watch", 1, "Tutorial:GameFeatures:WATCH"},
                                           FeaturesCase{"Close", 2, "Tutorial:GameFeatures:CLOSE"}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace

// The game-features popup the home screen opens after the first game: each of its events goes out as
// a design event and as a named app event; its watch button plays the features video over the home
// screen, and does nothing once a sign-out took the home screen while the popup stayed on the dialog
// root.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/UserPrefs.h"
#include "core/links/PopupButton.h"
#include "modes/GameSelectionScreen.h"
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
#include "ui/dialogs/BasePopup.h"
#include "ui/dialogs/HowToPlayPopup.h"

namespace {

using platform::SceneObject;
using testing_support::Fake;
using testing_support::FakeDialogs;
using testing_support::TestEngine;

// Checks the game-features popup at two depths. The first fixture builds the home screen from its
// layout, opens a real popup on the dialog root and records the videos asked for. The
// parameterized test uses a bare popup instead and follows the events to the recorded analytics
// and app-events services. Both set the static user data, configuration and connection flag before
// they instantiate the home screen, because these decide whether the popup opens in the frames
// that follow.
struct GameSelectionScreenFeaturesTest : ::testing::Test {
  TestEngine engine;
  SceneObject* dialogRoot = nullptr;
  SceneObject* root = nullptr;
  GameSelectionScreen* screen = nullptr;
  // The host and clip of each video asked for.
  std::vector<std::pair<SceneObject*, std::string>> videos;

  void SetUp() override {
    ASSERT_TRUE(testing_support::UseGameTextsInEnglish());
    dialogRoot = &testing_support::CreateDialogueRoot();
    auto& dialogs = Fake<FakeDialogs>();
    // The fake opens the real popup and hands back its scene object, or null when no popup was
    // made, so a failed open is not dereferenced.
    dialogs.openBasePopup = [](std::string_view layout, std::string url, PopupButton b1, PopupButton b2) {
      BasePopup* popup = BasePopup::Open(layout, std::move(url), b1, b2);
      return popup ? &popup->object() : nullptr;
    };
    // Neither callback is kept or called, so the video is asked for but never reports back.
    dialogs.playTutorialVideo = [this](SceneObject& host, std::string_view clip, std::string_view,
                                       std::function<void()>, std::function<void()>) {
      videos.emplace_back(&host, std::string(clip));
    };
    GameFeaturesConfig config;
    config.enabled = true;
    RemoteConfigurationManager::GAME_FEATURES_CONFIG = config;
    RemoteConfigurationManager::isInitialized = true;
    // One started game, together with the enabled and initialized configuration, is the state in
    // which the popup opens.
    UserPrefs::MemberInfo.GamesStarted = 1;
    GameSelectionScreen::shouldHandleConnection = false;
    root = platform::Resources::Instantiate("MenusPrefab/GameSelectionScreen");
    ASSERT_NE(root, nullptr);
    screen = root->GetComponentInChildren<GameSelectionScreen>();
    ASSERT_NE(screen, nullptr);
    engine.RunFrames(2);
  }

  // Searches the dialog root anew on every call, so it gives null when no popup is there and can
  // show whether an earlier pointer still stands.
  HowToPlayPopup* Popup() const { return dialogRoot->GetComponentInChildren<HowToPlayPopup>(true); }
};

TEST_F(GameSelectionScreenFeaturesTest, WatchPlaysTheVideoOverTheHomeScreenWhileItStands) {
  HowToPlayPopup* popup = Popup();
  ASSERT_NE(popup, nullptr) << "the popup did not open";
  // The expected host is the object that carries the screen component, not the instantiated layout
  // root.
  SceneObject* home = &screen->object();
  popup->Button1Action();
  ASSERT_EQ(videos.size(), 1u);
  EXPECT_EQ(videos[0].first, home);
  EXPECT_EQ(videos[0].second, "Videos/GameFeatures");
  EXPECT_EQ(platform::Prefs::GetInt("GAME_FEATURES_WATCHED"), 1);
}

TEST_F(GameSelectionScreenFeaturesTest, WatchAfterASignOutTookTheHomeScreenDoesNothing) {
  HowToPlayPopup* popup = Popup();
  ASSERT_NE(popup, nullptr) << "the popup did not open";
  // The sign-out's screen change destroys the home screen; the popup stays on the dialog root.
  platform::Destroy(root);
  engine.RunFrames(1);
  // The popup must be the same one as before; otherwise the press below would go through a stale
  // pointer.
  ASSERT_EQ(Popup(), popup);
  popup->Button1Action();
  // A frame passes before the checks, so a video asked for one frame late would still be caught.
  engine.RunFrames(1);
  EXPECT_TRUE(videos.empty());
  // SetUp has already opened the popup, so a 0 here also shows that opening alone does not mark
  // the features as watched.
  EXPECT_EQ(platform::Prefs::GetInt("GAME_FEATURES_WATCHED"), 0) << "the features were never shown";
}

struct FeaturesCase {
  const char* name;
  int button;  // 1 watch, 2 close
  const char* answer;
};

class GameSelectionScreenGameFeaturesTest : public ::testing::TestWithParam<FeaturesCase> {};

TEST_P(GameSelectionScreenGameFeaturesTest, EachEventGoesOutAsADesignAndANamedEvent) {
  const FeaturesCase& c = GetParam();
  // Declared before the services and the vendor swap, the engine is destroyed after them, since
  // locals go in reverse order.
  TestEngine engine;
  ASSERT_TRUE(testing_support::UseGameTextsInEnglish());
  testing_support::CreateDialogueRoot();
  testing_support::RecordedServices services;
  std::vector<std::string> design;
  testing_support::CollectDesignEvents(*services.analytics, design);
  auto appEvents = std::make_shared<testing_support::RecordingAppEvents>();
  // The recording service is swapped in before the manager is created, so the manager starts
  // against it.
  platform::ScopedVendor<platform::AppEvents> appEventsSwap(appEvents);
  AppEventsManager* events = &SceneObject::Create("AppEventsManager").AddComponent<AppEventsManager>();
  // Waiting for the manager before the home screen exists keeps the SHOW event, sent as the popup
  // opens, from arriving too early.
  ASSERT_TRUE(engine.RunUntil([events] { return events->initialized(); }, 2));
  HowToPlayPopup* popup = nullptr;
  // The popup is made without its layout, and the captured pointer stays null until the home
  // screen asks for it.
  Fake<FakeDialogs>().openBasePopup = [&popup](std::string_view, std::string, PopupButton, PopupButton) {
    SceneObject& made = SceneObject::Create("HowToPlayPopup");
    popup = &made.AddComponent<HowToPlayPopup>();
    return &made;
  };
  GameSelectionScreen::shouldHandleConnection = false;
  UserPrefs::LevelsInfo = std::vector<LevelInfoBO>{LevelInfoBO{}};
  UserPrefs::MemberInfo.GamesStarted = 1;
  GameFeaturesConfig config;
  config.enabled = true;
  RemoteConfigurationManager::GAME_FEATURES_CONFIG = config;
  RemoteConfigurationManager::isInitialized = true;
  ASSERT_NE(platform::Resources::Instantiate("MenusPrefab/GameSelectionScreen"), nullptr);
  engine.RunFrames(3);
  ASSERT_NE(popup, nullptr) << "the popup opens after the first game";

  // The bare popup has no buttons to press, so the press is imitated by running the actions the
  // home screen registered: btn1Event for 1, btn2Event for 2.
  for (const auto& action : c.button == 1 ? popup->btn1Event : popup->btn2Event) action();
  engine.RunFrames(1);

  // Order counts. For the Watch case the list is SHOW, sent on opening, then WATCH, sent by the
  // action.
  const std::vector<std::string> expected{"Tutorial:GameFeatures:SHOW", c.answer};
  std::vector<std::string> named;
  // Searching backwards from position 0 can match only at the start, so this is a prefix test that
  // drops unrelated events.
  for (const auto& call : appEvents->Calls("LogEvent"))
    if (call.args.at(0).rfind("Tutorial:GameFeatures:", 0) == 0) named.push_back(call.args.at(0));
  EXPECT_EQ(named, expected);
  std::vector<std::string> features;
  for (const std::string& name : design)
    if (name.rfind("Tutorial:GameFeatures:", 0) == 0) features.push_back(name);
  EXPECT_EQ(features, expected);
  // Both answers leave the mark at 1, closing as well as watching.
  EXPECT_EQ(platform::Prefs::GetInt("GAME_FEATURES_WATCHED"), 1);
}

INSTANTIATE_TEST_SUITE_P(Answers, GameSelectionScreenGameFeaturesTest,
                         ::testing::Values(FeaturesCase{"Watch", 1, "Tutorial:GameFeatures:WATCH"},
                                           FeaturesCase{"Close", 2, "Tutorial:GameFeatures:CLOSE"}),
                         [](const auto& param) { return std::string(param.param.name); });

}  // namespace

// The game-features popup the home screen opens after the first game: its watch button plays the
// features video over the home screen, and does nothing once a sign-out took the home screen while
// the popup stayed on the dialog root.
#include <gtest/gtest.h>

#include <functional>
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
#include "services/RemoteConfigurationManager.h"
#include "tests/support/GameTexts.h"
#include "tests/support/TestEngine.h"
#include "tests/support/links/FakeLinks.h"
#include "ui/dialogs/BasePopup.h"
#include "ui/dialogs/HowToPlayPopup.h"

namespace {

using platform::SceneObject;
using testing_support::Fake;
using testing_support::FakeDialogs;
using testing_support::TestEngine;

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
    dialogs.openBasePopup = [](std::string_view layout, std::string url, PopupButton b1, PopupButton b2) {
      BasePopup* popup = BasePopup::Open(layout, std::move(url), b1, b2);
      return popup ? &popup->object() : nullptr;
    };
    dialogs.playTutorialVideo = [this](SceneObject& host, std::string_view clip, std::string_view,
                                       std::function<void()>, std::function<void()>) {
      videos.emplace_back(&host, std::string(clip));
    };
    GameFeaturesConfig config;
    config.enabled = true;
    RemoteConfigurationManager::GAME_FEATURES_CONFIG = config;
    RemoteConfigurationManager::isInitialized = true;
    UserPrefs::MemberInfo.GamesStarted = 1;
    GameSelectionScreen::shouldHandleConnection = false;
    root = platform::Resources::Instantiate("MenusPrefab/GameSelectionScreen");
    ASSERT_NE(root, nullptr);
    screen = root->GetComponentInChildren<GameSelectionScreen>();
    ASSERT_NE(screen, nullptr);
    engine.RunFrames(2);
  }

  HowToPlayPopup* Popup() const { return dialogRoot->GetComponentInChildren<HowToPlayPopup>(true); }
};

TEST_F(GameSelectionScreenFeaturesTest, WatchPlaysTheVideoOverTheHomeScreenWhileItStands) {
  HowToPlayPopup* popup = Popup();
  ASSERT_NE(popup, nullptr) << "the popup did not open";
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
  ASSERT_EQ(Popup(), popup);
  popup->Button1Action();
  engine.RunFrames(1);
  EXPECT_TRUE(videos.empty());
  EXPECT_EQ(platform::Prefs::GetInt("GAME_FEATURES_WATCHED"), 0) << "the features were never shown";
}

}  // namespace

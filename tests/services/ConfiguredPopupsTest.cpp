// The offers of the configured popups: when the tracking opt-in is offered, the stored form of a
// denial, and which record the how-to-play and game-features popups take.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/GameManager.h"
#include "core/UserPrefs.h"
#include "platform/engine/Clock.h"
#include "platform/engine/Console.h"
#include "platform/storage/Prefs.h"
#include "platform/vendor/Attribution.h"
#include "platform/vendor/Vendor.h"
#include "services/RemoteConfigurationManager.h"
#include "tests/support/TestEngine.h"
#include "tests/support/links/FakeLinks.h"
#include "tests/support/vendor/RecordingAttribution.h"

namespace {

using platform::Prefs;
using platform::TrackingAuthorizationStatus;
using testing_support::Fake;
using testing_support::FakeDialogs;
using testing_support::TestEngine;

// One request to open the opt-in popup, as the fake dialogs received it. Offer collects these, so
// a test can check both whether the popup was opened and with what.
struct OptinOpening {
  std::string url;
  PopupButton btn1, btn2;
  std::string display;
};

// A member and a record that qualify: signed up 10 days ago, 5 games, 2 videos.
struct Offer {
  // The members are constructed before this body runs, so the statics and preferences set here
  // belong to the fresh engine. Games and videos sit exactly on their triggers, 5 of 5 and 2 of 2,
  // so taking one away is enough to lose the offer.
  Offer() {
    OptinConfig config;
    config.enabled = true;
    config.url_en = "https://pics.test/optin-en.png";
    config.url_ar = "https://pics.test/optin-ar.png";
    config.btn1_text_en = "Not now";
    config.btn2_text_en = "Continue";
    config.trigger_days = 3;
    config.trigger_games = 5;
    config.trigger_videos = 2;
    config.display = "start";
    config.deny_days = 2;
    // The two flags differ so that a mix-up between the buttons would show.
    config.btn1_enabled = false;
    config.btn2_enabled = true;
    RemoteConfigurationManager::OPTIN_POPUP_CONFIG = config;
    UserPrefs::LangType = UserPrefs::LangTypeEnum::EN;
    UserPrefs::MemberInfo.Id = 42;
    UserPrefs::MemberInfo.GamesStarted = 5;
    // 240 hours are 10 days, well past the 3 of trigger_days.
    UserPrefs::MemberInfo.SignUpDate = std::chrono::time_point_cast<std::chrono::milliseconds>(
        platform::Clock::UtcNow() - std::chrono::hours(240));
    Prefs::SetInt("VIDEOS_WATCHED", 2);
    // The fake keeps a pointer to this Offer, which therefore has to stay where it was built. It
    // returns no popup, yet the offer still counts as shown.
    Fake<FakeDialogs>().openOptinPopup = [this](std::string url, PopupButton b1, PopupButton b2,
                                                std::string display) {
      opened.push_back({std::move(url), std::move(b1), std::move(b2), std::move(display)});
      return nullptr;
    };
  }
  OptinConfig& config() { return *RemoteConfigurationManager::OPTIN_POPUP_CONFIG; }
  // Denied `days` ago, in the stored form.
  void DeniedDaysAgo(double days) {
    // For 2.5 days this is 216000 seconds. The clock goes back by that much, the denial is written
    // as of then, and the clock returns to where it was.
    const double seconds = days * 24 * 60 * 60;
    platform::Clock::AdvancePinned(-seconds);
    Prefs::SetString("OPTIN_DENIED", OptinConfig::DeniedNowText());
    platform::Clock::AdvancePinned(seconds);
  }

  // Declared first, so it exists before the other members and is destroyed after them.
  TestEngine engine;
  std::shared_ptr<testing_support::RecordingAttribution> attribution =
      std::make_shared<testing_support::RecordingAttribution>();
  platform::ScopedVendor<platform::Attribution> swap{attribution};
  std::vector<OptinOpening> opened;
};

TEST(OptinConfig, TheOfferNeedsEveryConditionAtOnce) {
  struct Case {
    const char* label;
    std::function<void(Offer&)> change;
    bool offered;
  };
  // Each row changes one thing in a qualifying offer, apart from those that need a second setting
  // to show a limit. The denial must be more than deny_days old: 2.5 days pass against 2, while
  // exactly 2 do not. A stored denial that cannot be read counts as none.
  const std::vector<Case> cases = {
      {"all met", [](Offer&) {}, true},
      {"the platform asked already (authorised)",
       [](Offer& o) { o.attribution->status = TrackingAuthorizationStatus::Authorized; }, false},
      {"the platform asked already (denied)",
       [](Offer& o) { o.attribution->status = TrackingAuthorizationStatus::Denied; }, false},
      {"another moment", [](Offer& o) { o.config().display = "ads"; }, false},
      {"disabled", [](Offer& o) { o.config().enabled = false; }, false},
      {"disabled in developer mode",
       [](Offer& o) {
         // Developer mode overrides the enabled flag, so the offer is made although the record is
         // switched off.
         o.config().enabled = false;
         GameManager::SetIsDevMode(true);
       },
       true},
      {"accepted before", [](Offer&) { Prefs::SetInt("OPTIN_ACCEPTED", 1); }, false},
      {"denied 2.5 days ago, deny_days 2", [](Offer& o) { o.DeniedDaysAgo(2.5); }, true},
      {"denied 2.5 days ago, deny_days 3",
       [](Offer& o) {
         o.DeniedDaysAgo(2.5);
         o.config().deny_days = 3;
       },
       false},
      {"denied exactly deny_days ago", [](Offer& o) { o.DeniedDaysAgo(2); }, false},
      {"a stored denial that does not read", [](Offer&) { Prefs::SetString("OPTIN_DENIED", "yesterday"); },
       true},
      {"one game short", [](Offer&) { UserPrefs::MemberInfo.GamesStarted = 4; }, false},
      {"one video short", [](Offer&) { Prefs::SetInt("VIDEOS_WATCHED", 1); }, false},
      {"signed up 2 days ago",
       [](Offer&) {
         UserPrefs::MemberInfo.SignUpDate = std::chrono::time_point_cast<std::chrono::milliseconds>(
             platform::Clock::UtcNow() - std::chrono::hours(48));
       },
       false},
      {"no member record counts no game", [](Offer&) { UserPrefs::MemberInfo.Id = 0; }, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    // A new Offer for each row puts back the settings that the previous row changed.
    Offer offer;
    c.change(offer);
    platform::ConsoleCapture console;
    EXPECT_EQ(offer.config().CheckIfCanShowDialog("start"), c.offered);
    EXPECT_EQ(offer.opened.size(), c.offered ? 1u : 0u);
  }
}

// With no member the games count as 0 and the sign-up as this moment, so 0 days have passed.
// Triggers of 0 are met, and raising trigger_days to 1 is enough to fail. The watched videos still
// count, as they come from the preferences.
TEST(OptinConfig, WithoutAMemberRecordOnlyZeroTriggersPass) {
  Offer offer;
  UserPrefs::MemberInfo.Id = 0;
  offer.config().trigger_games = 0;
  offer.config().trigger_days = 0;
  EXPECT_TRUE(offer.config().CanTrigger()) << "the sign-up counts as now";
  offer.config().trigger_days = 1;
  EXPECT_FALSE(offer.config().CanTrigger());
}

TEST(OptinConfig, TheOpenedPopupTakesTheLanguagesPictureTheEnabledFlagsAndTheMoment) {
  Offer offer;
  ASSERT_TRUE(offer.config().CheckIfCanShowDialog("start"));
  ASSERT_EQ(offer.opened.size(), 1u);
  const OptinOpening& o = offer.opened[0];
  EXPECT_EQ(o.url, "https://pics.test/optin-en.png");
  EXPECT_EQ(o.btn1.text, "Not now");
  EXPECT_FALSE(o.btn1.enabled);
  EXPECT_TRUE(o.btn2.enabled);
  EXPECT_EQ(o.display, "start");
}

TEST(OptinConfig, TheDenialIsStoredAsTheDecimalUtcDateForm) {
  TestEngine engine;
  platform::Clock::SetUtcNow(std::chrono::sys_days{std::chrono::year{2026} / 1 / 1});
  // 2026-01-01 00:00 UTC is 639028224000000000 ticks of 100 ns since 0001-01-01; bit 62 marks UTC.
  const std::int64_t expected = (std::int64_t{1} << 62) | 639028224000000000;
  EXPECT_EQ(OptinConfig::DeniedNowText(), std::to_string(expected));
  Prefs::SetString("OPTIN_DENIED", OptinConfig::DeniedNowText());
  // 36 hours make the 1.5 days expected below, so the stored text is read back with its fraction
  // of a day.
  platform::Clock::AdvancePinned(36 * 60 * 60);
  EXPECT_NEAR(OptinConfig::DaysSinceDenial(), 1.5, 1e-6);
}

TEST(HowToPlayConfig, EachRecordShowsItsOwnStatic) {
  TestEngine engine;
  HowToPlayConfig howToPlay;
  GameFeaturesConfig features;
  // Called through the base type, the features record must still look at its own static, which is
  // not set yet and so gives null.
  EXPECT_EQ(static_cast<const HowToPlayConfig&>(features).GetConfig(), nullptr);
  RemoteConfigurationManager::HOW_TO_PLAY_CONFIG = howToPlay;
  RemoteConfigurationManager::GAME_FEATURES_CONFIG = features;
  // Changed on the stored copy after the assignment, so reading 1 through GetConfig shows that the
  // static is returned and not the local features object.
  RemoteConfigurationManager::GAME_FEATURES_CONFIG->btn1_type = 1;
  const HowToPlayConfig& asBase = *RemoteConfigurationManager::GAME_FEATURES_CONFIG;
  EXPECT_EQ(asBase.GetConfig(), &*RemoteConfigurationManager::GAME_FEATURES_CONFIG);
  EXPECT_EQ(asBase.GetConfig()->btn1_type, 1);
  EXPECT_EQ(howToPlay.GetConfig(), &*RemoteConfigurationManager::HOW_TO_PLAY_CONFIG);
}

}  // namespace

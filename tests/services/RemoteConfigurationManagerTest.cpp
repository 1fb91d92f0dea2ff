// Remote configuration before any fetch, and the consent popup's offer.
#include "services/RemoteConfigurationManager.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "core/UserPrefs.h"
#include "core/links/PopupButton.h"
#include "core/records/VoiceChatConfig.h"
#include "platform/engine/Console.h"
#include "platform/engine/SceneObject.h"
#include "platform/storage/Prefs.h"
#include "platform/text/ArabicShaper.h"
#include "tests/support/TestEngine.h"
#include "tests/support/links/FakeLinks.h"

namespace {

using platform::ConsoleCapture;
using platform::Prefs;
using testing_support::Fake;
using testing_support::FakeDialogs;
using testing_support::TestEngine;

// What the dialogs were asked to open.
struct Opened {
  std::string layout;
  std::string url;
  PopupButton btn1, btn2;
};

// Records every popup opening; each opened popup is a scene object of its own.
std::vector<Opened>& RecordOpenings() {
  static std::vector<Opened> opened;
  opened.clear();
  Fake<FakeDialogs>().openBasePopup = [](std::string_view layout, std::string url, PopupButton b1,
                                         PopupButton b2) {
    opened.push_back({std::string(layout), std::move(url), std::move(b1), std::move(b2)});
    return &platform::SceneObject::Create(std::string(layout));
  };
  return opened;
}

template <typename Config>
Config Configured() {
  Config config;
  config.enabled = true;
  config.url_en = "https://pics.test/en.png";
  config.url_ar = "https://pics.test/ar.png";
  config.btn1_text_en = "Learn more";
  config.btn1_text_ar = "\xD8\xA7\xD9\x84\xD9\x85\xD8\xB2\xD9\x8A\xD8\xAF";  // "more"
  config.btn2_text_en = "Accept";
  config.btn2_text_ar = "\xD9\x85\xD9\x88\xD8\xA7\xD9\x81\xD9\x82";  // "agreed"
  config.btn1_size = 0.9f;
  config.btn2_size = 1.1f;
  config.btn1_pos_x = -220;
  config.btn1_pos_y = -200;
  config.btn2_pos_x = 220;
  config.btn2_pos_y = -210;
  return config;
}

TEST(RemoteConfigurationManager, StartsUninitialisedWithoutAConsentRecord) {
  TestEngine engine;
  EXPECT_FALSE(RemoteConfigurationManager::isInitialized);
  EXPECT_FALSE(RemoteConfigurationManager::GDPR_POPUP_CONFIG.has_value());
}

TEST(GDPRConfig, TheConsentPopupIsDueWhenEnabledAndItsVersionIsNotAccepted) {
  struct Case {
    bool enabled;
    int version;
    const char* acceptedKey;  // nullptr: nothing accepted
    int acceptedValue;
    bool due;
  };
  for (const Case& c :
       {Case{true, 3, nullptr, 0, true}, Case{false, 3, nullptr, 0, false},
        Case{true, 3, "ACCEPTED_GDPR_VERSION_3", 1, false}, Case{true, 4, "ACCEPTED_GDPR_VERSION_3", 1, true},
        Case{true, 3, "ACCEPTED_GDPR_VERSION_3", 0, true}}) {
    TestEngine engine;
    if (c.acceptedKey) Prefs::SetInt(c.acceptedKey, c.acceptedValue);
    GDPRConfig config;
    config.enabled = c.enabled;
    config.version = c.version;
    ConsoleCapture console;

    EXPECT_EQ(config.CanShowDialog(), c.due) << c.enabled << " " << c.version;
    std::vector<Opened>& opened = RecordOpenings();
    config.CheckIfCanShowDialog();
    ASSERT_EQ(opened.size(), c.due ? 1u : 0u);
    if (c.due) {
      EXPECT_EQ(opened[0].layout, "MenusPrefab/GDPRPopup");
    }
    EXPECT_EQ(Prefs::HasKey("ACCEPTED_GDPR_VERSION_" + std::to_string(c.version)),
              c.acceptedKey && c.version == 3)
        << "the offer stores nothing";
  }
}

TEST(GDPRConfig, TheConsentPopupOpensOnThePictureAndButtonsOfTheCurrentLanguage) {
  struct Case {
    UserPrefs::LangTypeEnum language;
    const char* url;
    bool arabic;
  };
  for (const Case& c : {Case{UserPrefs::LangTypeEnum::EN, "https://pics.test/en.png", false},
                        Case{UserPrefs::LangTypeEnum::AR, "https://pics.test/ar.png", true}}) {
    SCOPED_TRACE(c.url);
    TestEngine engine;
    UserPrefs::ChangeLanguage(c.language);
    std::vector<Opened>& opened = RecordOpenings();
    const GDPRConfig config = Configured<GDPRConfig>();

    config.DisplayDialog();

    ASSERT_EQ(opened.size(), 1u);
    const Opened& o = opened[0];
    EXPECT_EQ(o.layout, "MenusPrefab/GDPRPopup");
    EXPECT_EQ(o.url, c.url);
    // Arabic is shaped for right-to-left display; English is as configured.
    EXPECT_EQ(o.btn1.text, c.arabic ? platform::ArabicShaper::Shape(config.btn1_text_ar) : "Learn more");
    EXPECT_EQ(o.btn2.text, c.arabic ? platform::ArabicShaper::Shape(config.btn2_text_ar) : "Accept");
    if (c.arabic) {
      EXPECT_NE(o.btn1.text, config.btn1_text_ar);
    }
    EXPECT_FLOAT_EQ(o.btn1.size, 0.9f);
    EXPECT_FLOAT_EQ(o.btn2.size, 1.1f);
    EXPECT_EQ(o.btn1.x, -220);
    EXPECT_EQ(o.btn1.y, -200);
    EXPECT_EQ(o.btn2.x, 220);
    EXPECT_EQ(o.btn2.y, -210);
    EXPECT_TRUE(o.btn1.enabled);
    EXPECT_TRUE(o.btn2.enabled);
    UserPrefs::ChangeLanguage(UserPrefs::LangTypeEnum::EN);
  }
}

TEST(HowToPlayConfig, OpensItsPopupWithTheConfiguredButtonLooksAndGivesIt) {
  TestEngine engine;
  UserPrefs::ChangeLanguage(UserPrefs::LangTypeEnum::EN);
  std::vector<Opened>& opened = RecordOpenings();
  std::vector<std::string> looks;
  Fake<FakeDialogs>().changeHowToPlayButtonType = [&](platform::SceneObject& popup, int a, int b) {
    looks.push_back(popup.name() + ":" + std::to_string(a) + "," + std::to_string(b));
  };
  auto config = Configured<HowToPlayConfig>();
  config.btn1_type = 1;
  config.btn2_type = 0;

  platform::SceneObject* popup = config.DisplayDialog();

  ASSERT_NE(popup, nullptr);
  ASSERT_EQ(opened.size(), 1u);
  EXPECT_EQ(opened[0].layout, "MenusPrefab/HowToPlayPopup");
  EXPECT_EQ(opened[0].url, "https://pics.test/en.png");
  EXPECT_EQ(looks, std::vector<std::string>{"MenusPrefab/HowToPlayPopup:1,0"});

  // Without the dialogs there is nothing to open: a console line, no popup.
  testing_support::RemoveFake<FakeDialogs>();
  ConsoleCapture console;
  EXPECT_EQ(config.DisplayDialog(), nullptr);
  EXPECT_TRUE(console.Contains("no OpenBasePopup installed"));
}

TEST(HowToPlayConfig, TheVideoAddressFollowsTheLanguageAndIsNoneWithoutTheSetting) {
  TestEngine engine;
  using Lang = UserPrefs::LangTypeEnum;
  EXPECT_FALSE(RemoteConfigurationManager::HOW_TO_PLAY_CONFIG.has_value());
  EXPECT_EQ(RemoteConfigurationManager::HowToPlayVideoUrl(Lang::EN), std::nullopt);
  EXPECT_EQ(RemoteConfigurationManager::HOW_TO_PLAY_KEY, "how_to_play");

  HowToPlayConfig config;
  config.video_url_en = "https://videos.test/how-en";
  config.video_url_ar = "https://videos.test/how-ar";
  RemoteConfigurationManager::HOW_TO_PLAY_CONFIG = config;
  const struct {
    Lang language;
    std::optional<std::string> url;
  } cases[] = {{Lang::EN, "https://videos.test/how-en"},
               {Lang::AR, "https://videos.test/how-ar"},
               {Lang::None, "https://videos.test/how-en"}};
  for (const auto& c : cases)
    EXPECT_EQ(RemoteConfigurationManager::HowToPlayVideoUrl(c.language), c.url)
        << static_cast<int>(c.language);

  RemoteConfigurationManager::HOW_TO_PLAY_CONFIG->video_url_ar.clear();
  EXPECT_EQ(RemoteConfigurationManager::HowToPlayVideoUrl(Lang::AR), std::nullopt);
  EXPECT_EQ(RemoteConfigurationManager::HowToPlayVideoUrl(Lang::EN), "https://videos.test/how-en");
}

TEST(VoiceChatConfig, TheRemoteOfferSetsPriceAndTextsAndBadValuesKeepWhatWasThere) {
  TestEngine engine;
  struct Case {
    std::string name;
    std::string value;
    int cost;
    std::string en, ar;
    // A console error naming the field; empty when none is expected.
    std::string logged;
  };
  const std::vector<Case> cases{
      {"all three", R"({"COST":3,"EN":"Talk for 3","AR":"تحدث"})", 3, "Talk for 3", "تحدث", ""},
      {"free, as text", R"({"COST":"0","EN":"Free"})", 0, "Free", "", ""},
      {"nothing given", "{}", 1, "", "", ""},
      {"not an object", R"([1,2])", 1, "", "", "not a JSON object"},
      {"not JSON", "COST=2", 1, "", "", "not a JSON object"},
      {"negative cost", R"({"COST":-2,"EN":"Kept"})", 1, "Kept", "", "COST -2"},
      {"fractional cost", R"({"COST":1.5})", 1, "", "", "COST 1.5"},
      {"cost beyond an int", R"({"COST":99999999999})", 1, "", "", "COST 99999999999"},
      {"cost text not a number", R"({"COST":"two"})", 1, "", "", "COST \"two\""},
      {"text not a string", R"({"EN":5,"AR":"ok"})", 1, "", "ok", "EN is no text"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    VoiceChatConfig::MIC_CRYSTAL_COST = 1;
    VoiceChatConfig::MIC_TEXT_EN.clear();
    VoiceChatConfig::MIC_TEXT_AR.clear();
    ConsoleCapture console;
    RemoteConfigurationManager::ApplyVoiceChatConfig(c.value);
    EXPECT_EQ(VoiceChatConfig::MIC_CRYSTAL_COST, c.cost);
    EXPECT_EQ(VoiceChatConfig::MIC_TEXT_EN, c.en);
    EXPECT_EQ(VoiceChatConfig::MIC_TEXT_AR, c.ar);
    if (c.logged.empty())
      EXPECT_FALSE(console.Contains(platform::LogLevel::Error, "voice_chat_config"));
    else
      EXPECT_TRUE(console.Contains(platform::LogLevel::Error, c.logged));
  }
}

}  // namespace

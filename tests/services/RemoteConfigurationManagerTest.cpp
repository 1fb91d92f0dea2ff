// Remote configuration: the launch pass that copies every key into its field, and the consent
// popup's offer.
#include "services/RemoteConfigurationManager.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "core/UserPrefs.h"
#include "core/links/PopupButton.h"
#include "core/records/VoiceChatConfig.h"
#include "platform/engine/Console.h"
#include "platform/engine/SceneObject.h"
#include "platform/settings/Settings.h"
#include "platform/storage/Prefs.h"
#include "platform/text/ArabicShaper.h"
#include "platform/vendor/Vendor.h"
#include "services/AppEventsManager.h"
#include "tests/support/LoopbackHttpServer.h"
#include "tests/support/TestEngine.h"
#include "tests/support/links/FakeLinks.h"
#include "tests/support/vendor/RecordingAppEvents.h"
#include "tests/support/vendor/RecordingRemoteConfig.h"

namespace {

using platform::ConsoleCapture;
using platform::Prefs;
using testing_support::Fake;
using testing_support::FakeDialogs;
using testing_support::TestEngine;
using Manager = RemoteConfigurationManager;

// The launch scene's two managers; the app-events service answers with `status`.
void BuildLaunchManagers(platform::DependencyStatus status = platform::DependencyStatus::Available) {
  // The service goes into its vendor slot before either component exists, so the managers cannot
  // come up against another one. A test that scripts the remote configuration, the settings or the
  // stored preferences does so before calling this, since the pass starts once the engine runs.
  auto events = std::make_shared<testing_support::RecordingAppEvents>();
  events->status = status;
  platform::Vendor<platform::AppEvents>::Set(events);
  platform::SceneObject::Create("AppEventsManager").AddComponent<AppEventsManager>();
  platform::SceneObject::Create("RemoteConfigurationManager").AddComponent<Manager>();
}

// Installs a scripted remote configuration in place of any other and also hands it back, so a test
// can still set its next result or read its recorded calls while the vendor slot holds the same
// object. A key left out of `serverValues` is an undefined key, which differs from a key given as
// an empty text.
std::shared_ptr<testing_support::RecordingRemoteConfig> RecordingService(
    std::map<std::string, std::string> serverValues) {
  auto service = std::make_shared<testing_support::RecordingRemoteConfig>();
  service->serverValues = std::move(serverValues);
  platform::Vendor<platform::RemoteConfig>::Set(service);
  return service;
}

// The separator in front ties the match to the beginning of an entry's message, so text in the
// middle of another entry does not count. The end stays open: an entry that goes on after the
// given words still matches.
bool Logged(const std::string& entry) {
  return UserPrefs::DataToEmail.Text().find(",\t" + entry) != std::string::npos;
}

// Looks at the call's name only and ignores its arguments. It also serves as a stop condition for
// RunUntil, to halt the engine at the moment a given call has been made.
bool Called(const testing_support::RecordingRemoteConfig& service, const std::string& name) {
  for (const auto& call : service.Calls())
    if (call.name == name) return true;
  return false;
}

// Formats with the stream's default six significant digits, so a float close to 1.16 reads "1.16"
// and compares equal to its literal, while whole numbers such as 9000000000 print in full.
template <typename T>
std::string Text(const T& value) {
  std::ostringstream out;
  out << value;
  return out.str();
}
// For a bool this plain function wins over the template; a stream would print 1 or 0 and the
// tables could not say "true" and "false".
std::string Text(bool value) {
  return value ? "true" : "false";
}
// Joins with a bar between entries, so the text also shows how often something happened: one
// recorded "true" gives "true", two give "true|true". An empty list gives an empty text.
std::string Text(const std::vector<std::string>& list) {
  std::string out;
  for (const auto& entry : list) out += (out.empty() ? "" : "|") + entry;
  return out;
}

// What the dialogs were asked to open.
struct Opened {
  std::string layout;
  std::string url;
  PopupButton btn1, btn2;
};

// Records every popup opening; each opened popup is a scene object of its own.
std::vector<Opened>& RecordOpenings() {
  // The list is static because the installed callback goes on writing to it after this function
  // has returned. Every call empties and returns the same list, so a reference kept from an
  // earlier call sees the new recordings.
  static std::vector<Opened> opened;
  opened.clear();
  Fake<FakeDialogs>().openBasePopup = [](std::string_view layout, std::string url, PopupButton b1,
                                         PopupButton b2) {
    // The layout arrives as a view, so it is copied into a string that outlives the call; the
    // other arguments are taken by value and can be moved.
    opened.push_back({std::string(layout), std::move(url), std::move(b1), std::move(b2)});
    return &platform::SceneObject::Create(std::string(layout));
  };
  return opened;
}

// Fills the fields that the popup configurations share, with a different value in almost every
// one, so that swapped buttons, axes or languages show up: the two heights, for example, are -200
// and -210. Whatever is not set here, such as the version or the button types, keeps the
// configuration's own default.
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

// Both are static members, so they are read here with an engine but without building any manager.
TEST(RemoteConfigurationManager, StartsUninitialisedWithoutAConsentRecord) {
  TestEngine engine;
  EXPECT_FALSE(RemoteConfigurationManager::isInitialized);
  EXPECT_FALSE(RemoteConfigurationManager::GDPR_POPUP_CONFIG.has_value());
}

// The popup is due when the configuration is enabled and the preference ACCEPTED_GDPR_VERSION_
// plus its version does not hold an acceptance. Accepting version 3 therefore does not cover
// version 4, whose key is absent, and a key that exists with the value 0 still counts as not
// accepted.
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
    // Only the two deciding fields are set. The popup must open even though no picture or button
    // text has been configured.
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
    // Rows three and five put the key for their own version in place themselves, so it must exist
    // there. In the other rows it must be absent; row four stores the key of version 3 but asks
    // about version 4.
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
    // The language is shared state and has to be set before DisplayDialog, which picks its picture
    // and texts at the time of the call. The end of the loop puts English back for whatever runs
    // next.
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
      // The comparison with the shaped text would also hold if shaping changed nothing. This shows
      // that the text really differs from the configured one, so passing it on unshaped would
      // fail.
      EXPECT_NE(o.btn1.text, config.btn1_text_ar);
    }
    EXPECT_FLOAT_EQ(o.btn1.size, 0.9f);
    EXPECT_FLOAT_EQ(o.btn2.size, 1.1f);
    EXPECT_EQ(o.btn1.x, -220);
    EXPECT_EQ(o.btn1.y, -200);
    EXPECT_EQ(o.btn2.x, 220);
    EXPECT_EQ(o.btn2.y, -210);
    // Configured sets no flag for either button, yet both arrive enabled.
    EXPECT_TRUE(o.btn1.enabled);
    EXPECT_TRUE(o.btn2.enabled);
    UserPrefs::ChangeLanguage(UserPrefs::LangTypeEnum::EN);
  }
}

// DisplayDialog first opens the popup, then passes the object it got back, together with both
// button types, to the dialogs, and finally returns the popup to its caller.
TEST(HowToPlayConfig, OpensItsPopupWithTheConfiguredButtonLooksAndGivesIt) {
  TestEngine engine;
  UserPrefs::ChangeLanguage(UserPrefs::LangTypeEnum::EN);
  std::vector<Opened>& opened = RecordOpenings();
  std::vector<std::string> looks;
  // This reaches the same fake that RecordOpenings has just set up, so both callbacks are in force
  // during one DisplayDialog. The popup's name equals its layout, which lets the recorded text
  // prove that the looks went to the popup just opened.
  Fake<FakeDialogs>().changeHowToPlayButtonType = [&](platform::SceneObject& popup, int a, int b) {
    looks.push_back(popup.name() + ":" + std::to_string(a) + "," + std::to_string(b));
  };
  auto config = Configured<HowToPlayConfig>();
  // The two types differ, so passing them in the wrong order would record "0,1" instead of "1,0".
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

// The address is chosen by language, and a language of None gets the English one. There is no
// address while the setting itself is absent, nor when the chosen text is empty.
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

  // An empty Arabic address does not fall back to the English one: Arabic now has no video while
  // English still has its own.
  RemoteConfigurationManager::HOW_TO_PLAY_CONFIG->video_url_ar.clear();
  EXPECT_EQ(RemoteConfigurationManager::HowToPlayVideoUrl(Lang::AR), std::nullopt);
  EXPECT_EQ(RemoteConfigurationManager::HowToPlayVideoUrl(Lang::EN), "https://videos.test/how-en");
}

// Each field is judged on its own. With {"COST":-2,"EN":"Kept"} the cost stays 1 and an error
// names "COST -2", but the English text is still taken. A cost may be a JSON number or a text
// holding one; it must be whole, not negative and within an int, so 0 is accepted and 99999999999
// is refused.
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
  // In the row with 1.5 the expected cost of 1 would also result from cutting off the fraction, so
  // there it is the logged error that proves the value was refused. The error repeats the value as
  // it was written, which is why "two" appears with its quotes.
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
    // These are static and ApplyVoiceChatConfig leaves alone what it is not given. Without the
    // reset, the 3 from the first row would remain and the row with an empty object could not show
    // that 1 was kept.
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

TEST(RemoteConfigurationManager, TheLaunchPassCopiesEveryKeyIntoItsField) {
  TestEngine engine;
  ConsoleCapture console;
  testing_support::LoopbackHttpServer server;
  ASSERT_TRUE(server.listening());
  testing_support::ScriptedReply reply;
  reply.contentType = "application/json";
  // Single values are sent as texts and records as nested objects. Several records are partial on
  // purpose: promo_pulse gives no interval and free_coins_pulse no strength, so the rows below can
  // check that an omitted field keeps its default.
  reply.body = R"({
    "weak_connection": "12.5",
    "how_to_play": {"enabled": true, "url_en": "https://pics.test/htp.png", "btn1_type": 1,
                    "video_url_ar": "https://videos.test/ar"},
    "game_features_popup": {"enabled": true, "btn2_text_en": "Play", "btn2_size": 1.25},
    "optin_popup": {"enabled": true, "display": "start", "trigger_games": 3, "btn2_enabled": true},
    "gdpr_popup": {"enabled": true, "version": 2, "btn1_pos_x": -40, "url_ar": "https://pics.test/ar.png"},
    "promo_pulse": {"PulseStrength": 1.5},
    "free_coins_pulse": {"PulseInterval": 4},
    "loading_tips": {"EN": ["Bid low", "Count trumps"], "AR": ["a"]},
    "show_ads": {"Chance": 30, "TotalPaid": 5, "ShowForVips": true, "DaysSinceInstall": 2},
    "chest_chance": {"NormalChance": 100, "BoosterChance": 40},
    "custom_room_enabled": {"Enabled": true, "Title_EN": "Soon"},
    "ab_test_1": {"Enabled": true, "RestrictedRooms": "6,7"},
    "shop_ab_test": "true",
    "tiered_ranking_weekly": "false",
    "server_override": "game2.test",
    "voice_chat_config": {"COST": 5, "EN": "Talk", "AR": "tk"},
    "promo_close_time": "8",
    "hide_matching_players": "true",
    "show_rating": "false",
    "chat_enabled": "no",
    "rv_reimburse": "100",
    "rv_double_reward": "-3",
    "videos_amount": "4",
    "min_events_level": "12",
    "ranking_end_time": "5,18:30",
    "matching_fast_matching_level": "9000000000"
  })";
  server.Reply("GET", "/remote-config", reply);
  // The address must be overridden before the managers are built, so that the fetch goes to the
  // local server and the values make the whole trip over HTTP and JSON.
  platform::Settings::Override("RemoteConfigUrl", server.Url("/remote-config"));
  auto& dialogs = Fake<FakeDialogs>();
  std::vector<std::string> shopSwitch;
  // The shop switch is handed the configuration object and not a finished value, so the callback
  // looks up its key itself. Recording each call also reveals a second one.
  dialogs.applyABTestRemoteValues = [&](platform::RemoteConfig& config) {
    shopSwitch.push_back(config.GetValue("shop_ab_test").AsText());
  };
  auto& network = Fake<testing_support::FakeNetwork>();
  auto& ranking = Fake<testing_support::FakeRanking>();
  BuildLaunchManagers();

  // The wait is an assertion because the rows below dereference optional records, which must not
  // be done if the pass has not filled them.
  ASSERT_TRUE(engine.RunUntil([] { return Manager::isInitialized; }, 10.0));

  // Each row reads its field through a function that returns text, so integers, floats, flags,
  // records and calls recorded by the fakes can share one table. A key has several rows where more
  // than one field of its record is checked.
  struct Row {
    const char* key;
    std::function<std::string()> field;
    std::string expected;
  };
  // Some rows show how values are read: "no" turns chat off, -3 is taken as it is because the
  // whole-number keys are not limited to positive values, and 9000000000 does not fit 32 bits, so
  // its field must be wider. The interval "2" and the strength "1.16" are the defaults of fields
  // that the reply omits.
  const std::vector<Row> rows{
      {"weak_connection", [] { return Text(Manager::WEAK_CONNECTION_TRESHOLD.value_or(-1)); }, "12.5"},
      {"how_to_play", [] { return Manager::HOW_TO_PLAY_CONFIG->url_en; }, "https://pics.test/htp.png"},
      {"how_to_play", [] { return Text(Manager::HOW_TO_PLAY_CONFIG->btn1_type); }, "1"},
      {"how_to_play", [] { return Manager::HOW_TO_PLAY_CONFIG->video_url_ar; }, "https://videos.test/ar"},
      {"game_features_popup", [] { return Manager::GAME_FEATURES_CONFIG->btn2_text_en; }, "Play"},
      {"game_features_popup", [] { return Text(Manager::GAME_FEATURES_CONFIG->btn2_size); }, "1.25"},
      {"optin_popup", [] { return Manager::OPTIN_POPUP_CONFIG->display; }, "start"},
      {"optin_popup", [] { return Text(Manager::OPTIN_POPUP_CONFIG->trigger_games); }, "3"},
      {"optin_popup", [] { return Text(Manager::OPTIN_POPUP_CONFIG->btn2_enabled); }, "true"},
      {"gdpr_popup", [] { return Text(Manager::GDPR_POPUP_CONFIG->version); }, "2"},
      {"gdpr_popup", [] { return Text(Manager::GDPR_POPUP_CONFIG->btn1_pos_x); }, "-40"},
      {"gdpr_popup", [] { return Manager::GDPR_POPUP_CONFIG->url_ar; }, "https://pics.test/ar.png"},
      {"promo_pulse", [] { return Text(Manager::PROMO_PULSE_CONFIG->PulseStrength); }, "1.5"},
      {"promo_pulse", [] { return Text(Manager::PROMO_PULSE_CONFIG->PulseInterval); }, "2"},
      {"free_coins_pulse", [] { return Text(Manager::FREE_COINS_PULSE_CONFIG->PulseInterval); }, "4"},
      {"free_coins_pulse", [] { return Text(Manager::FREE_COINS_PULSE_CONFIG->PulseStrength); }, "1.16"},
      {"loading_tips", [] { return Text(Manager::LOADING_TIPS->EN); }, "Bid low|Count trumps"},
      {"show_ads", [] { return Text(Manager::SHOW_ADS_CONFIG->Chance); }, "30"},
      {"show_ads", [] { return Text(Manager::SHOW_ADS_CONFIG->ShowForVips); }, "true"},
      {"show_ads", [] { return Text(Manager::SHOW_ADS_CONFIG->DaysSinceInstall); }, "2"},
      {"chest_chance", [] { return Text(Manager::CHEST_CHANCE->BoosterChance); }, "40"},
      {"custom_room_enabled", [] { return Manager::CUSTOM_ROOM_CONFIG->Title_EN; }, "Soon"},
      {"ab_test_1", [] { return Manager::ROOM_RESTRICTIONS->RestrictedRooms; }, "6,7"},
      {"shop_ab_test", [&] { return Text(shopSwitch); }, "true"},
      {"tiered_ranking_weekly", [&] { return Text(ranking.weekly); }, "false"},
      {"server_override", [&] { return Text(network.setGameHostCalls); }, "game2.test"},
      {"voice_chat_config", [] { return Text(VoiceChatConfig::MIC_CRYSTAL_COST); }, "5"},
      {"voice_chat_config", [] { return VoiceChatConfig::MIC_TEXT_AR; }, "tk"},
      {"promo_close_time", [] { return Text(Manager::PROMO_CLOSE_TIME); }, "8"},
      {"hide_matching_players", [] { return Text(Manager::HIDE_PLAYERS_MATCHING); }, "true"},
      {"show_rating", [] { return Text(Manager::SHOW_RATING); }, "false"},
      {"chat_enabled", [] { return Text(Manager::CHAT_ENABLED); }, "false"},
      {"rv_reimburse", [] { return Text(Manager::RV_REIMBURSE_CHANCE); }, "100"},
      {"rv_double_reward", [] { return Text(Manager::RV_DOUBLE_REWARD_CHANCE); }, "-3"},
      {"videos_amount", [] { return Text(Manager::VIDEOS_AMOUNT); }, "4"},
      {"min_events_level", [] { return Text(Manager::MIN_LEVEL_EVENTS); }, "12"},
      {"ranking_end_time", [&] { return Text(ranking.rankEndTimes); }, "5,18:30"},
      {"matching_fast_matching_level", [] { return Text(Manager::MATCHING_FAST_MATCHING_LEVEL); },
       "9000000000"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.key);
    EXPECT_EQ(row.field(), row.expected);
  }
  EXPECT_FALSE(console.Contains(platform::LogLevel::Error, "[RemoteConfigurationManager]"));
}

TEST(RemoteConfigurationManager, AValueThatDoesNotReadKeepsItsFieldAndTheRestApplies) {
  struct Case {
    const char* key;
    const char* text;
  };
  // A whole number must be the entire text: a unit behind it, a fraction, a leading blank or plus
  // sign, an empty text and a number too large for an int are all refused. For records there are
  // two levels. A text that is not an object leaves the record without a value, whereas an object
  // with one bad field is kept and only that field stays at its default.
  const std::vector<Case> cases{
      {"promo_close_time", "8s"},  {"rv_reimburse", "3.5"},
      {"rv_double_reward", "ten"}, {"videos_amount", ""},
      {"min_events_level", " 7"},  {"min_events_level", "99999999999"},
      {"rv_reimburse", "+5"},      {"gdpr_popup", "[1]"},
      {"loading_tips", "tips"},    {"show_ads", R"({"Chance":"30"})"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.key) + " = \"" + c.text + "\"");
    TestEngine engine;
    ConsoleCapture console;
    // Every other key well-formed, so one bad value cannot hide behind another.
    std::map<std::string, std::string> values{
        {"promo_close_time", "8"}, {"rv_reimburse", "50"},     {"rv_double_reward", "60"},
        {"videos_amount", "4"},    {"min_events_level", "12"}, {"matching_fast_matching_level", "3"}};
    // For a number key this replaces the good value, such as "8" by "8s"; for a record key it adds
    // an entry to the map.
    values[c.key] = c.text;
    RecordingService(values);
    // None of the good values is -1, so a field that still holds it was not written. A default of
    // 0 could not be told from a bad text that had been read as 0.
    Manager::PROMO_CLOSE_TIME = -1;
    Manager::RV_REIMBURSE_CHANCE = -1;
    Manager::RV_DOUBLE_REWARD_CHANCE = -1;
    Manager::VIDEOS_AMOUNT = -1;
    Manager::MIN_LEVEL_EVENTS = -1;
    BuildLaunchManagers();

    ASSERT_TRUE(engine.RunUntil([] { return Manager::isInitialized; }, 5.0));
    const std::map<std::string, int> fields{{"promo_close_time", Manager::PROMO_CLOSE_TIME},
                                            {"rv_reimburse", Manager::RV_REIMBURSE_CHANCE},
                                            {"rv_double_reward", Manager::RV_DOUBLE_REWARD_CHANCE},
                                            {"videos_amount", Manager::VIDEOS_AMOUNT},
                                            {"min_events_level", Manager::MIN_LEVEL_EVENTS}};
    // Only the field of the bad key may keep -1. When the bad key is a record, no field here
    // matches it and all five must have been written, which shows that the pass went on after the
    // refusal.
    for (const auto& [key, field] : fields) {
      if (key == c.key)
        EXPECT_EQ(field, -1) << key;
      else
        EXPECT_EQ(Text(field), values[key]) << key;
    }
    EXPECT_EQ(Manager::MATCHING_FAST_MATCHING_LEVEL, 3);
    if (std::string(c.key) == "gdpr_popup") {
      EXPECT_FALSE(Manager::GDPR_POPUP_CONFIG.has_value());
    }
    if (std::string(c.key) == "loading_tips") {
      EXPECT_FALSE(Manager::LOADING_TIPS.has_value());
    }
    if (std::string(c.key) == "show_ads") {
      // The record exists although its only field was refused: the chance was given as the text
      // "30" where a number is needed, so it stays 0.
      ASSERT_TRUE(Manager::SHOW_ADS_CONFIG.has_value());
      EXPECT_EQ(Manager::SHOW_ADS_CONFIG->Chance, 0);
    }
    EXPECT_TRUE(console.Contains(platform::LogLevel::Error, std::string("\"") + c.key + "\""));
  }
}

// Three keys arrive defined but empty and the others are undefined. Both kinds leave their fields
// alone, so chat and rating stay on, and the game host is not set to an empty name.
TEST(RemoteConfigurationManager, AnUndefinedKeyOrAnEmptyRecordLeavesItsField) {
  TestEngine engine;
  Fake<testing_support::FakeNetwork>();
  auto& ranking = Fake<testing_support::FakeRanking>();
  // Set by hand because the cost is static and other tests change it; the launch pass test leaves
  // it at 5.
  VoiceChatConfig::MIC_CRYSTAL_COST = 1;
  RecordingService({{"gdpr_popup", ""}, {"voice_chat_config", ""}, {"server_override", ""}});
  BuildLaunchManagers();

  ASSERT_TRUE(engine.RunUntil([] { return Manager::isInitialized; }, 5.0));
  EXPECT_TRUE(Manager::CHAT_ENABLED);
  EXPECT_TRUE(Manager::SHOW_RATING);
  EXPECT_FALSE(Manager::WEAK_CONNECTION_TRESHOLD.has_value());
  EXPECT_FALSE(Manager::GDPR_POPUP_CONFIG.has_value());
  EXPECT_EQ(VoiceChatConfig::MIC_CRYSTAL_COST, 1);
  EXPECT_TRUE(Fake<testing_support::FakeNetwork>().setGameHostCalls.empty());
  EXPECT_TRUE(ranking.rankEndTimes.empty());
}

TEST(RemoteConfigurationManager, WithoutTheAppEventsServiceNothingIsFetched) {
  TestEngine engine;
  auto service = RecordingService({{"gdpr_popup", R"({"enabled":true})"}});
  auto& ranking = Fake<testing_support::FakeRanking>();
  BuildLaunchManagers(platform::DependencyStatus::UnavailableMissing);

  // RunUntil has no condition to wait for when nothing is supposed to happen, so the engine simply
  // runs for 30 seconds.
  engine.Step(30);
  EXPECT_FALSE(Manager::isInitialized);
  EXPECT_TRUE(service->Calls().empty());
  // The fake starts out weekly. With the service ready and no mode stored, the manager would have
  // switched it to daily, so this shows that even the stored mode was not applied.
  EXPECT_TRUE(ranking.weekly);
  EXPECT_FALSE(Manager::GDPR_POPUP_CONFIG.has_value());
}

TEST(RemoteConfigurationManager, AFailedFetchIsLoggedAndThePassStillEnds) {
  TestEngine engine;
  auto service = RecordingService({{"videos_amount", "4"}});
  // Both parts of the result are scripted, and each produces its own log entry. They have to be in
  // place before the engine runs the fetch.
  service->nextResult.faulted = true;
  service->nextResult.failure = "no network";
  BuildLaunchManagers();

  ASSERT_TRUE(engine.RunUntil([] { return Manager::isInitialized; }, 5.0));
  // The 4 held by the server does not reach the field, yet the pass still calls Activate and sets
  // isInitialized, so code waiting for that flag is not held up by a failed fetch.
  EXPECT_EQ(Manager::VIDEOS_AMOUNT, 0);
  EXPECT_TRUE(Logged("[RemoteConfigurationManager] fetch faulted"));
  EXPECT_TRUE(Logged("[RemoteConfigurationManager] fetch failure: no network"));
  EXPECT_TRUE(Called(*service, "Activate"));
}

// Follows the ranking mode through three stages: the stored mode applies as soon as the service is
// ready, the remote mode replaces it in the pass, and a second later the mode is saved and the
// rankings are refreshed once.
TEST(RemoteConfigurationManager, TheRankingModeIsStoredAndRefreshedASecondAfterThePass) {
  TestEngine engine;
  auto service = RecordingService({{"tiered_ranking_weekly", "TRUE"}});
  auto& ranking = Fake<testing_support::FakeRanking>();
  BuildLaunchManagers();

  // From the service's readiness until the pass, the stored mode holds: daily, none stored.
  ASSERT_TRUE(engine.RunUntil([&] { return Called(*service, "Fetch"); }, 5.0));
  EXPECT_FALSE(ranking.weekly);
  EXPECT_FALSE(Manager::isInitialized);
  // The calls are checked by position, so this also fixes their order: the defaults must be set
  // before anything else is asked of the service.
  EXPECT_EQ(service->Calls()[0].name, "SetDefaults");
  EXPECT_EQ(service->Calls()[0].args, (std::vector<std::string>{"0"}));
  EXPECT_EQ(service->Calls()[1].args, (std::vector<std::string>{"10.000000"}));

  ASSERT_TRUE(engine.RunUntil([] { return Manager::isInitialized; }, 5.0));
  // The remote "TRUE" is already in force when the pass ends, but nothing has been saved or
  // refreshed yet.
  EXPECT_TRUE(ranking.weekly);
  EXPECT_FALSE(Prefs::HasKey("tiered_ranking_weekly"));
  EXPECT_EQ(ranking.updateAllCalls, 0);

  // The two steps stop on either side of one second after the pass, at about 0.9 and 1.1. The ten
  // seconds at the end show that the refresh does not repeat.
  engine.Step(0.9);
  EXPECT_EQ(ranking.updateAllCalls, 0);
  engine.Step(0.2);
  EXPECT_EQ(ranking.updateAllCalls, 1);
  EXPECT_EQ(Prefs::GetString("tiered_ranking_weekly"), "True");
  engine.Step(10);
  EXPECT_EQ(ranking.updateAllCalls, 1);
}

TEST(RemoteConfigurationManager, TheStoredRankingModeIsReadInAnyCase) {
  struct Case {
    const char* stored;
    const char* remote;  // nullptr: the key is undefined
    bool weekly;
    const char* saved;
  };
  // Only "true", in whatever case, means weekly; "yes" reads as daily. A defined remote value wins
  // over the stored one, as with "True" against "false", and the mode is always saved back as
  // "True" or "False", so "FALSE" becomes "False".
  const std::vector<Case> cases{
      {"True", nullptr, true, "True"},     {"FALSE", nullptr, false, "False"},
      {"yes", nullptr, false, "False"},    {"True", "false", false, "False"},
      {"False", "weekly", false, "False"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.stored) + " / " + (c.remote ? c.remote : "undefined"));
    TestEngine engine;
    Prefs::SetString("tiered_ranking_weekly", c.stored);
    std::map<std::string, std::string> values;
    if (c.remote) values["tiered_ranking_weekly"] = c.remote;
    RecordingService(values);
    auto& ranking = Fake<testing_support::FakeRanking>();
    BuildLaunchManagers();
    ASSERT_TRUE(engine.RunUntil([] { return Manager::isInitialized; }, 5.0));
    // Saving happens a second after the pass, so the engine has to move beyond that before the
    // stored text is read.
    engine.Step(1.1);
    EXPECT_EQ(ranking.weekly, c.weekly);
    EXPECT_EQ(Prefs::GetString("tiered_ranking_weekly"), c.saved);
  }
}

// The development back end's file reads whole: every key lands, none is refused.
TEST(RemoteConfigurationManager, TheDevelopmentConfigurationReadsWithoutAComplaint) {
  TestEngine engine;
  ConsoleCapture console;
  // Here the setting holds a plain file path instead of a web address. The file is found from the
  // game's resource folder, in the config folder beside it.
  platform::Settings::Override(
      "RemoteConfigUrl",
      (TestEngine::GameResources().parent_path() / "config" / "remote-config.json").string());
  auto& ranking = Fake<testing_support::FakeRanking>();
  BuildLaunchManagers();

  ASSERT_TRUE(engine.RunUntil([] { return Manager::isInitialized; }, 10.0));
  EXPECT_FALSE(console.Contains(platform::LogLevel::Error, "[RemoteConfigurationManager]"));
  // Warnings count as complaints here too, which is stricter than the launch pass test. The
  // expected values below are those of the file, so changing one of these keys there means
  // changing it here as well.
  EXPECT_FALSE(console.Contains(platform::LogLevel::Warning, "[RemoteConfigurationManager]"));
  ASSERT_TRUE(Manager::GDPR_POPUP_CONFIG.has_value());
  EXPECT_TRUE(Manager::GDPR_POPUP_CONFIG->enabled);
  EXPECT_EQ(Manager::GDPR_POPUP_CONFIG->version, 1);
  ASSERT_TRUE(Manager::OPTIN_POPUP_CONFIG.has_value());
  EXPECT_EQ(Manager::OPTIN_POPUP_CONFIG->display, "start");
  ASSERT_TRUE(Manager::CUSTOM_ROOM_CONFIG.has_value());
  EXPECT_TRUE(Manager::CUSTOM_ROOM_CONFIG->Enabled);
  EXPECT_EQ(VoiceChatConfig::MIC_CRYSTAL_COST, 5);
  EXPECT_EQ(Manager::RV_REIMBURSE_CHANCE, 100);
  EXPECT_EQ(Manager::MIN_LEVEL_EVENTS, 1);
  // The field is optional, and an empty one does not compare equal to 20.0, so this also checks
  // that it was set.
  EXPECT_EQ(Manager::WEAK_CONNECTION_TRESHOLD, 20.0);
  EXPECT_TRUE(ranking.weekly);
  EXPECT_EQ(ranking.rankEndTimes, (std::vector<std::string>{"1,00:01"}));
}

}  // namespace

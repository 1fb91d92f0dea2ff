/*
 * Runs the launch pass of the remote settings: it waits for the app-events service, restores the
 * stored ranking mode, fetches, activates, and then copies the values into static fields or hands
 * them to other components through links. Each stage starts the next from its completion callback
 * and posts to the main thread first, so the fields are written there. JSON values are read into a
 * new record by RecordReader and the Fields overloads, while plain values go through
 * ApplyIntegerText or ApplyTyped; an undefined key leaves its field alone. One second after the
 * values are applied, the rankings are refreshed and their mode is stored for the next run. A
 * separate timer repeats the maintenance check.
 */
#include "services/RemoteConfigurationManager.h"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "core/GameManager.h"
#include "core/IntegerText.h"
#include "core/UserPrefs.h"
#include "core/links/DialogsLink.h"
#include "core/links/Link.h"
#include "core/links/NetworkLink.h"
#include "core/links/RankingLink.h"
#include "core/records/VoiceChatConfig.h"
#include "platform/engine/Console.h"
#include "platform/engine/MainThread.h"
#include "platform/engine/Registry.h"
#include "platform/engine/StaticResetHere.h"
#include "platform/storage/Prefs.h"
#include "platform/text/Ascii.h"
#include "platform/text/OneLine.h"
#include "platform/vendor/RemoteConfig.h"
#include "platform/vendor/Vendor.h"
#include "platform/widgets/tween/Tween.h"
#include "services/AppEventsManager.h"

// The resets of the statics the header marks.
FRESH_PER_TEST_HERE(RemoteConfigurationManager, isInitialized);
// Each name in this list pairs with a FRESH_PER_TEST_ELSEWHERE line in the header, so a new static
// setting marked there needs its line here too.
FRESH_PER_TEST_HERE(RemoteConfigurationManager, GDPR_POPUP_CONFIG);
FRESH_PER_TEST_HERE(RemoteConfigurationManager, OPTIN_POPUP_CONFIG);
FRESH_PER_TEST_HERE(RemoteConfigurationManager, LOADING_TIPS);
FRESH_PER_TEST_HERE(RemoteConfigurationManager, CUSTOM_ROOM_CONFIG);
FRESH_PER_TEST_HERE(RemoteConfigurationManager, WEAK_CONNECTION_TRESHOLD);
FRESH_PER_TEST_HERE(RemoteConfigurationManager, MATCHING_FAST_MATCHING_LEVEL);
FRESH_PER_TEST_HERE(RemoteConfigurationManager, ROOM_RESTRICTIONS);
FRESH_PER_TEST_HERE(RemoteConfigurationManager, HOW_TO_PLAY_CONFIG);
FRESH_PER_TEST_HERE(RemoteConfigurationManager, MIN_LEVEL_EVENTS);
FRESH_PER_TEST_HERE(RemoteConfigurationManager, RV_REIMBURSE_CHANCE);
FRESH_PER_TEST_HERE(RemoteConfigurationManager, RV_DOUBLE_REWARD_CHANCE);
FRESH_PER_TEST_HERE(RemoteConfigurationManager, SHOW_ADS_CONFIG);
FRESH_PER_TEST_HERE(RemoteConfigurationManager, GAME_FEATURES_CONFIG);
FRESH_PER_TEST_HERE(RemoteConfigurationManager, CHEST_CHANCE);
FRESH_PER_TEST_HERE(RemoteConfigurationManager, HIDE_PLAYERS_MATCHING);
FRESH_PER_TEST_HERE(RemoteConfigurationManager, PROMO_PULSE_CONFIG);
FRESH_PER_TEST_HERE(RemoteConfigurationManager, FREE_COINS_PULSE_CONFIG);
FRESH_PER_TEST_HERE(RemoteConfigurationManager, VIDEOS_AMOUNT);
FRESH_PER_TEST_HERE(RemoteConfigurationManager, PROMO_CLOSE_TIME);
FRESH_PER_TEST_HERE(RemoteConfigurationManager, SHOW_RATING);
FRESH_PER_TEST_HERE(RemoteConfigurationManager, CHAT_ENABLED);

namespace {

// The language is read at each call, so a popup opened after a language change gets the new texts
// without the configuration being read again.
bool IsArabic() {
  return UserPrefs::LangType == UserPrefs::LangTypeEnum::AR;
}

// Chooses the text by the current language and passes it through ArabicFix in either case. The
// button always comes out enabled; a record with switches of its own has to apply them afterwards.
PopupButton Button(const std::string& en, const std::string& ar, float size, int x, int y) {
  PopupButton button;
  button.text = GameManager::ArabicFix(IsArabic() ? ar : en);
  button.size = size;
  button.x = static_cast<float>(x);
  button.y = static_cast<float>(y);
  button.enabled = true;
  return button;
}

constexpr std::string_view kTag = "[RemoteConfigurationManager] ";
// The same text as remoteConfigTieredRankingKey, but this one names a local preference, which
// carries the mode from one run to the next.
constexpr std::string_view kRankingModePref = "tiered_ranking_weekly";
constexpr double kFetchCacheAgeSeconds = 10;
constexpr double kAfterPassSeconds = 1;
// Counted from the start of one check to the start of the next, since the timer is set again
// without waiting for the check's result.
constexpr double kMaintenanceCheckSeconds = 5;

void Log(const std::string& line) {
  GameManager::addDataToString(std::string(kTag) + line, true);
}

// "true" or "false" in any case; any other text is false.
bool BooleanText(std::string_view text) {
  // The case must not matter, because SaveDefaultRemoteConfigs writes "True" while the default
  // used for a missing preference is "false". "TRUE" gives true; "1" and "yes" give false.
  return platform::EqualsIgnoringAsciiCase(text, "true");
}

std::string Shown(const nlohmann::json& value) {
  // The replace handler puts a substitute character for invalid UTF-8, where the default handler
  // would throw in the middle of writing a log line.
  return platform::OneLine(value.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace), 60);
}

// Fills a record's fields from a JSON object by their exact names: a missing member keeps the
// field's default, a member of the wrong kind is a log line and keeps it too.
class RecordReader {
 public:
  RecordReader(const nlohmann::json& object, std::string_view key) : object_(object), key_(key) {}

  void operator()(const char* name, bool& field) {
    // The comma expression assigns and then gives true. Without it a valid false would count as a
    // failed read and be logged as the wrong kind.
    Read(name, [&](const nlohmann::json& v) { return v.is_boolean() && (field = v.get<bool>(), true); });
  }
  void operator()(const char* name, int& field) {
    Read(name, [&](const nlohmann::json& v) {
      // Only JSON integers pass: 3 is taken, while 3.0 and "3" are refused and logged.
      if (!v.is_number_integer()) return false;
      // The range is tested in the number's own 64-bit type before it is narrowed. The parser
      // stores numbers without a minus sign as unsigned, so 2147483647 passes the first branch and
      // 2147483648 fails it; -5 goes through the signed branch.
      const bool fits =
          v.is_number_unsigned()
              ? v.get<std::uint64_t>() <= static_cast<std::uint64_t>(std::numeric_limits<int>::max())
              : v.get<std::int64_t>() >= std::numeric_limits<int>::min() &&
                    v.get<std::int64_t>() <= std::numeric_limits<int>::max();
      if (fits) field = static_cast<int>(v.get<std::int64_t>());
      return fits;
    });
  }
  void operator()(const char* name, float& field) {
    // Integers are accepted too, so an interval written as 2 reads as 2.0. As with the bool, the
    // trailing true keeps a valid 0 from counting as a failure.
    Read(name, [&](const nlohmann::json& v) { return v.is_number() && (field = v.get<float>(), true); });
  }
  void operator()(const char* name, std::string& field) {
    Read(name,
         [&](const nlohmann::json& v) { return v.is_string() && (field = v.get<std::string>(), true); });
  }
  void operator()(const char* name, std::vector<std::string>& field) {
    Read(name, [&](const nlohmann::json& v) {
      if (!v.is_array()) return false;
      // Collected in a local list, so that a bad entry halfway leaves the field untouched: ["a",
      // 5] keeps the whole default and not a list holding just "a".
      std::vector<std::string> read;
      for (const auto& entry : v) {
        if (!entry.is_string()) return false;
        read.push_back(entry.get<std::string>());
      }
      field = std::move(read);
      return true;
    });
  }

 private:
  // Looks the member up and lets `assign` test its kind and store it. A missing member passes
  // silently; only a false from `assign` is logged.
  template <typename Assign>
  void Read(const char* name, Assign assign) {
    const auto found = object_.find(name);
    if (found == object_.end() || assign(*found)) return;
    platform::Console::Error(std::string(kTag) + "\"" + std::string(key_) + "\": " + name + " " +
                             Shown(*found) + " is not of its kind; it keeps its default");
  }

  // A reference, not a copy: the parsed object must outlive the reader. ApplyRecord keeps both in
  // the same scope.
  const nlohmann::json& object_;
  std::string_view key_;
};

// The members shared by the popup records. The overloads for derived records call this one first
// and then add their own names.
void Fields(BaseConfig& r, RecordReader& read) {
  read("enabled", r.enabled);
  read("url_en", r.url_en);
  read("url_ar", r.url_ar);
  read("btn1_text_en", r.btn1_text_en);
  read("btn1_text_ar", r.btn1_text_ar);
  read("btn2_text_en", r.btn2_text_en);
  read("btn2_text_ar", r.btn2_text_ar);
  read("btn1_size", r.btn1_size);
  read("btn2_size", r.btn2_size);
  read("btn1_pos_x", r.btn1_pos_x);
  read("btn1_pos_y", r.btn1_pos_y);
  read("btn2_pos_x", r.btn2_pos_x);
  read("btn2_pos_y", r.btn2_pos_y);
}
void Fields(GDPRConfig& r, RecordReader& read) {
  // The cast selects the BaseConfig overload. Without it the call would choose this same function
  // again and recurse without end.
  Fields(static_cast<BaseConfig&>(r), read);
  read("version", r.version);
  read("helpshift_section", r.helpshift_section);
}
void Fields(OptinConfig& r, RecordReader& read) {
  Fields(static_cast<BaseConfig&>(r), read);
  read("trigger_days", r.trigger_days);
  read("trigger_games", r.trigger_games);
  read("trigger_videos", r.trigger_videos);
  read("display", r.display);
  read("deny_days", r.deny_days);
  read("btn1_enabled", r.btn1_enabled);
  read("btn2_enabled", r.btn2_enabled);
}
// GameFeaturesConfig has no overload of its own and lands here, because HowToPlayConfig is its
// nearest base. Members added to that record would need an overload to be read.
void Fields(HowToPlayConfig& r, RecordReader& read) {
  Fields(static_cast<BaseConfig&>(r), read);
  read("btn1_type", r.btn1_type);
  read("btn2_type", r.btn2_type);
  read("video_url_en", r.video_url_en);
  read("video_url_ar", r.video_url_ar);
}
void Fields(TipsConfig& r, RecordReader& read) {
  read("EN", r.EN);
  read("AR", r.AR);
}
// These names are capitalised, unlike those of the popup records, and the lookup is exact:
// "enabled" would not be found and Enabled would stay false.
void Fields(CustomRoomConfig& r, RecordReader& read) {
  read("Enabled", r.Enabled);
  read("Title_EN", r.Title_EN);
  read("Title_AR", r.Title_AR);
  read("Desc_EN", r.Desc_EN);
  read("Desc_AR", r.Desc_AR);
}
void Fields(RestrictionConfig& r, RecordReader& read) {
  read("Enabled", r.Enabled);
  read("RestrictedRooms", r.RestrictedRooms);
}
void Fields(ChestChanceConfig& r, RecordReader& read) {
  read("NormalChance", r.NormalChance);
  read("BoosterChance", r.BoosterChance);
}
void Fields(ShowAdsConfig& r, RecordReader& read) {
  read("Chance", r.Chance);
  read("TotalPaid", r.TotalPaid);
  read("ShowForVips", r.ShowForVips);
  read("DaysSinceInstall", r.DaysSinceInstall);
}
// Serves both pulse keys. The defaults here are not zero, so {"PulseStrength":1.3} still gives a
// duration of 0.3 and an interval of 2.
void Fields(PulseConfig& r, RecordReader& read) {
  read("PulseStrength", r.PulseStrength);
  read("PulseDuration", r.PulseDuration);
  read("PulseInterval", r.PulseInterval);
}

// Each reading below leaves its field alone for a key the service does not define.
std::optional<platform::RemoteConfigValue> Defined(platform::RemoteConfig& config, std::string_view key) {
  platform::RemoteConfigValue value = config.GetValue(std::string(key));
  // GetValue returns a value even for an undefined key, and only its source tells the difference.
  // Without this test SHOW_RATING would lose its default of true to whatever AsBool gives for such
  // a value.
  if (value.source() == platform::RemoteConfigSource::None) return std::nullopt;
  return value;
}

// An empty text leaves the record absent; text that is no JSON object is a log line and keeps it.
template <typename Record>
void ApplyRecord(platform::RemoteConfig& config, std::string_view key, std::optional<Record>& target) {
  const auto value = Defined(config, key);
  if (!value || value->AsText().empty()) return;
  // Exceptions are off, so malformed text gives a discarded value that fails the object test
  // below.
  const nlohmann::json json = nlohmann::json::parse(value->AsText(), nullptr, false);
  if (!json.is_object()) {
    platform::Console::Error(std::string(kTag) + "\"" + std::string(key) + "\" is not a JSON object (" +
                             platform::OneLine(value->AsText(), 60) + "); the setting stays as it was");
    return;
  }
  // Starts from the struct's defaults and not from the present setting, so a member left out of
  // the new object goes back to its default. The target is replaced only at the end, as a whole.
  Record record;
  RecordReader read(json, key);
  Fields(record, read);
  target = std::move(record);
}

// Reads the value as text and parses it here, so that a text which is no number can be noticed and
// logged with the number that stays in force.
void ApplyIntegerText(platform::RemoteConfig& config, std::string_view key, int& target) {
  const auto value = Defined(config, key);
  if (!value) return;
  if (const auto read = IntegerText::Parse<int>(value->AsText())) {
    target = *read;
    return;
  }
  platform::Console::Error(std::string(kTag) + "\"" + std::string(key) + "\" is no whole number (" +
                           platform::OneLine(value->AsText(), 40) + "); it stays " + std::to_string(target));
}

// For values whose accessor result is taken as it comes: once the key is defined, the target is
// overwritten without a check of the text behind it.
template <typename Target, typename Read>
void ApplyTyped(platform::RemoteConfig& config, std::string_view key, Target& target, Read read) {
  if (const auto value = Defined(config, key)) target = read(*value);
}

// The tests are independent, since several flags can be set at once: a result that is completed
// and faulted and carries a failure text gives three lines.
void LogStates(std::string_view what, const platform::RemoteConfigResult& result) {
  if (result.cancelled) Log(std::string(what) + " cancelled");
  if (result.completed) Log(std::string(what) + " completed");
  if (result.faulted) Log(std::string(what) + " faulted");
  if (!result.failure.empty()) Log(std::string(what) + " failure: " + platform::OneLine(result.failure, 160));
}

}  // namespace

std::string BaseConfig::Url() const {
  // There is no fallback between the languages: an empty Arabic address is returned empty.
  return IsArabic() ? url_ar : url_en;
}

PopupButton BaseConfig::Button1() const {
  return Button(btn1_text_en, btn1_text_ar, btn1_size, btn1_pos_x, btn1_pos_y);
}

PopupButton BaseConfig::Button2() const {
  return Button(btn2_text_en, btn2_text_ar, btn2_size, btn2_pos_x, btn2_pos_y);
}

bool GDPRConfig::CanShowDialog() const {
  // Developer mode replaces only the `enabled` switch, and an accepted version stays accepted
  // there too. The version is part of the preference's name: acceptance of 3 is stored under
  // "ACCEPTED_GDPR_VERSION_3", so a record with version 4 looks at another entry and the popup is
  // due again.
  return (enabled || GameManager::isDevMode()) &&
         platform::Prefs::GetInt("ACCEPTED_GDPR_VERSION_" + std::to_string(version)) == 0;
}

void GDPRConfig::CheckIfCanShowDialog() const {
  if (!CanShowDialog()) return;
  DisplayDialog();
}

void GDPRConfig::DisplayDialog() const {
  Link<DialogsLink>::Call("OpenBasePopup", "the consent popup", [this](DialogsLink& dialogs) {
    dialogs.OpenBasePopup("MenusPrefab/GDPRPopup", Url(), Button1(), Button2());
  });
}

// Works on this record's own members, so a game-features record, which inherits it, opens the same
// prefab with its own picture, texts and button looks.
platform::SceneObject* HowToPlayConfig::DisplayDialog() const {
  return Link<DialogsLink>::Ask<platform::SceneObject*>(
      "OpenBasePopup", "the how-to-play popup", nullptr, [this](DialogsLink& dialogs) {
        platform::SceneObject* popup =
            dialogs.OpenBasePopup("MenusPrefab/HowToPlayPopup", Url(), Button1(), Button2());
        // The looks are set on the opened popup, so this step is skipped when none was created.
        if (popup) dialogs.ChangeHowToPlayButtonType(*popup, btn1_type, btn2_type);
        return popup;
      });
}

// The fields are handled one by one, unlike the maintenance record: a bad COST is logged and EN
// and AR are still applied.
void RemoteConfigurationManager::ApplyVoiceChatConfig(std::string_view value) {
  const std::string tag = "[RemoteConfigurationManager] \"" + std::string(VOICE_CHAT_CONFIG_KEY) + "\": ";
  const nlohmann::json config = nlohmann::json::parse(value, nullptr, false);
  if (!config.is_object()) {
    platform::Console::Error(tag + "not a JSON object; the microphone offer keeps its values");
    return;
  }
  // The cost may be a number or text. 25 and "25" both give 25; -1, 2.5 and true are logged and
  // leave the cost alone. An unsigned number too large for 64 signed bits turns negative in the
  // conversion and fails the lower bound.
  if (const auto cost = config.find("COST"); cost != config.end()) {
    std::optional<int> read;
    if (cost->is_number_integer() && cost->get<std::int64_t>() >= 0 &&
        cost->get<std::int64_t>() <= std::numeric_limits<int>::max())
      read = static_cast<int>(cost->get<std::int64_t>());
    else if (cost->is_string())
      read = IntegerText::Parse<int>(cost->get<std::string>());
    // The lower bound is tested again because the text branch has not checked it: "-5" must be
    // refused just as -5 is.
    if (read && *read >= 0)
      VoiceChatConfig::MIC_CRYSTAL_COST = *read;
    else
      platform::Console::Error(tag + "COST " +
                               cost->dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) +
                               " is no whole number of crystals; the cost stays " +
                               std::to_string(VoiceChatConfig::MIC_CRYSTAL_COST));
  }
  // Any JSON string is taken, an empty one included, so "" clears the offer's text while a missing
  // field keeps it.
  const auto text = [&](const char* field, std::string& target) {
    const auto found = config.find(field);
    if (found == config.end()) return;
    if (found->is_string())
      target = found->get<std::string>();
    else
      platform::Console::Error(tag + field + " is no text; the offer's text stays as it was");
  };
  text("EN", VoiceChatConfig::MIC_TEXT_EN);
  text("AR", VoiceChatConfig::MIC_TEXT_AR);
}

std::optional<std::string> RemoteConfigurationManager::HowToPlayVideoUrl(UserPrefs::LangTypeEnum language) {
  if (!HOW_TO_PLAY_CONFIG) return std::nullopt;
  const std::string& url = language == UserPrefs::LangTypeEnum::AR ? HOW_TO_PLAY_CONFIG->video_url_ar
                                                                   : HOW_TO_PLAY_CONFIG->video_url_en;
  // An empty address counts as no video, so a caller that gets a value never holds an empty one.
  // The other language's address is not tried.
  if (url.empty()) return std::nullopt;
  return url;
}

void RemoteConfigurationManager::Start() {
  // A second instance must stop here, or it would reset isInitialized and run another launch pass
  // over the same static fields.
  if (IsDuplicate()) return;
  StartRoutine(Launch());
}

platform::Routine RemoteConfigurationManager::Launch() {
  // The flag is static and can still be true from an earlier instance, so it is cleared before the
  // wait begins.
  isInitialized = false;
  Log("waiting for the app-events service");
  // No time limit: without the service nothing is fetched and nothing waits on a fetch.
  const auto ready = [] {
    // The instance is looked up afresh at each test, since the service may not exist yet when the
    // wait starts.
    const AppEventsManager* events = AppEventsManager::Instance();
    return events && events->initialized();
  };
  co_await platform::Until{ready};
  platform::MainThread::Post(this, [](RemoteConfigurationManager& self) { self.OnServiceReady(); });
}

// The order matters: the stored ranking mode is set before the fetch begins, so that a fetched
// mode comes later and wins. The maintenance timer starts without waiting for the fetch.
void RemoteConfigurationManager::OnServiceReady() {
  Log("the app-events service is ready");
  LoadDefaultRemoteConfigs();
  Log("defaults loaded");
  FetchUpdatedRemoteConfigs();
  ScheduleMaintenanceCheck();
}

void RemoteConfigurationManager::ScheduleMaintenanceCheck() {
  platform::Ref<RemoteConfigurationManager> self(this);
  platform::Tweens::DelayedCall(kMaintenanceCheckSeconds, [self] {
    RemoteConfigurationManager* manager = self.get();
    // The object can still exist while it is marked for destruction, so both tests are needed.
    // Returning here also ends the chain, because the next timer is set only below.
    if (!manager || manager->IsMarkedForDestroy()) return;
    manager->CheckMaintenceMode();
    // Each delayed call fires once and sets the next, which puts the checks at about 5, 10 and 15
    // seconds after the service became ready.
    manager->ScheduleMaintenanceCheck();
  }).SetIgnoreTimeScale();
}

void RemoteConfigurationManager::LoadDefaultRemoteConfigs() {
  // A stored "True" gives weekly, and a missing preference reads as "false". The ranking thus has
  // a mode even when the fetch brings none.
  const bool weekly = BooleanText(platform::Prefs::GetString(kRankingModePref, "false"));
  Link<RankingLink>::Call("SetRankingWeekly", "the stored ranking mode",
                          [weekly](RankingLink& ranking) { ranking.SetRankingWeekly(weekly); });
  // The client gets no defaults, so the fallback for a setting is the initial value of its static
  // field.
  platform::Vendor<platform::RemoteConfig>::Get()->SetDefaults({});
}

void RemoteConfigurationManager::FetchUpdatedRemoteConfigs() {
  platform::Ref<RemoteConfigurationManager> self(this);
  platform::Vendor<platform::RemoteConfig>::Get()->Fetch(
      kFetchCacheAgeSeconds, [self](const platform::RemoteConfigResult& result) {
        // The result is copied into the posted lambda, because the callback only has a reference
        // to it and the lambda runs later.
        platform::MainThread::Post(
            self, [result](RemoteConfigurationManager& manager) { manager.OnFetched(result); });
      });
}

void RemoteConfigurationManager::OnFetched(const platform::RemoteConfigResult& result) {
  // The outcome is logged but not tested: activation follows a failed fetch as well, so the launch
  // pass still goes on and can apply values the client already holds.
  LogStates("fetch", result);
  platform::Ref<RemoteConfigurationManager> self(this);
  platform::Vendor<platform::RemoteConfig>::Get()->Activate(
      [self](const platform::RemoteConfigResult& activation) {
        platform::MainThread::Post(
            self, [activation](RemoteConfigurationManager& manager) { manager.OnActivated(activation); });
      });
}

void RemoteConfigurationManager::OnActivated(const platform::RemoteConfigResult& result) {
  LogStates("activation", result);
  // Runs whatever the activation's outcome. Keys without a value are skipped one by one, so a
  // first run without a connection keeps the initial values.
  ApplyAll(*platform::Vendor<platform::RemoteConfig>::Get());
  platform::Ref<RemoteConfigurationManager> self(this);
  platform::Tweens::DelayedCall(kAfterPassSeconds, [self] {
    RemoteConfigurationManager* manager = self.get();
    if (!manager || manager->IsMarkedForDestroy()) return;
    Link<RankingLink>::Call("UpdateAll", "the rankings' refresh",
                            [](RankingLink& ranking) { ranking.UpdateAll(); });
    // Comes after ApplyAll has passed on a fetched mode, so the mode of this run is stored and not
    // the one loaded at its start.
    manager->SaveDefaultRemoteConfigs();
  }).SetIgnoreTimeScale();
  // Set once the fields hold their values, but before the delayed refresh: code that waits for
  // this flag can run while the rankings are not yet refreshed.
  isInitialized = true;
}

void RemoteConfigurationManager::ApplyAll(platform::RemoteConfig& config) {
  // The field is optional, so a configured 0 remains distinct from a setting that was never
  // provided.
  if (const auto value = Defined(config, weakConnectionKey)) WEAK_CONNECTION_TRESHOLD = value->AsDouble();
  ApplyRecord(config, howToPlayKey, HOW_TO_PLAY_CONFIG);
  ApplyRecord(config, gameFeaturesPopupKey, GAME_FEATURES_CONFIG);
  ApplyRecord(config, optinKey, OPTIN_POPUP_CONFIG);
  ApplyRecord(config, gdprKey, GDPR_POPUP_CONFIG);
  ApplyRecord(config, promoPulseKey, PROMO_PULSE_CONFIG);
  ApplyRecord(config, freeCoinsPulseKey, FREE_COINS_PULSE_CONFIG);
  ApplyRecord(config, tipsKey, LOADING_TIPS);
  ApplyRecord(config, showAdsKey, SHOW_ADS_CONFIG);
  ApplyRecord(config, chestChanceKey, CHEST_CHANCE);
  ApplyRecord(config, customRoomEnabledtKey, CUSTOM_ROOM_CONFIG);
  ApplyRecord(config, gamblingRestrictiontKey, ROOM_RESTRICTIONS);
  // Only the key's presence is tested here; the dialogs' side gets the whole configuration and
  // reads the values itself.
  if (Defined(config, remoteConfigShopListABTest))
    Link<DialogsLink>::Call("ApplyABTestRemoteValues", "the shop's A/B switch",
                            [&config](DialogsLink& dialogs) { dialogs.ApplyABTestRemoteValues(config); });
  if (const auto value = Defined(config, remoteConfigTieredRankingKey)) {
    // Every text other than "true", an empty one included, switches the weekly mode off. Only an
    // undefined key keeps the stored mode.
    const bool weekly = BooleanText(value->AsText());
    Link<RankingLink>::Call("SetRankingWeekly", "the ranking mode",
                            [weekly](RankingLink& ranking) { ranking.SetRankingWeekly(weekly); });
  }
  // An empty text means no override, so the key can be cleared without sending an empty host to
  // the network.
  if (const auto value = Defined(config, remoteConfigOverrideServerKey); value && !value->AsText().empty()) {
    const std::string& host = value->AsText();
    Link<NetworkLink>::Call("SetGameHost", host,
                            [&host](NetworkLink& network) { network.SetGameHost(host); });
  }
  if (const auto value = Defined(config, remoteConfigVoiceChatKey); value && !value->AsText().empty())
    ApplyVoiceChatConfig(value->AsText());
  // Only starts the check, which finishes in later callbacks, so the keys below do not wait for
  // it.
  CheckMaintenceMode();
  ApplyIntegerText(config, promoCloseTimeKey, PROMO_CLOSE_TIME);
  ApplyTyped(config, hideMatchingPlayersKey, HIDE_PLAYERS_MATCHING, [](const auto& v) { return v.AsBool(); });
  ApplyTyped(config, showRatingKey, SHOW_RATING, [](const auto& v) { return v.AsBool(); });
  ApplyTyped(config, chatEnabledKey, CHAT_ENABLED, [](const auto& v) { return v.AsBool(); });
  ApplyIntegerText(config, rvReimburselKey, RV_REIMBURSE_CHANCE);
  ApplyIntegerText(config, rvDoubleRewardlKey, RV_DOUBLE_REWARD_CHANCE);
  ApplyIntegerText(config, videosAmountKey, VIDEOS_AMOUNT);
  ApplyIntegerText(config, minEventsLevelKey, MIN_LEVEL_EVENTS);
  if (const auto value = Defined(config, remoteConfigRankingEndTime)) {
    Log("ranking end time received: " + platform::OneLine(value->AsText(), 40));
    // A copy of its own, because the ranking takes the text by move. Unlike the server override,
    // an empty text is passed on too.
    std::string endTime = value->AsText();
    Link<RankingLink>::Call("SetRankEndTime", endTime,
                            [&endTime](RankingLink& ranking) { ranking.SetRankEndTime(std::move(endTime)); });
  }
  ApplyTyped(config, matchingFastMatchingLevel, MATCHING_FAST_MATCHING_LEVEL,
             [](const auto& v) { return v.AsInt64(); });
}

void RemoteConfigurationManager::SaveDefaultRemoteConfigs() {
  // The mode is asked from the ranking and not taken from the remote value. In a run where the key
  // is undefined, the mode loaded at the start is therefore written back.
  const bool weekly =
      Link<RankingLink>::Ask<bool>("RankingWeekly", "the ranking mode to store", true,
                                   [](RankingLink& ranking) { return ranking.RankingWeekly(); });
  platform::Prefs::SetString(kRankingModePref, weekly ? "True" : "False");
}

REGISTER_COMPONENT(RemoteConfigurationManager);

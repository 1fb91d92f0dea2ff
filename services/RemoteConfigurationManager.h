// Remote settings, held in static fields that many screens read. Once the app-events service is
// ready, the launch pass fetches and activates the configuration and copies every key once into
// its static field (its own or another component's); later fetches change none of them until the
// next run. The popups' openers reach the popups through the dialogs' link.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/SingletonBase.h"
#include "core/UserPrefs.h"
#include "core/links/PopupButton.h"
#include "platform/engine/Object.h"
#include "platform/engine/Routine.h"
#include "platform/engine/StaticReset.h"

namespace platform {
class RemoteConfig;
struct RemoteConfigResult;
class SceneObject;
}  // namespace platform

// What every remote-configured popup carries: whether it may be offered, its picture and its
// two buttons per language.
struct BaseConfig {
  bool enabled = false;
  std::string url_en;
  std::string url_ar;
  std::string btn1_text_en;
  std::string btn1_text_ar;
  std::string btn2_text_en;
  std::string btn2_text_ar;
  float btn1_size = 0;
  float btn2_size = 0;
  int btn1_pos_x = 0;
  int btn1_pos_y = 0;
  int btn2_pos_x = 0;
  int btn2_pos_y = 0;

  // The picture address of the current language.
  std::string Url() const;
  // Button 1 or 2 in the current language, its text fixed for right-to-left display in Arabic.
  PopupButton Button1() const;
  PopupButton Button2() const;
};

// The privacy-consent popup of the remote key "gdpr_popup".
struct GDPRConfig : BaseConfig {
  // A new version asks every player again.
  int version = 0;
  std::string helpshift_section;

  // Whether the consent popup is due: enabled (or developer mode) and version not yet accepted.
  bool CanShowDialog() const;
  // Opens the consent popup when it is due.
  void CheckIfCanShowDialog() const;
  // Adds the consent popup "MenusPrefab/GDPRPopup" under the dialogs' UI root, on the picture and
  // buttons of the current language.
  void DisplayDialog() const;
};

// The tracking opt-in popup of the remote key "optin_popup": when it may be offered (days since
// sign-up, games begun, rewarded videos watched, days since a denial), for which moment ("start"
// or "ads"), and which of its buttons show.
struct OptinConfig : BaseConfig {
  int trigger_days = 0;
  int trigger_games = 0;
  int trigger_videos = 0;
  std::string display;
  int deny_days = 0;
  bool btn1_enabled = false;
  bool btn2_enabled = false;

  // Configured popups
  // Opens the opt-in popup and gives true when the platform has not asked the tracking question
  // yet, the member qualifies (CanTrigger), `display` is this record's moment, the record is
  // enabled (or developer mode is on), the player never accepted it and a denial is older than
  // deny_days.
  bool CheckIfCanShowDialog(std::string_view display) const;
  // Games begun, days since sign-up (now without a member record, whose games count 0) and
  // rewarded videos watched reach their triggers.
  bool CanTrigger() const;
  // Adds the popup "MenusPrefab/OptinPopup" under the dialogs' UI root, on the picture and
  // buttons of the current language, each button shown only when enabled here, for this moment.
  void DisplayDialog() const;
  // "OPTIN_DENIED" of the current UTC time: the decimal 64-bit date form (bit 62 marks UTC, the low
  // 62 bits count 100 ns since 0001-01-01).
  static std::string DeniedNowText();
  // Fractional days since the stored denial; the largest double without one (a stored text that
  // does not read is logged and counts as none).
  static double DaysSinceDenial();
};

// The how-to-play and game-features popups.
struct HowToPlayConfig : BaseConfig {
  // Per button, 0 the normal look and 1 the alternative one.
  int btn1_type = 0;
  int btn2_type = 0;
  // The how-to-play video per language, opened in the platform's browser.
  std::string video_url_en;
  std::string video_url_ar;

  // Adds the popup "MenusPrefab/HowToPlayPopup" under the dialogs' UI root, on the picture and
  // buttons of the current language with the configured button looks; gives its scene object
  // (whose HowToPlayPopup takes the caller's actions), or null when it could not be added.
  platform::SceneObject* DisplayDialog() const;

  // Configured popups
  virtual ~HowToPlayConfig() = default;
  HowToPlayConfig() = default;
  HowToPlayConfig(const HowToPlayConfig&) = default;
  HowToPlayConfig& operator=(const HowToPlayConfig&) = default;
  // The record the popup shows: the how-to-play one here; null while it is absent.
  virtual const HowToPlayConfig* GetConfig() const;
};

// The loading-screen tips of the remote key "loading_tips", one tip an entry.
struct TipsConfig {
  std::vector<std::string> EN;
  std::vector<std::string> AR;
};

// The friendly room's switch of the remote key for custom rooms: whether the room may be opened,
// and the notice shown instead while it may not.
struct CustomRoomConfig {
  bool Enabled = false;
  std::string Title_EN;
  std::string Title_AR;
  std::string Desc_EN;
  std::string Desc_AR;
};

// The remote key "ab_test_1": rooms whose entry fee is not shown (the fee is still charged).
struct RestrictionConfig {
  bool Enabled = false;
  // Room setting ids, or "ALL".
  std::string RestrictedRooms;
};

// The remote key "game_features_popup": the one-time game-features popup after the first game.
struct GameFeaturesConfig : HowToPlayConfig {
  // Configured popups
  // The game-features record; null while it is absent.
  const HowToPlayConfig* GetConfig() const override;
};

// The remote key "chest_chance": the percentage chances of the chest offer, the normal one before
// and after a game and the booster one after a game played with a booster.
struct ChestChanceConfig {
  int NormalChance = 0;
  int BoosterChance = 0;
};

// The remote key "show_ads": who may see an interstitial after a game: the percentage chance, the
// most a member may have paid, whether VIP members may, and the days an install must be older than.
struct ShowAdsConfig {
  int Chance = 0;
  int TotalPaid = 0;
  bool ShowForVips = false;
  int DaysSinceInstall = 0;
};

// The remote keys "promo_pulse" and "free_coins_pulse": a button's pulse.
struct PulseConfig {
  float PulseStrength = 1.16f;
  float PulseDuration = 0.3f;
  float PulseInterval = 2;
};

// Maintenance
// The remote key "maintenance_mode": whether the game servers are under maintenance, and the
// dialog's text per language.
struct MaintenceMode {
  bool ACTIVATE = false;
  std::string EN;
  std::string AR;
};

class RemoteConfigurationManager : public SingletonBase<RemoteConfigurationManager> {
 public:
  // True once a remote configuration has been fetched and applied.
  static inline bool isInitialized = false;
  FRESH_PER_TEST_ELSEWHERE(isInitialized);
  // The remote key of HOW_TO_PLAY_CONFIG.
  static constexpr std::string_view HOW_TO_PLAY_KEY = "how_to_play";

  // Absent until a configuration provides the record.
  static inline std::optional<GDPRConfig> GDPR_POPUP_CONFIG;
  FRESH_PER_TEST_ELSEWHERE(GDPR_POPUP_CONFIG);
  static inline std::optional<OptinConfig> OPTIN_POPUP_CONFIG;
  FRESH_PER_TEST_ELSEWHERE(OPTIN_POPUP_CONFIG);
  static inline std::optional<TipsConfig> LOADING_TIPS;
  FRESH_PER_TEST_ELSEWHERE(LOADING_TIPS);
  // Absent until a configuration provides it; without it the friendly room stays closed.
  static inline std::optional<CustomRoomConfig> CUSTOM_ROOM_CONFIG;
  FRESH_PER_TEST_ELSEWHERE(CUSTOM_ROOM_CONFIG);
  // Seconds of lobby silence above which the player is told of a weak connection; absent until a
  // configuration provides it, and without it no silence counts as weak (a default of 0 called
  // every healthy connection weak).
  static inline std::optional<double> WEAK_CONNECTION_TRESHOLD;
  FRESH_PER_TEST_ELSEWHERE(WEAK_CONNECTION_TRESHOLD);
  // "matching_fast_matching_level": members up to this level ask the server for fast matching; 0
  // until a configuration provides it.
  static inline std::int64_t MATCHING_FAST_MATCHING_LEVEL = 0;
  FRESH_PER_TEST_ELSEWHERE(MATCHING_FAST_MATCHING_LEVEL);
  // Absent until a configuration provides it; without it every fee is shown.
  static inline std::optional<RestrictionConfig> ROOM_RESTRICTIONS;
  FRESH_PER_TEST_ELSEWHERE(ROOM_RESTRICTIONS);
  // The how-to-play setting; absent until a configuration provides it.
  static inline std::optional<HowToPlayConfig> HOW_TO_PLAY_CONFIG;
  FRESH_PER_TEST_ELSEWHERE(HOW_TO_PLAY_CONFIG);
  // "min_events_level": the level from which the arena and the league open; 0 until a
  // configuration provides it.
  static inline int MIN_LEVEL_EVENTS = 0;
  FRESH_PER_TEST_ELSEWHERE(MIN_LEVEL_EVENTS);
  // "rv_reimburse" and "rv_double_reward": the percent chance (0 to 100) that a loser is offered a
  // video for the refund of the game and a winner one for a second reward; 0 until a configuration
  // provides them.
  static inline int RV_REIMBURSE_CHANCE = 0;
  FRESH_PER_TEST_ELSEWHERE(RV_REIMBURSE_CHANCE);
  static inline int RV_DOUBLE_REWARD_CHANCE = 0;
  FRESH_PER_TEST_ELSEWHERE(RV_DOUBLE_REWARD_CHANCE);
  // "show_ads"; absent until a configuration provides it.
  static inline std::optional<ShowAdsConfig> SHOW_ADS_CONFIG;
  FRESH_PER_TEST_ELSEWHERE(SHOW_ADS_CONFIG);
  // Absent until a configuration provides it; without it the game-features popup is not shown.
  static inline std::optional<GameFeaturesConfig> GAME_FEATURES_CONFIG;
  FRESH_PER_TEST_ELSEWHERE(GAME_FEATURES_CONFIG);
  // Absent until a configuration provides it; without it no chest is offered.
  static inline std::optional<ChestChanceConfig> CHEST_CHANCE;
  FRESH_PER_TEST_ELSEWHERE(CHEST_CHANCE);
  // "hide_matching_players": the waiting room keeps the other players anonymous until the game
  // starts; false until a configuration sets it.
  static inline bool HIDE_PLAYERS_MATCHING = false;
  FRESH_PER_TEST_ELSEWHERE(HIDE_PLAYERS_MATCHING);
  // Absent until a configuration provides it; without it the promotion button does not pulse.
  static inline std::optional<PulseConfig> PROMO_PULSE_CONFIG;
  FRESH_PER_TEST_ELSEWHERE(PROMO_PULSE_CONFIG);
  // "free_coins_pulse": the free-coins button's pulse; absent until a configuration provides it.
  static inline std::optional<PulseConfig> FREE_COINS_PULSE_CONFIG;
  FRESH_PER_TEST_ELSEWHERE(FREE_COINS_PULSE_CONFIG);
  // "videos_amount": the videos that unlock the free-gifts chest; 0 until a configuration
  // provides it.
  static inline int VIDEOS_AMOUNT = 0;
  FRESH_PER_TEST_ELSEWHERE(VIDEOS_AMOUNT);
  // "promo_close_time": the seconds counted down on the promotion popup's close button.
  static inline int PROMO_CLOSE_TIME = 0;
  FRESH_PER_TEST_ELSEWHERE(PROMO_CLOSE_TIME);
  // "show_rating" and "chat_enabled": the rate-app question and the chats; on until a
  // configuration reads otherwise.
  static inline bool SHOW_RATING = true;
  FRESH_PER_TEST_ELSEWHERE(SHOW_RATING);
  static inline bool CHAT_ENABLED = true;
  FRESH_PER_TEST_ELSEWHERE(CHAT_ENABLED);

  // The service's keys, in the order the launch pass applies them.
  static constexpr std::string_view weakConnectionKey = "weak_connection";
  static constexpr std::string_view howToPlayKey = HOW_TO_PLAY_KEY;
  static constexpr std::string_view gameFeaturesPopupKey = "game_features_popup";
  static constexpr std::string_view optinKey = "optin_popup";
  static constexpr std::string_view gdprKey = "gdpr_popup";
  static constexpr std::string_view promoPulseKey = "promo_pulse";
  static constexpr std::string_view freeCoinsPulseKey = "free_coins_pulse";
  static constexpr std::string_view tipsKey = "loading_tips";
  static constexpr std::string_view showAdsKey = "show_ads";
  static constexpr std::string_view chestChanceKey = "chest_chance";
  static constexpr std::string_view customRoomEnabledtKey = "custom_room_enabled";
  static constexpr std::string_view gamblingRestrictiontKey = "ab_test_1";
  static constexpr std::string_view remoteConfigShopListABTest = "shop_ab_test";
  static constexpr std::string_view remoteConfigTieredRankingKey = "tiered_ranking_weekly";
  static constexpr std::string_view remoteConfigOverrideServerKey = "server_override";
  static constexpr std::string_view remoteConfigVoiceChatKey = "voice_chat_config";
  static constexpr std::string_view promoCloseTimeKey = "promo_close_time";
  static constexpr std::string_view hideMatchingPlayersKey = "hide_matching_players";
  static constexpr std::string_view showRatingKey = "show_rating";
  static constexpr std::string_view chatEnabledKey = "chat_enabled";
  static constexpr std::string_view rvReimburselKey = "rv_reimburse";
  static constexpr std::string_view rvDoubleRewardlKey = "rv_double_reward";
  static constexpr std::string_view videosAmountKey = "videos_amount";
  static constexpr std::string_view minEventsLevelKey = "min_events_level";
  static constexpr std::string_view remoteConfigRankingEndTime = "ranking_end_time";
  static constexpr std::string_view matchingFastMatchingLevel = "matching_fast_matching_level";
  static constexpr std::string_view remoteConfigMaintenanceModeKey = "maintenance_mode";

  // The stored ranking mode back into the ranking (the preference "tiered_ranking_weekly",
  // "false" when absent); the service gets no in-app defaults.
  void LoadDefaultRemoteConfigs();
  // The launch pass: one fetch, activation and application of every key, then isInitialized;
  // a second later the rankings are refreshed and the mode stored.
  void FetchUpdatedRemoteConfigs();
  // Stores the ranking mode as "True" (weekly) or "False".
  void SaveDefaultRemoteConfigs();

  // The remote key of the friendly room's microphone offer.
  static constexpr std::string_view VOICE_CHAT_CONFIG_KEY = "voice_chat_config";
  // Applies that key's JSON object to VoiceChatConfig: "COST" (a whole number of crystals, 0 or
  // more, also as text) to MIC_CRYSTAL_COST, "EN" and "AR" (text) to MIC_TEXT_EN and MIC_TEXT_AR.
  // A missing field keeps its value; a malformed value or field is logged and keeps it too.
  static void ApplyVoiceChatConfig(std::string_view value);

  // The how-to-play video of a language (the Arabic one for AR, the English one otherwise); none
  // while the setting is absent or holds no address for that language.
  static std::optional<std::string> HowToPlayVideoUrl(UserPrefs::LangTypeEnum language);

  // Maintenance
  static constexpr std::string_view MAINTENANCE_KEY = "maintenance_mode";
  // Fetches (10 s cache age), then fetches and activates; once something new was activated, reads
  // "maintenance_mode" on the main thread and, when it is on and no dialog is due or silenced,
  // opens the maintenance dialog 2 s later in real time. Returns at once. A missing or empty value
  // reads as maintenance off; one that is no object with ACTIVATE, EN and AR of their types is
  // logged and changes nothing.
  void CheckMaintenceMode();
  // AR of the last record for an Arabic player, EN otherwise.
  std::string GetMaintenanceLanguage() const;
  // Opens the dialog ("INFO", the text, RETRY and CONTACT, no close button).
  void CreateMaintenanceDialog();
  // RETRY: closes the dialog; opens a new one at once while the last check read maintenance on,
  // otherwise lets a later check schedule one again.
  void OnRetyMaintenance();
  // CONTACT: opens the help-desk conversation; no maintenance dialog opens again in this run.
  void OpenHelpDesk();

  // The record of the last check that read one.
  std::optional<MaintenceMode> maintenance;
  bool isMaintainenceMode = false;
  // False while a dialog is scheduled or shown, and for good after CONTACT.
  bool canShowMaintenance = true;
  platform::Ref<platform::SceneObject> maintenanceDialog;

 protected:
  void Start() override;

 private:
  // Waits for the app-events service, then runs the launch pass on the main thread.
  platform::Routine Launch();
  void OnServiceReady();
  // The completions of the launch pass's fetch and activation, on the main thread.
  void OnFetched(const platform::RemoteConfigResult& result);
  void OnActivated(const platform::RemoteConfigResult& result);
  // Every key in the service's order, read from `config`.
  void ApplyAll(platform::RemoteConfig& config);
  void ScheduleMaintenanceCheck();
};

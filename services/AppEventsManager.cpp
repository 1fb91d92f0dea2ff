/*
 * Sends named analytics events to the AppEvents service and member details to the crash reports.
 * Start runs the dependency check, whose callback sets the log level and then a shared initialized
 * flag; the event methods test that flag before using the service, and an event sent too early is
 * dropped, not queued. The earn, sink and room methods go through small helpers that find the live
 * manager and build the parameters. SetCrashReportCustomData instead waits for the flag.
 */
#include "services/AppEventsManager.h"

#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <utility>
#include <vector>

#include "core/Extensions.h"
#include "core/GameManager.h"
#include "core/UserPrefs.h"
#include "platform/engine/Registry.h"
#include "platform/text/Localization.h"
#include "platform/vendor/AppEvents.h"
#include "platform/vendor/CrashReports.h"
#include "platform/vendor/Vendor.h"
#include "services/GAManager.h"

void AppEventsManager::Start() {
  // A duplicate manager stops here, so it does not start the dependency check again.
  if (IsDuplicate()) return;
  GameManager::addDataToString("[AppEventsManager] initializing", true);
  // The callback holds the shared state and not the manager, so it can still write its result if
  // the manager is destroyed before the check ends.
  platform::Vendor<platform::AppEvents>::Get()->CheckAndFixDependencies(
      [state = state_](platform::DependencyStatus status) {
        const std::string name(platform::Name(status));
        GameManager::addDataToString("[AppEventsManager] initialized: " + name, true);
        // Stored before the test, so a failed check leaves its status readable while initialized
        // stays unset.
        state->dependencyStatus.store(static_cast<int>(status), std::memory_order_release);
        if (status != platform::DependencyStatus::Available) {
          GameManager::addDataToString("[AppEventsManager] Could not resolve all dependencies: " + name,
                                       true);
          return;
        }
        auto service = platform::Vendor<platform::AppEvents>::Get();
        GameManager::addDataToString("[AppEventsManager] initialized success", true);
        // Configured before anyone who sees the flag may use it.
        service->SetLogLevel(platform::AppEventsLogLevel::Debug);
        // The release store pairs with the acquire load in SetCrashReportCustomData: whoever reads
        // true there also sees the work done before it.
        state->initialized.store(true, std::memory_order_release);
      });
}

void AppEventsManager::SendLogin(std::string_view accountTypeName, std::string_view memberId) {
  if (!initialized()) return;
  auto service = platform::Vendor<platform::AppEvents>::Get();
  // The id is set first so that the login event is logged under this member.
  service->SetUserId(std::string(memberId));
  service->LogEvent("login", {{"sign_up_method", std::string(accountTypeName)}});
}

void AppEventsManager::SendSignUp(std::string_view accountTypeName, std::string_view memberId) {
  AppEventsManager* self = Instance();
  if (!self || !self->initialized()) return;
  auto service = platform::Vendor<platform::AppEvents>::Get();
  service->SetUserId(std::string(memberId));
  service->LogEvent("sign_up", {{"sign_up_method", std::string(accountTypeName)}});
}

// The names are stored even when the service is not ready, so GetScreenAndClass can report them,
// though the views missed then are not sent once it is.
void AppEventsManager::SetScreenAndClass(std::string_view screenName, std::string_view screenClass) {
  AppEventsManager* self = Instance();
  if (!self) return;
  self->screenName_ = screenName;
  self->screenClass_ = screenClass;
  self->SendScreenViews();
}

void AppEventsManager::SetScreen(std::string_view screenName) {
  AppEventsManager* self = Instance();
  if (!self) return;
  self->screenName_ = screenName;
  self->SendScreenViews();
}

void AppEventsManager::SetClass(std::string_view screenClass) {
  AppEventsManager* self = Instance();
  if (!self) return;
  self->screenClass_ = screenClass;
  self->SendScreenViews();
}

// Screen and class go out as two events, one parameter each. A change to either sends both, so
// SetScreen repeats the class already stored.
void AppEventsManager::SendScreenViews() const {
  if (!initialized()) return;
  auto service = platform::Vendor<platform::AppEvents>::Get();
  service->LogEvent("screen_view", {{"screen_name", screenName_}});
  service->LogEvent("screen_view", {{"screen_class", screenClass_}});
}

platform::Routine AppEventsManager::SetCrashReportCustomData() {
  // The state outlives the manager, so the wait never reads a destroyed one.
  const std::shared_ptr<State> state = state_;
  // Named before the wait: GCC 12 destroys a capturing lambda written in a co_await twice.
  auto initialized = [state] { return state->initialized.load(std::memory_order_acquire); };
  co_await platform::Until{initialized};
  // Read after the wait, so the report takes the member as known at that moment. The values are
  // written once; a later change to the member needs another run.
  const MemberBO& member = UserPrefs::MemberInfo;
  const std::string id = std::to_string(UserPrefs::MemberId());
  const auto flag = [](bool value) { return std::string(value ? "True" : "False"); };
  auto crash = platform::Vendor<platform::CrashReports>::Get();
  crash->SetCustomKey("MemberId", id);
  crash->SetCustomKey("ScreenName", member.ScreenName);
  crash->SetCustomKey("IsVip", flag(member.isPremium));
  crash->SetCustomKey("IsGuest", flag(member.isGuest));
  crash->SetCustomKey("Level", std::to_string(member.Level));
  crash->SetCustomKey("Location", member.Location);
  crash->SetCustomKey("SubscriptionActive", flag(member.PremiumSubscriptionActive));
  crash->SetCustomKey("RankingTier", std::to_string(member.Tier));
  crash->SetUserId(id);
}

namespace {

// The live manager's service once it is ready; null otherwise, and the event is dropped.
std::shared_ptr<platform::AppEvents> ReadyService() {
  AppEventsManager* self = AppEventsManager::Instance();
  if (!self || !self->initialized()) return nullptr;
  return platform::Vendor<platform::AppEvents>::Get();
}

// The earn and sink events' parameters: the quantity always, the rest only when given.
std::vector<platform::AppEventParameter> CommonParameters(std::int64_t quantity,
                                                          AppEventsManager::EventSource source,
                                                          std::string_view roomType, std::string_view item) {
  // With quantity 50, no source, room PLAY_GAME and no item, the result is quantity and room_type
  // only. The room type is passed as given, unlike in SendRoomEvent, which converts it.
  std::vector<platform::AppEventParameter> parameters{{"quantity", quantity}};
  if (source != AppEventsManager::EventSource::none)
    parameters.push_back({"source", EnumExtensions::GetName(source)});
  if (!roomType.empty()) parameters.push_back({"room_type", std::string(roomType)});
  if (!item.empty()) parameters.push_back({"item_name", std::string(item)});
  return parameters;
}

void SendCommonEvent(std::string name, std::int64_t quantity, AppEventsManager::EventSource source,
                     std::string_view roomType, std::string_view item) {
  if (const auto service = ReadyService())
    service->LogEvent(std::move(name), CommonParameters(quantity, source, roomType, item));
}

// The name is converted only when a service is ready, which spares a language switch for an event
// that would be dropped.
void SendRoomEvent(std::string name, std::string_view roomType) {
  if (const auto service = ReadyService())
    service->LogEvent(std::move(name),
                      {{"room_type", AppEventsManager::ConvertRoomTypeToRoomName(roomType)}});
}

std::string TrueFalse(bool value) {
  return value ? "True" : "False";
}

// What the summary says of the game just over, in the order support reads it.
nlohmann::ordered_json GameOverSummary() {
  const GameSettingsBO& settings = UserPrefs::GameSettings;
  const GameOverSheetBO& sheet = UserPrefs::LiveGameOrEmpty().GameOverSheet;
  // Rewards A of 5 and B of 1 become "A:5 ; B:1"; an absent or empty list leaves the string empty.
  std::string rewards;
  if (sheet.itemRewards) {
    for (const RewardBO& reward : *sheet.itemRewards) {
      if (!rewards.empty()) rewards += " ; ";
      rewards += reward.Name + ":" + std::to_string(reward.Quantity);
    }
  }
  // Each value is text, numbers and flags included, and ordered_json keeps the keys in the order
  // written here where plain json would sort them.
  return {{"account_type", EnumExtensions::GetName(UserPrefs::MemberInfo.accountType)},
          {"winner", TrueFalse(sheet.isWIN)},
          {"game_mode", EnumExtensions::GetName(settings.gameMode)},
          {"game_type", EnumExtensions::GetName(settings.gameType)},
          {"win_score", std::to_string(settings.WinScore)},
          {"theme_id", std::to_string(settings.ThemeID)},
          {"total_coins", std::to_string(sheet.totalCoins)},
          {"total_xp", std::to_string(sheet.TotalXP)},
          {"total_crystals", std::to_string(sheet.TotalCr)},
          {"item_reward", rewards}};
}

}  // namespace

void AppEventsManager::SendUpgradeAccount(std::string_view accountTypeName) {
  if (const auto service = ReadyService())
    service->LogEvent("account_upgrade", {{"sign_up_method", std::string(accountTypeName)}});
}

void AppEventsManager::SendGameMatch(std::string_view roomType) {
  SendRoomEvent("game_matching", roomType);
}

void AppEventsManager::SendStartGame(std::string_view roomType) {
  SendRoomEvent("game_start", roomType);
}

void AppEventsManager::SendGameQuit(std::string_view roomType) {
  SendRoomEvent("game_quit", roomType);
}

void AppEventsManager::SendGameOver(std::string_view roomType) {
  SendRoomEvent("game_over", roomType);
}

// Sends the event for the current settings' room, then passes the summary to
// GameManager::addDataToString. The summary is written even when the event was dropped, since only
// the event needs the service.
void AppEventsManager::SendGameOver() {
  SendGameOver(UserPrefs::GameSettings.GetGameTypeWithRoom());
  // Names and rewards come from the server: broken UTF-8 is replaced rather than refused.
  GameManager::addDataToString(
      "custom_game_over: " +
          GameOverSummary().dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace),
      false);
}

void AppEventsManager::SendLevelUp(int level) {
  if (const auto service = ReadyService())
    service->LogEvent("level_up", {{"level", static_cast<std::int64_t>(level)}});
}

// The coin and crystal methods differ only in the event name; a source of none or an empty string
// leaves its parameter out.
void AppEventsManager::SendCoinsEarn(std::int64_t quantity, EventSource source, std::string_view roomType,
                                     std::string_view item) {
  SendCommonEvent("coin_earn", quantity, source, roomType, item);
}

void AppEventsManager::SendCoinsSink(std::int64_t quantity, EventSource source, std::string_view roomType,
                                     std::string_view item) {
  SendCommonEvent("coin_sink", quantity, source, roomType, item);
}

void AppEventsManager::SendCrystalEarn(std::int64_t quantity, EventSource source, std::string_view roomType,
                                       std::string_view item) {
  SendCommonEvent("crystal_earn", quantity, source, roomType, item);
}

void AppEventsManager::SendCrystalSink(std::int64_t quantity, EventSource source, std::string_view roomType,
                                       std::string_view item) {
  SendCommonEvent("crystal_sink", quantity, source, roomType, item);
}

// The item comes first here but last in SendCommonEvent. Item and room type are both string views,
// so the compiler would not notice them swapped.
void AppEventsManager::SendItemEarn(std::string_view item, std::int64_t quantity, EventSource source,
                                    std::string_view roomType) {
  SendCommonEvent("item_earn", quantity, source, roomType, item);
}

void AppEventsManager::SendItemSink(std::string_view item, std::int64_t quantity, EventSource source,
                                    std::string_view roomType) {
  SendCommonEvent("item_sink", quantity, source, roomType, item);
}

// The empty item keeps item_name out of the event.
void AppEventsManager::SendXPEarn(std::int64_t quantity, EventSource source, std::string_view roomType) {
  SendCommonEvent("xp_earn", quantity, source, roomType, {});
}

std::string AppEventsManager::GetScreenAndClass() const {
  return "ScreenName: [" + screenName_ + "]   ScreenClass: [" + screenClass_ + "]";
}

// Called before the service is ready, this sends nothing, so the opening is logged only if the
// call comes after initialization.
void AppEventsManager::SendAppOpen() {
  if (!initialized()) return;
  platform::Vendor<platform::AppEvents>::Get()->LogEvent("app_open");
}

void AppEventsManager::LogEvent(std::string_view name) {
  if (!initialized()) return;
  platform::Vendor<platform::AppEvents>::Get()->LogEvent(std::string(name));
}

// The design event is raised whether or not a manager exists; the named one also needs a live,
// initialized manager.
void AppEventsManager::SendDesignAndNamedEvent(std::string_view name) {
  GAManager::DesignEvent(name);
  if (AppEventsManager* self = Instance()) self->LogEvent(name);
}

// Three room types have fixed names. Any other is looked up in English, so that its name in the
// events does not depend on the player's language. With French chosen, the language goes to
// English for the lookup and back to French after it.
std::string AppEventsManager::ConvertRoomTypeToRoomName(std::string_view roomType) {
  if (roomType == "FRIEND_GAME") return "FriendsRoom";
  if (roomType == "ROTATING_GAME") return std::string(roomType);
  if (roomType == "PLAY_GAME") return "Leauge_game";
  // Kept as a copy, since the next call changes the current language that has to be restored.
  const std::string previous = platform::Localization::CurrentLanguage();
  platform::Localization::SetLanguage("English");
  std::string name = platform::Localization::Get(roomType);
  if (previous.empty()) {
    // No language was chosen before: back to none.
    platform::Localization::Reset();
  } else {
    platform::Localization::SetLanguage(previous);
  }
  return name;
}

REGISTER_COMPONENT(AppEventsManager);

#include "services/AppEventsManager.h"

#include <memory>
#include <utility>

#include "core/GameManager.h"
#include "core/UserPrefs.h"
#include "platform/engine/Registry.h"
#include "platform/text/Localization.h"
#include "platform/vendor/AppEvents.h"
#include "platform/vendor/CrashReports.h"
#include "platform/vendor/Vendor.h"
#include "services/GAManager.h"

void AppEventsManager::Start() {
  if (IsDuplicate()) return;
  GameManager::addDataToString("[AppEventsManager] initializing", true);
  platform::Vendor<platform::AppEvents>::Get()->CheckAndFixDependencies(
      [state = state_](platform::DependencyStatus status) {
        const std::string name(platform::Name(status));
        GameManager::addDataToString("[AppEventsManager] initialized: " + name, true);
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
        state->initialized.store(true, std::memory_order_release);
      });
}

void AppEventsManager::SendLogin(std::string_view accountTypeName, std::string_view memberId) {
  if (!initialized()) return;
  auto service = platform::Vendor<platform::AppEvents>::Get();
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

void AppEventsManager::SetScreenAndClass(std::string_view screenName, std::string_view screenClass) {
  AppEventsManager* self = Instance();
  if (!self) return;
  self->screenName_ = screenName;
  self->screenClass_ = screenClass;
  if (!self->initialized()) return;
  auto service = platform::Vendor<platform::AppEvents>::Get();
  service->LogEvent("screen_view", {{"screen_name", self->screenName_}});
  service->LogEvent("screen_view", {{"screen_class", self->screenClass_}});
}

platform::Routine AppEventsManager::SetCrashReportCustomData() {
  // The state outlives the manager, so the wait never reads a destroyed one.
  const std::shared_ptr<State> state = state_;
  // Named before the wait: GCC 12 destroys a capturing lambda written in a co_await twice.
  auto initialized = [state] { return state->initialized.load(std::memory_order_acquire); };
  co_await platform::Until{initialized};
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

void SendAmountEvent(std::string name, std::int64_t amount, AppEventsManager::EventSource source,
                     std::string_view roomType, std::string_view item) {
  const auto service = ReadyService();
  if (!service) return;
  service->LogEvent(std::move(name), {{"amount", amount},
                                      {"source", static_cast<std::int64_t>(source)},
                                      {"room_type", std::string(roomType)},
                                      {"item", std::string(item)}});
}

}  // namespace

void AppEventsManager::SendGameMatch(std::string_view roomType) {
  if (const auto service = ReadyService())
    service->LogEvent("game_matching", {{"room_type", std::string(roomType)}});
}

void AppEventsManager::SendStartGame(std::string_view roomType) {
  if (const auto service = ReadyService())
    service->LogEvent("game_start", {{"room_type", std::string(roomType)}});
}

void AppEventsManager::SendGameOver() {
  if (const auto service = ReadyService())
    service->LogEvent("game_over",
                      {{"room_type", ConvertRoomTypeToRoomName(UserPrefs::GameSettings.gameTypeName)}});
}

void AppEventsManager::SendGameQuit(std::string_view roomType) {
  if (const auto service = ReadyService())
    service->LogEvent("game_quit", {{"room_type", ConvertRoomTypeToRoomName(roomType)}});
}

void AppEventsManager::SendLevelUp(int level) {
  if (const auto service = ReadyService())
    service->LogEvent("level_up", {{"level", static_cast<std::int64_t>(level)}});
}

void AppEventsManager::SendCoinsSink(std::int64_t amount, EventSource source, std::string_view roomType,
                                     std::string_view item) {
  SendAmountEvent("coins_sink", amount, source, roomType, item);
}

void AppEventsManager::SendCrystalSink(std::int64_t amount, EventSource source, std::string_view roomType,
                                       std::string_view item) {
  SendAmountEvent("crystal_sink", amount, source, roomType, item);
}

void AppEventsManager::SendCrystalEarn(std::int64_t amount, EventSource source, std::string_view roomType,
                                       std::string_view item) {
  SendAmountEvent("crystal_earn", amount, source, roomType, item);
}

void AppEventsManager::SendItemEarn(std::string_view item, std::int64_t quantity, EventSource source,
                                    std::string_view roomType) {
  const auto service = ReadyService();
  if (!service) return;
  service->LogEvent("item_earn", {{"item", std::string(item)},
                                  {"quantity", quantity},
                                  {"source", static_cast<std::int64_t>(source)},
                                  {"room_type", std::string(roomType)}});
}

std::string AppEventsManager::GetScreenAndClass() const {
  return "ScreenName: [" + screenName_ + "]   ScreenClass: [" + screenClass_ + "]";
}

void AppEventsManager::SendAppOpen() {
  if (!initialized()) return;
  platform::Vendor<platform::AppEvents>::Get()->LogEvent("app_open");
}

void AppEventsManager::LogEvent(std::string_view name) {
  if (!initialized()) return;
  platform::Vendor<platform::AppEvents>::Get()->LogEvent(std::string(name));
}

void AppEventsManager::SendDesignAndNamedEvent(std::string_view name) {
  GAManager::DesignEvent(name);
  if (AppEventsManager* self = Instance()) self->LogEvent(name);
}

std::string AppEventsManager::ConvertRoomTypeToRoomName(std::string_view roomType) {
  if (roomType == "FRIEND_GAME") return "FriendsRoom";
  if (roomType == "ROTATING_GAME") return std::string(roomType);
  if (roomType == "PLAY_GAME") return "Leauge_game";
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

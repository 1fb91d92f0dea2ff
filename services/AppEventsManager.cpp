#include "services/AppEventsManager.h"

#include <utility>

#include "core/GameManager.h"
#include "platform/engine/Registry.h"
#include "platform/text/Localization.h"
#include "platform/vendor/AppEvents.h"
#include "platform/vendor/Vendor.h"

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

void AppEventsManager::SendAppOpen() {
  if (!initialized()) return;
  platform::Vendor<platform::AppEvents>::Get()->LogEvent("app_open");
}

void AppEventsManager::LogEvent(std::string_view name) {
  if (!initialized()) return;
  platform::Vendor<platform::AppEvents>::Get()->LogEvent(std::string(name));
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

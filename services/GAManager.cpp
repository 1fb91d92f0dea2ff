#include "services/GAManager.h"

#include <string>

#include "core/GameManager.h"
#include "platform/engine/Console.h"
#include "platform/engine/Registry.h"
#include "platform/settings/Settings.h"
#include "platform/vendor/Attribution.h"
#include "platform/vendor/Vendor.h"

namespace {

void SendDesignEvent(std::string_view name, bool toConsole) {
  platform::Vendor<platform::Analytics>::Get()->AddDesignEvent(std::string(name));
  GameManager::addDataToString("Analytics log (Design Event): " + std::string(name), toConsole);
}

void SendErrorEvent(platform::ErrorSeverity severity, std::string_view message, bool toConsole) {
  SendDesignEvent(message, toConsole);
  GameManager::addDataToString("Analytics log (Error EVENT): " + std::string(message) +
                                   " Severity: " + std::string(platform::Name(severity)),
                               false);
  platform::Vendor<platform::Analytics>::Get()->AddErrorEvent(severity, std::string(message));
}

// The setting that holds each attribution event's token.
std::string_view TokenSetting(GAManager::AttributionEventsDescription description) {
  switch (description) {
    case GAManager::AttributionEventsDescription::ATTRIBUTION_EVENT_GAME_START:
      return "AttributionGameStartToken";
    case GAManager::AttributionEventsDescription::REFERRAL_ACCEPTED:
      return "AttributionReferralAcceptedToken";
  }
  return {};
}

}  // namespace

void GAManager::DesignEvent(std::string_view name) {
  SendDesignEvent(name, true);
}

void GAManager::ErrorEvent(platform::ErrorSeverity severity, std::string_view message) {
  SendErrorEvent(severity, message, true);
}

void GAManager::ErrorEventOffConsole(platform::ErrorSeverity severity, std::string_view message) {
  SendErrorEvent(severity, message, false);
}

void GAManager::ResourceEvent(platform::ResourceFlowType flow, std::string_view currency, std::int64_t amount,
                              std::string_view itemType, std::string_view itemId) {
  GameManager::addDataToString("Analytics log (Resource Event): " + std::string(platform::Name(flow)) + ", " +
                                   std::string(currency) + ", " + std::string(itemType) + ", " +
                                   std::to_string(amount) + ", " + std::string(itemId),
                               true);
  platform::Vendor<platform::Analytics>::Get()->AddResourceEvent(
      flow, std::string(currency), static_cast<float>(amount), std::string(itemType), std::string(itemId));
}

std::string GAManager::Name(AttributionEventsDescription description) {
  switch (description) {
    case AttributionEventsDescription::ATTRIBUTION_EVENT_GAME_START:
      return "ATTRIBUTION_EVENT_GAME_START";
    case AttributionEventsDescription::REFERRAL_ACCEPTED:
      return "REFERRAL_ACCEPTED";
  }
  return std::to_string(static_cast<std::int32_t>(description));
}

void GAManager::AttributionEvent(AttributionEventsDescription description) {
  const std::string_view setting = TokenSetting(description);
  const std::string token = setting.empty() ? std::string() : platform::Settings::Text(setting);
  if (token.empty()) {
    platform::Console::Warning("[GAManager] no token for the attribution event " + Name(description) +
                               (setting.empty() ? std::string() : " (setting " + std::string(setting) + ")") +
                               "; not tracked");
    return;
  }
  platform::Vendor<platform::Attribution>::Get()->TrackEvent(
      platform::AttributionEvent{token, std::nullopt, {}});
}

void GAManager::SetVIP(bool isVIP) {
  platform::Vendor<platform::Analytics>::Get()->SetCustomDimension02(isVIP ? "True" : "False");
}

REGISTER_COMPONENT(GAManager);

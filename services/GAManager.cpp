#include "services/GAManager.h"

#include <cctype>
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

constexpr std::string_view kAttributionNames[] = {
    "ATTRIBUTION_EVENT_OPPEN_APP",
    "ATTRIBUTION_EVENT_GAME_START",
    "ATTRIBUTION_EVENT_GAME_END",
    "ATTRIBUTION_EVENT_PURCHASE",
    "ATTRIBUTION_EVENT_PAYING_USER",
    "ATTRIBUTION_EVENT_LEVEL_2",
    "ATTRIBUTION_EVENT_LEVEL_3",
    "ATTRIBUTION_EVENT_LEVEL_4",
    "ATTRIBUTION_EVENT_LEVEL_5",
    "ATTRIBUTION_EVENT_LEVEL_10",
    "ATTRIBUTION_EVENT_LEVEL_20",
    "ATTRIBUTION_EVENT_LEVEL_50",
    "ATTRIBUTION_EVENT_LEVEL_100",
    "AMMAN_APARTMENT",
    "ALEXANDRIA_BEACH",
    "VENICE_STUDIO",
    "CARIBBEAN_PIRATE",
    "CARIBBEAN_PIRATE_VIP",
    "DUBAI_HEIGHTS_I",
    "UGANDA_JUNGLE",
    "BEIJING_BATTLE",
    "BEIJING_BATTLE_VIP",
    "DUBAI_HEIGHTS_I_VIP",
    "REFERRAL_LINK",
    "REFERRAL_ACCEPTED",
    "ADS_FINISHED",
    "DUBAI_HEIGHTS_II",
    "DUBAI_HEIGHTS_II_VIP",
    "LEAGUE",
    "ROTATING1",
    "ROTATING2",
    "ROTATING3",
    "FRIENDS",
};

// The setting that holds each attribution event's token: "Attribution", the member's name in
// CamelCase without its "ATTRIBUTION_EVENT_" prefix, and "Token" ("AttributionGameStartToken").
std::string TokenSetting(GAManager::AttributionEventsDescription description) {
  const std::string full = GAManager::Name(description);
  std::string_view name = full;
  constexpr std::string_view kPrefix = "ATTRIBUTION_EVENT_";
  if (name.starts_with(kPrefix)) name.remove_prefix(kPrefix.size());
  std::string setting = "Attribution";
  bool wordStart = true;
  for (const char c : name) {
    if (c == '_') {
      wordStart = true;
      continue;
    }
    const auto u = static_cast<unsigned char>(c);
    setting += static_cast<char>(wordStart ? std::toupper(u) : std::tolower(u));
    wordStart = false;
  }
  return setting + "Token";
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
  const auto value = static_cast<std::size_t>(description);
  if (value < std::size(kAttributionNames)) return std::string(kAttributionNames[value]);
  return std::to_string(static_cast<std::int32_t>(description));
}

std::vector<GAManager::AttributionEventsDescription> GAManager::GetAllEvents() {
  using E = AttributionEventsDescription;
  return {E::AMMAN_APARTMENT,      E::ALEXANDRIA_BEACH,    E::VENICE_STUDIO,    E::CARIBBEAN_PIRATE,
          E::CARIBBEAN_PIRATE_VIP, E::DUBAI_HEIGHTS_I,     E::UGANDA_JUNGLE,    E::BEIJING_BATTLE,
          E::BEIJING_BATTLE_VIP,   E::DUBAI_HEIGHTS_I_VIP, E::DUBAI_HEIGHTS_II, E::DUBAI_HEIGHTS_II_VIP};
}

void GAManager::AttributionEvent(AttributionEventsDescription description) {
  const std::string setting = TokenSetting(description);
  const std::string token = platform::Settings::Text(setting);
  if (token.empty()) {
    platform::Console::Warning("[GAManager] no token for the attribution event " + Name(description) +
                               " (setting " + setting + "); not tracked");
    return;
  }
  platform::Vendor<platform::Attribution>::Get()->TrackEvent(
      platform::AttributionEvent{token, std::nullopt, {}});
}

void GAManager::SetVIP(bool isVIP) {
  platform::Vendor<platform::Analytics>::Get()->SetCustomDimension02(isVIP ? "True" : "False");
}

void GAManager::SetLanguage(UserPrefs::LangTypeEnum language) {
  std::string name;
  switch (language) {
    case UserPrefs::LangTypeEnum::EN:
      name = "EN";
      break;
    case UserPrefs::LangTypeEnum::AR:
      name = "AR";
      break;
    case UserPrefs::LangTypeEnum::None:
      name = "None";
      break;
  }
  // A value outside the enum (a damaged stored language) still reports something readable.
  if (name.empty()) name = std::to_string(static_cast<int>(language));
  platform::Vendor<platform::Analytics>::Get()->SetCustomDimension01(name);
}

REGISTER_COMPONENT(GAManager);

/*
 * Turns the game's reports into calls on the analytics and attribution services, with in-app log
 * lines beside many of them. Attribution events go through Track, which finds the token under a
 * setting name derived from the event's own name and drops the event when that setting is empty.
 * GetEventDescription walks the same derivation to get from a token back to a name. The methods
 * keep no state between calls; what they share is the name table, whose order must match the enum.
 */
#include "services/GAManager.h"

#include <array>
#include <cctype>
#include <charconv>
#include <cmath>
#include <limits>
#include <optional>
#include <string>

#include "core/GameManager.h"
#include "platform/engine/Console.h"
#include "platform/engine/Registry.h"
#include "platform/settings/Settings.h"
#include "platform/text/Format.h"
#include "platform/vendor/Attribution.h"
#include "platform/vendor/Vendor.h"

namespace {

void SendDesignEvent(std::string_view name, bool toConsole) {
  platform::Vendor<platform::Analytics>::Get()->AddDesignEvent(std::string(name));
  GameManager::addDataToString("Analytics log (Design Event): " + std::string(name), toConsole);
}

// One error leaves two service events and two log lines, because the message goes out as a design
// event first. The toConsole choice reaches only the design line; the error line always passes
// false, so the message is not copied to the console twice.
void SendErrorEvent(platform::ErrorSeverity severity, std::string_view message, bool toConsole) {
  SendDesignEvent(message, toConsole);
  GameManager::addDataToString("Analytics log (Error EVENT): " + std::string(message) +
                                   " Severity: " + std::string(platform::Name(severity)),
                               false);
  platform::Vendor<platform::Analytics>::Get()->AddErrorEvent(severity, std::string(message));
}

// Indexed by the enum's number, so the order must follow the enum without gaps: entry 23 is
// REFERRAL_LINK. The spelling matters too, since TokenSetting builds the setting names from it;
// changing an entry makes the lookup read another setting.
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
  // This string owns the characters that the view below points into, so it has to live until the
  // loop is done.
  const std::string full = GAManager::Name(description);
  std::string_view name = full;
  constexpr std::string_view kPrefix = "ATTRIBUTION_EVENT_";
  // Names without the prefix, such as the rooms, are used whole.
  if (name.starts_with(kPrefix)) name.remove_prefix(kPrefix.size());
  std::string setting = "Attribution";
  bool wordStart = true;
  // Each underscore is dropped and makes the next character a capital, while the rest become lower
  // case. "DUBAI_HEIGHTS_I_VIP" gives "AttributionDubaiHeightsIVipToken", and
  // "ATTRIBUTION_EVENT_LEVEL_10" gives "AttributionLevel10Token".
  for (const char c : name) {
    if (c == '_') {
      wordStart = true;
      continue;
    }
    // toupper and tolower are undefined for negative values, which a plain char may hold.
    const auto u = static_cast<unsigned char>(c);
    setting += static_cast<char>(wordStart ? std::toupper(u) : std::tolower(u));
    wordStart = false;
  }
  return setting + "Token";
}

// The token of the value's setting; empty, with a console warning naming the setting (never a
// token), when none is set.
std::string Token(GAManager::AttributionEventsDescription description) {
  const std::string setting = TokenSetting(description);
  std::string token = platform::Settings::Text(setting);
  if (token.empty())
    platform::Console::Warning("[GAManager] no token for the attribution event " +
                               GAManager::Name(description) + " (setting " + setting + "); not tracked");
  return token;
}

// The common path of the attribution events. An empty token ends it quietly, as Token has already
// written the warning. Events without money pass no revenue and an empty currency.
void Track(GAManager::AttributionEventsDescription description, std::optional<double> revenue,
           std::string_view currency) {
  const std::string token = Token(description);
  if (token.empty()) return;
  platform::Vendor<platform::Attribution>::Get()->TrackEvent(
      platform::AttributionEvent{token, revenue, std::string(currency)});
}

// The shortest text that reads back as the same single-precision number ("199", "250.5").
std::string FloatText(float value) {
  // 32 characters are more than the shortest form of any float needs, so the error code is not
  // checked. to_chars writes no terminator, hence the length taken from written.ptr.
  std::array<char, 32> text{};
  const auto written = std::to_chars(text.data(), text.data() + text.size(), value);
  return std::string(text.data(), written.ptr);
}

// The nearest 32-bit integer, a half going to the even neighbour; none outside the range.
std::optional<int> RoundHalfToEven(float value) {
  // NaN has to leave here: it would fail both range comparisons below and reach the integer cast,
  // which is undefined for it.
  if (!std::isfinite(value)) return std::nullopt;
  const double exact = value;
  const double below = std::floor(exact);
  const double fraction = exact - below;
  double rounded = below;
  // The half goes up only when the floor is odd: 2.5 stays 2, 3.5 becomes 4, and -2.5 has the
  // floor -3 and becomes -2.
  if (fraction > 0.5 || (fraction == 0.5 && std::fmod(below, 2.0) != 0)) rounded = below + 1;
  // The limits are compared as doubles, which hold every 32-bit integer exactly, before the cast
  // that could not represent a larger value.
  if (rounded < std::numeric_limits<int>::min() || rounded > std::numeric_limits<int>::max())
    return std::nullopt;
  return static_cast<int>(rounded);
}

// An in-app log entry with its copy as a console warning.
void LogWithWarning(const std::string& line) {
  // The log gets false because the console copy follows separately, as a warning.
  GameManager::addDataToString(line, false);
  platform::Console::Warning(line);
}

}  // namespace

void GAManager::DesignEvent(std::string_view name) {
  SendDesignEvent(name, true);
}

void GAManager::DesignEvent(std::string_view name, float value) {
  platform::Vendor<platform::Analytics>::Get()->AddDesignEvent(std::string(name), value);
  GameManager::addDataToString(
      "Analytics log (Design Event): " + std::string(name) + " Val: " + FloatText(value), false);
}

void GAManager::ErrorEvent(platform::ErrorSeverity severity, std::string_view message) {
  SendErrorEvent(severity, message, true);
}

void GAManager::ErrorEventOffConsole(platform::ErrorSeverity severity, std::string_view message) {
  SendErrorEvent(severity, message, false);
}

void GAManager::ResourceEvent(platform::ResourceFlowType flow, std::string_view currency, std::int64_t amount,
                              std::string_view itemType, std::string_view itemId) {
  LogWithWarning("Analytics log (Resource Event): " + std::string(platform::Name(flow)) +
                 " Currency: " + std::string(currency) + " Amnt: " + std::to_string(amount) +
                 " Item type: " + std::string(itemType) + " ID: " + std::string(itemId));
  // The log line keeps the exact integer, but the service receives a float, which is exact only up
  // to 16,777,216: an amount of 16,777,217 arrives as 16,777,216.
  platform::Vendor<platform::Analytics>::Get()->AddResourceEvent(
      flow, std::string(currency), static_cast<float>(amount), std::string(itemType), std::string(itemId));
}

std::string GAManager::Name(AttributionEventsDescription description) {
  // A negative value turns into a huge unsigned one, so a single comparison covers both ends: -1
  // comes back as "-1" and 33 as "33".
  const auto value = static_cast<std::size_t>(description);
  if (value < std::size(kAttributionNames)) return std::string(kAttributionNames[value]);
  return std::to_string(static_cast<std::int32_t>(description));
}

std::vector<GAManager::AttributionEventsDescription> GAManager::GetAllEvents() {
  using E = AttributionEventsDescription;
  // The lists are kept by hand, so a new room must be added here as well as to the enum and the
  // name table. DUBAI_HEIGHTS_II and its VIP room appear here but in neither of the two shorter
  // lists.
  return {E::AMMAN_APARTMENT,      E::ALEXANDRIA_BEACH,    E::VENICE_STUDIO,    E::CARIBBEAN_PIRATE,
          E::CARIBBEAN_PIRATE_VIP, E::DUBAI_HEIGHTS_I,     E::UGANDA_JUNGLE,    E::BEIJING_BATTLE,
          E::BEIJING_BATTLE_VIP,   E::DUBAI_HEIGHTS_I_VIP, E::DUBAI_HEIGHTS_II, E::DUBAI_HEIGHTS_II_VIP};
}

std::vector<GAManager::AttributionEventsDescription> GAManager::GetCasualEvents() {
  using E = AttributionEventsDescription;
  // Membership does not follow the name's suffix: CARIBBEAN_PIRATE_VIP is listed here, and
  // UGANDA_JUNGLE among the VIP rooms.
  return {E::AMMAN_APARTMENT,  E::ALEXANDRIA_BEACH,     E::VENICE_STUDIO,
          E::CARIBBEAN_PIRATE, E::CARIBBEAN_PIRATE_VIP, E::DUBAI_HEIGHTS_I};
}

std::vector<GAManager::AttributionEventsDescription> GAManager::GetVipEvents() {
  using E = AttributionEventsDescription;
  return {E::UGANDA_JUNGLE, E::BEIJING_BATTLE, E::BEIJING_BATTLE_VIP, E::DUBAI_HEIGHTS_I_VIP};
}

std::string GAManager::GetEventDescription(std::string_view token) {
  // An unset token is no token: the empty text names no event.
  if (token.empty()) return {};
  // Reads the settings directly rather than through Token, so unset events cause no warnings
  // during the search. If two settings hold the same token, the lower enum value wins.
  for (std::size_t value = 0; value < std::size(kAttributionNames); ++value) {
    const auto description = static_cast<AttributionEventsDescription>(value);
    if (platform::Settings::Text(TokenSetting(description)) == token) return Name(description);
  }
  return {};
}

void GAManager::AttributionEvent(AttributionEventsDescription description) {
  Track(description, std::nullopt, {});
}

void GAManager::AttributionAdsEvent(AttributionEventsDescription description, double revenue,
                                    std::string_view adUnitId, std::string_view adNetwork) {
  // The event carries no revenue; the amount travels in the ad record below, which goes out even
  // when the event has no token.
  Track(description, std::nullopt, {});
  platform::Vendor<platform::Attribution>::Get()->TrackAdRevenue(platform::AdRevenue{
      std::string(adNetwork), revenue, "USD", std::string(adUnitId), std::string(adNetwork)});
  platform::Console::Log(platform::FormatNumber(revenue, ""));
}

// The steps are ordered and independent: attribution first, then the log, then analytics. An
// amount that cannot be rounded stops only the last, after the purchase has already been tracked.
void GAManager::BusinessEvent(std::string_view currency, float amount, std::string_view itemType,
                              std::string_view itemId, std::string_view cartType, std::string_view receipt,
                              std::string_view signature) {
  if (GameManager::isDevMode()) {
    platform::Console::Log("BusinessEvent skiped (devMode on) ");
    return;
  }
  // Cents become whole units in double precision: 199 is tracked as 1.99.
  Track(AttributionEventsDescription::ATTRIBUTION_EVENT_PURCHASE, static_cast<double>(amount) / 100,
        currency);
  LogWithWarning("Analytics log (Business Event): " + std::string(currency) + " Val: " + FloatText(amount));
  // Fractions of a cent are rounded here for analytics alone: 250.5 is logged as it is and sent as
  // 250.
  const std::optional<int> cents = RoundHalfToEven(amount);
  if (!cents) {
    platform::Console::Error("[GAManager] the purchase of " + FloatText(amount) +
                             " cents is no 32-bit number of cents; no analytics business event");
    return;
  }
  platform::Vendor<platform::Analytics>::Get()->AddBusinessEvent(
      std::string(currency), *cents, std::string(itemType), std::string(itemId), std::string(cartType),
      std::string(receipt), std::string(signature));
}

void GAManager::ProgressionEvent(platform::ProgressionStatus status, std::string_view progression01,
                                 std::string_view progression02, std::string_view progression03, int score) {
  // Only the status and the first progression part are logged; the other parts and the score go to
  // the service alone.
  LogWithWarning("Analytics log (Progression Event): " + std::string(platform::Name(status)) +
                 " Val: " + std::string(progression01));
  platform::Vendor<platform::Analytics>::Get()->AddProgressionEvent(
      status, std::string(progression01), std::string(progression02), std::string(progression03), score);
}

void GAManager::SetVIP(bool isVIP) {
  platform::Vendor<platform::Analytics>::Get()->SetCustomDimension02(isVIP ? "True" : "False");
}

void GAManager::SetLanguage(UserPrefs::LangTypeEnum language) {
  std::string name;
  // There is no default case: an unmatched value leaves the name empty, which is what the check
  // after the switch looks for.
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

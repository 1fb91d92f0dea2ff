// The analytics facade every screen and service reports through: each report goes to the
// game-analytics or the attribution service, and most leave a readable line in the in-app log, the
// trace that support uploads carry. Reports are fire-and-forget. Attribution tokens are settings
// and never reach a log line.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/SingletonBase.h"
#include "core/UserPrefs.h"
#include "platform/vendor/Analytics.h"

class GAManager : public SingletonBase<GAManager> {
 public:
  // The attribution events the game tracks; each value's token is a setting of the installation.
  enum class AttributionEventsDescription : std::int32_t {
    ATTRIBUTION_EVENT_OPPEN_APP = 0,
    ATTRIBUTION_EVENT_GAME_START = 1,
    ATTRIBUTION_EVENT_GAME_END = 2,
    ATTRIBUTION_EVENT_PURCHASE = 3,
    ATTRIBUTION_EVENT_PAYING_USER = 4,
    ATTRIBUTION_EVENT_LEVEL_2 = 5,
    ATTRIBUTION_EVENT_LEVEL_3 = 6,
    ATTRIBUTION_EVENT_LEVEL_4 = 7,
    ATTRIBUTION_EVENT_LEVEL_5 = 8,
    ATTRIBUTION_EVENT_LEVEL_10 = 9,
    ATTRIBUTION_EVENT_LEVEL_20 = 10,
    ATTRIBUTION_EVENT_LEVEL_50 = 11,
    ATTRIBUTION_EVENT_LEVEL_100 = 12,
    AMMAN_APARTMENT = 13,
    ALEXANDRIA_BEACH = 14,
    VENICE_STUDIO = 15,
    CARIBBEAN_PIRATE = 16,
    CARIBBEAN_PIRATE_VIP = 17,
    DUBAI_HEIGHTS_I = 18,
    UGANDA_JUNGLE = 19,
    BEIJING_BATTLE = 20,
    BEIJING_BATTLE_VIP = 21,
    DUBAI_HEIGHTS_I_VIP = 22,
    REFERRAL_LINK = 23,
    REFERRAL_ACCEPTED = 24,
    ADS_FINISHED = 25,
    DUBAI_HEIGHTS_II = 26,
    DUBAI_HEIGHTS_II_VIP = 27,
    LEAGUE = 28,
    ROTATING1 = 29,
    ROTATING2 = 30,
    ROTATING3 = 31,
    FRIENDS = 32,
  };

  // A design event of that name; logged with a console copy.
  static void DesignEvent(std::string_view name);
  // A design event with a value; logged without a console copy.
  static void DesignEvent(std::string_view name, float value);
  // The message as a design event (with its own log line), then an error event of that severity.
  static void ErrorEvent(platform::ErrorSeverity severity, std::string_view message);
  // The same without the console copy of its design event, for a reporter that writes the
  // console line itself (the REST client, once a request rather than once an attempt).
  static void ErrorEventOffConsole(platform::ErrorSeverity severity, std::string_view message);
  // A resource gained (source) or spent (sink), logged with a console copy.
  static void ResourceEvent(platform::ResourceFlowType flow, std::string_view currency, std::int64_t amount,
                            std::string_view itemType, std::string_view itemId);
  // A store purchase of `amount` cents of the ISO `currency`: the attribution purchase event with
  // the revenue in whole units, the log line, then the analytics business event with the cents
  // rounded halves to even. In developer mode only a console line.
  static void BusinessEvent(std::string_view currency, float amount, std::string_view itemType,
                            std::string_view itemId, std::string_view cartType, std::string_view receipt,
                            std::string_view signature);
  // A milestone of the game (progression 2 and 3 may be empty), logged with a console warning.
  static void ProgressionEvent(platform::ProgressionStatus status, std::string_view progression01,
                               std::string_view progression02, std::string_view progression03, int score);
  // One attribution event with the value's token; without a token set, a console warning and no
  // event.
  static void AttributionEvent(AttributionEventsDescription description);
  // The value's attribution event, then a record of `revenue` US dollars paid by an ad of that
  // unit and network; the amount goes to the console.
  static void AttributionAdsEvent(AttributionEventsDescription description, double revenue,
                                  std::string_view adUnitId, std::string_view adNetwork);
  // The member name of the event whose token this is; empty for a token of no event.
  static std::string GetEventDescription(std::string_view token);
  // The member's name ("REFERRAL_ACCEPTED"); the number for a value without one.
  static std::string Name(AttributionEventsDescription description);
  // The twelve room events, matched by name against a room's English type at a game's start; a new
  // list on every call.
  static std::vector<AttributionEventsDescription> GetAllEvents();
  // Of those, the six casual rooms and the four VIP rooms; a new list on every call.
  static std::vector<AttributionEventsDescription> GetCasualEvents();
  static std::vector<AttributionEventsDescription> GetVipEvents();
  // Custom dimension 02: the member's VIP state, "True" or "False".
  static void SetVIP(bool isVIP);
  // Custom dimension 01: the language's member name ("EN", "AR", or "None" before a choice).
  static void SetLanguage(UserPrefs::LangTypeEnum language);
};

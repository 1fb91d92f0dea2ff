// The analytics facade every screen and service reports through: each report goes to the
// game-analytics service and leaves a readable line in the in-app log, the trace that support
// uploads carry. Reports are fire-and-forget.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "core/SingletonBase.h"
#include "platform/vendor/Analytics.h"

class GAManager : public SingletonBase<GAManager> {
 public:
  // The attribution events the game tracks; each value's token is a setting of the installation.
  enum class AttributionEventsDescription : std::int32_t {
    ATTRIBUTION_EVENT_GAME_START = 1,
    REFERRAL_ACCEPTED = 24,
  };

  // A design event of that name; logged with a console copy.
  static void DesignEvent(std::string_view name);
  // The message as a design event (with its own log line), then an error event of that severity.
  static void ErrorEvent(platform::ErrorSeverity severity, std::string_view message);
  // The same without the console copy of its design event, for a reporter that writes the
  // console line itself (the REST client, once a request rather than once an attempt).
  static void ErrorEventOffConsole(platform::ErrorSeverity severity, std::string_view message);
  // A resource gained (source) or spent (sink), logged with a console copy.
  static void ResourceEvent(platform::ResourceFlowType flow, std::string_view currency, std::int64_t amount,
                            std::string_view itemType, std::string_view itemId);
  // One attribution event with the value's token; without a token set, a console warning and no
  // event.
  static void AttributionEvent(AttributionEventsDescription description);
  // The member's name ("REFERRAL_ACCEPTED"); the number for a value without one.
  static std::string Name(AttributionEventsDescription description);
  // Custom dimension 02: the member's VIP state, "True" or "False".
  static void SetVIP(bool isVIP);
};

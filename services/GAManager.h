// The analytics facade every screen and service reports through: each report goes to the
// game-analytics service and leaves a readable line in the in-app log, the trace that support
// uploads carry. Reports are fire-and-forget.
#pragma once

#include <string_view>

#include "core/SingletonBase.h"
#include "platform/vendor/Analytics.h"

class GAManager : public SingletonBase<GAManager> {
 public:
  // A design event of that name; logged with a console copy.
  static void DesignEvent(std::string_view name);
  // The message as a design event (with its own log line), then an error event of that severity.
  static void ErrorEvent(platform::ErrorSeverity severity, std::string_view message);
  // The same without the console copy of its design event, for a reporter that writes the
  // console line itself (the REST client, once a request rather than once an attempt).
  static void ErrorEventOffConsole(platform::ErrorSeverity severity, std::string_view message);
  // Custom dimension 02: the member's VIP state, "True" or "False".
  static void SetVIP(bool isVIP);
};

/*
 * Chooses the REST base address afresh on each call: the override if one was set, else the
 * setting, brought to one trailing slash.
 */
#include "core/protocol/Constants.h"

#include <optional>
#include <utility>

#include "platform/engine/Console.h"
#include "platform/engine/StaticReset.h"
#include "platform/settings/Settings.h"

namespace {

// Set by the developer panel; the setting until then.
std::optional<std::string>& ServiceUrlOverride() {
  static std::optional<std::string> url;
  // A static initialiser runs once, so the reset is registered on first use and not again on later
  // calls.
  static const bool registered =
      platform::StaticReset::Register("Constants SERVICE_URL", [] { url.reset(); });
  (void)registered;
  return url;
}

std::string WithOneTrailingSlash(std::string url) {
  while (!url.empty() && url.back() == '/') url.pop_back();
  // "host//" and "host" both become "host/", so relative paths can be appended directly.
  return url + "/";
}

}  // namespace

std::string Constants::SERVICE_URL() {
  if (const auto& url = ServiceUrlOverride()) return *url;
  const std::string setting = platform::Settings::Text("ServiceUrl");
  if (setting.empty()) {
    // Address() asks for the base on every request, so the error is logged just once.
    static bool warned = false;
    if (!warned)
      platform::Console::Error("Constants: the ServiceUrl setting is empty; REST requests will fail");
    warned = true;
  }
  return WithOneTrailingSlash(setting);
}

void Constants::SetSERVICE_URL(std::string url) {
  ServiceUrlOverride() = std::move(url);
}

std::string Constants::APP_IOS_HELPDESK_LINK() {
  return platform::Settings::Text("AppIosHelpdeskLink");
}

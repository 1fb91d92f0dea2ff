/*
 * Asks for tracking consent with two buttons and passes a yes on to the attribution SDK. Init
 * keeps the moment that opened the popup, Button2Action hands a copy of it to the request, and the
 * answer travels over the main thread to TrackingCallback, which reports it and may go on to an
 * ad.
 */
#include "ui/dialogs/OptinPopup.h"

#include <array>
#include <string>
#include <string_view>

#include "platform/engine/Console.h"
#include "platform/engine/MainThread.h"
#include "platform/engine/Registry.h"
#include "platform/storage/Prefs.h"
#include "platform/vendor/Attribution.h"
#include "platform/vendor/Vendor.h"
#include "platform/widgets/Button.h"
#include "platform/widgets/Texture.h"
#include "services/AdsManager.h"
#include "services/AppEventsManager.h"
#include "services/RemoteConfigurationManager.h"

namespace {

// Indexed by the numeric status, so the order must match the status values: 3 gives
// "optin_authorized".
constexpr std::array<std::string_view, 4> kAnswerEvents = {"optin_not_determined", "optin_restricted",
                                                           "optin_not_authorized", "optin_authorized"};

}  // namespace

void OptinPopup::Init(std::string url, ButtonData btn1, ButtonData btn2, const std::string& moment) {
  AppEventsManager::SendDesignAndNamedEvent("optin_open");
  display = moment;
  BasePopup::Init(std::move(url), std::move(btn1), std::move(btn2));
}

void OptinPopup::Button1Action() {
  AppEventsManager::SendDesignAndNamedEvent("optin_denied");
  platform::Prefs::SetString("OPTIN_DENIED", OptinConfig::DeniedNowText());
  ClosePopup();
}

void OptinPopup::Button2Action() {
  ClosePopup();
  // The answer may come on the SDK's own thread, and after this popup is gone.
  platform::Vendor<platform::Attribution>::Get()->RequestTrackingAuthorization(
      [moment = display](platform::TrackingAuthorizationStatus status) {
        // Captures only copies and calls a static method, so nothing here needs the popup to exist
        // still.
        platform::MainThread::Post([moment, status] { TrackingCallback(moment, static_cast<int>(status)); });
      });
  AppEventsManager::SendDesignAndNamedEvent("optin_accepted");
  if (!platform::Prefs::Save())
    platform::Console::Error("[OptinPopup] the preferences were not saved; they are kept for this run");
}

void OptinPopup::TrackingCallback(const std::string& display, int status) {
  // Set for whatever answer comes back, a refusal included.
  platform::Prefs::SetInt("OPTIN_ACCEPTED", 1);
  // A status outside 0 to 3 sends no event, but the ad step below still runs.
  if (status >= 0 && status < static_cast<int>(kAnswerEvents.size())) {
    const std::string_view event = kAnswerEvents[static_cast<std::size_t>(status)];
    AppEventsManager::SendDesignAndNamedEvent(event);
    platform::Console::Log("[OptinPopup] tracking answer " + std::to_string(status) + ": " +
                           std::string(event));
  }
  // Only the "ads" moment continues to an ad, and only if a placement was recorded.
  if (display == "ads" && AdsManager::lastShownPlacement != AdsManager::Placement::None)
    AdsManager::ShowRV(AdsManager::lastShownPlacement, AdsManager::lastShownCoins);
}

REGISTER_COMPONENT(OptinPopup, Btn1, Btn2, PopupImage, FadeBG);

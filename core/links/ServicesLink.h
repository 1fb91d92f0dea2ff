// What the core asks of the leaf services built on it: analytics, app events, remote
// configuration, the consent popup and the diagnostics uploads.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/engine/Routine.h"
#include "platform/vendor/Analytics.h"

namespace platform {
class Component;
}

class ServicesLink {
 public:
  static constexpr std::string_view kName = "ServicesLink";
  virtual ~ServicesLink() = default;

  // An analytics design event (GAManager::DesignEvent).
  virtual void DesignEvent(std::string_view name) = 0;
  // An analytics error event with its log line (GAManager::ErrorEvent).
  virtual void ErrorEvent(platform::ErrorSeverity severity, std::string_view message) = 0;
  // The long-lived app-events manager's component, which runs loads that must outlive a screen;
  // null while there is none.
  virtual platform::Component* AppEventsHost() = 0;
  // The analytics room name of a room kind (AppEventsManager::ConvertRoomTypeToRoomName).
  virtual std::string ConvertRoomTypeToRoomName(std::string_view roomType) = 0;
  // The app events' login event with the account-type name and the member id, and the app-open
  // event (AppEventsManager::SendLogin, SendAppOpen).
  virtual void SendLogin(std::string_view accountType, std::string_view memberId) = 0;
  virtual void SendAppOpen() = 0;
  // Remote configuration has been fetched and applied (RemoteConfigurationManager::isInitialized).
  virtual bool RemoteConfigInitialized() = 0;
  // Offers the privacy-consent popup when the remote setting asks for it.
  virtual void CheckConsentPopup() = 0;

  // Diagnostics uploads (LogglyLogging): the log text to the blob store and the log service,
  // giving the upload's GUID at once; the waiting form of the same; the address of the log text
  // the last BulkLog uploaded; a text and a PNG picture uploaded, giving their addresses at once.
  virtual std::string BulkLog(std::string_view text) = 0;
  virtual platform::Routine BulkLogCoroutine(std::string text) = 0;
  virtual std::string AzureLogLink() = 0;
  virtual std::string SendText(std::string_view text) = 0;
  virtual std::string SendImage(std::vector<std::uint8_t> png) = 0;
};

// A design event through the installed services; dropped with a console line without them.
void SendDesignEvent(std::string_view name);

// The device as the service headers and diagnostics describe it: each value is a setting
// (DeviceName, DeviceId, SystemName, DeviceModel, SystemVersion), else read from the host; the
// device-type category is the setting DeviceType, "Handheld" by default (the client is a phone's).
#pragma once

#include <string>

namespace platform {

class SystemInfo {
 public:
  static std::string deviceName();
  static std::string deviceUniqueIdentifier();
  static std::string operatingSystemName();
  // "Handheld", "Console", "Desktop" or "Unknown". Another value of the setting gives one console
  // line a run and "Handheld".
  static std::string deviceType();
  static std::string deviceModel();
  static std::string operatingSystemVersion();
};

}  // namespace platform

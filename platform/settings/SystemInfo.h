// The device as the service headers and diagnostics describe it: each value is a setting
// (DeviceName, DeviceId, SystemName, DeviceModel, SystemVersion), else read from the host.
#pragma once

#include <string>

namespace platform {

class SystemInfo {
 public:
  static std::string deviceName();
  static std::string deviceUniqueIdentifier();
  static std::string operatingSystemName();
  static std::string deviceModel();
  static std::string operatingSystemVersion();
};

}  // namespace platform

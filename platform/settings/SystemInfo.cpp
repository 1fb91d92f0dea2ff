#include "platform/settings/SystemInfo.h"

#include <sys/utsname.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <fstream>
#include <string_view>

#include "platform/engine/Console.h"
#include "platform/engine/StaticReset.h"
#include "platform/settings/Settings.h"

namespace platform {
namespace {

// A failed call gives a zeroed struct, whose fields read as empty strings; the callers test for
// that.
utsname Uname() {
  utsname u{};
  if (uname(&u) != 0) return utsname{};
  return u;
}

std::string HostName() {
  char buf[256] = {};
  // One byte less than the buffer is offered, so a name cut short still ends in a zero.
  if (gethostname(buf, sizeof buf - 1) != 0 || !buf[0]) return "localhost";
  return buf;
}

std::string MachineId() {
  for (const char* file : {"/etc/machine-id", "/var/lib/dbus/machine-id"}) {
    std::ifstream in(file);
    std::string id;
    // Reading one word drops the newline at the end. A missing or blank file fails here and the
    // next one is tried.
    if (in >> id && !id.empty()) return id;
  }
  return HostName();
}

// The first is what a value outside the list falls back to (the setting's default too).
constexpr std::array<std::string_view, 4> kDeviceTypes = {"Handheld", "Console", "Desktop", "Unknown"};
constexpr std::string_view kDefaultDeviceType = kDeviceTypes[0];

// Headers ask for the device type on every request: a wrong setting is named once a run.
std::atomic<bool> g_warnedDeviceType{false};
[[maybe_unused]] const bool g_reset =
    StaticReset::Register("SystemInfo device type warning", [] { g_warnedDeviceType = false; });

}  // namespace

std::string SystemInfo::deviceName() {
  return Settings::Text("DeviceName", HostName());
}

std::string SystemInfo::deviceUniqueIdentifier() {
  return Settings::Text("DeviceId", MachineId());
}

std::string SystemInfo::operatingSystemName() {
  std::string sys = Uname().sysname;
  return Settings::Text("SystemName", sys.empty() ? "Linux" : sys);
}

std::string SystemInfo::deviceType() {
  // The comparison is exact, so "handheld" is refused.
  const std::string type = Settings::Text("DeviceType");
  for (std::string_view known : kDeviceTypes)
    if (type == known) return type;
  // exchange returns the old flag, so of several threads arriving together one logs.
  if (!g_warnedDeviceType.exchange(true)) {
    Console::Error("settings: DeviceType should be Handheld, Console, Desktop or Unknown, not \"" + type +
                   "\"; using " + std::string(kDefaultDeviceType));
  }
  return std::string(kDefaultDeviceType);
}

std::string SystemInfo::deviceModel() {
  std::string machine = Uname().machine;
  return Settings::Text("DeviceModel", machine.empty() ? "unknown" : machine);
}

std::string SystemInfo::operatingSystemVersion() {
  std::string release = Uname().release;
  return Settings::Text("SystemVersion", release.empty() ? "unknown" : release);
}

}  // namespace platform

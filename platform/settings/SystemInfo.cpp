#include "platform/settings/SystemInfo.h"

#include <sys/utsname.h>
#include <unistd.h>

#include <fstream>

#include "platform/settings/Settings.h"

namespace platform {
namespace {

utsname Uname() {
  utsname u{};
  if (uname(&u) != 0) return utsname{};
  return u;
}

std::string HostName() {
  char buf[256] = {};
  if (gethostname(buf, sizeof buf - 1) != 0 || !buf[0]) return "localhost";
  return buf;
}

std::string MachineId() {
  for (const char* file : {"/etc/machine-id", "/var/lib/dbus/machine-id"}) {
    std::ifstream in(file);
    std::string id;
    if (in >> id && !id.empty()) return id;
  }
  return HostName();
}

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

std::string SystemInfo::deviceModel() {
  std::string machine = Uname().machine;
  return Settings::Text("DeviceModel", machine.empty() ? "unknown" : machine);
}

std::string SystemInfo::operatingSystemVersion() {
  std::string release = Uname().release;
  return Settings::Text("SystemVersion", release.empty() ? "unknown" : release);
}

}  // namespace platform

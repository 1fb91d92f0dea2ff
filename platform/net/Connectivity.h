// Whether the device has a network, and of which kind: the one place that answers it. This
// machine has no radio to ask, so the setting `Network` says: "wifi" (the default), "mobile" or
// "offline". Every call reads the setting afresh.
#pragma once

#include <string_view>

namespace platform {

// Numbered as the engine reports reachability.
enum class NetworkReachability {
  NotReachable = 0,
  ReachableViaCarrierDataNetwork = 1,
  ReachableViaLocalAreaNetwork = 2,
};

class Connectivity {
 public:
  static NetworkReachability Reachability();
  static bool Reachable() { return Reachability() != NetworkReachability::NotReachable; }
};

std::string_view NetworkReachabilityName(NetworkReachability reachability);

}  // namespace platform

/*
 * Translates the Network setting into a reachability value, and reachability values into their
 * names. An unknown setting is logged and treated as Wi-Fi.
 */
#include "platform/net/Connectivity.h"

#include <string>

#include "platform/engine/Console.h"
#include "platform/settings/Settings.h"

namespace platform {

NetworkReachability Connectivity::Reachability() {
  // The comparison is exact, so "WiFi" ends in the warning below, which repeats on each call while
  // the setting stays that way.
  const std::string network = Settings::Text("Network");
  if (network == "wifi") return NetworkReachability::ReachableViaLocalAreaNetwork;
  if (network == "mobile") return NetworkReachability::ReachableViaCarrierDataNetwork;
  if (network == "offline") return NetworkReachability::NotReachable;
  Console::Warning("settings: Network should be wifi, mobile or offline, not \"" + network +
                   "\"; using wifi");
  return NetworkReachability::ReachableViaLocalAreaNetwork;
}

std::string_view NetworkReachabilityName(NetworkReachability reachability) {
  switch (reachability) {
    case NetworkReachability::NotReachable:
      return "NotReachable";
    case NetworkReachability::ReachableViaCarrierDataNetwork:
      return "ReachableViaCarrierDataNetwork";
    case NetworkReachability::ReachableViaLocalAreaNetwork:
      return "ReachableViaLocalAreaNetwork";
  }
  // Reached only by a number cast to the enum that matches none of its enumerators.
  return "NotReachable";
}

}  // namespace platform

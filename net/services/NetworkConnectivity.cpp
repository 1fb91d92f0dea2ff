/*
 * Maps the platform's reachability answer to the three-value status and turns a standard exception
 * into a logged warning and NoConnection, so callers need no handling for it.
 */
#include "net/services/NetworkConnectivity.h"

#include <exception>

#include "platform/engine/Console.h"
#include "platform/net/Connectivity.h"

NetworkConnectivity::Status NetworkConnectivity::CheckStatus() {
  try {
    switch (platform::Connectivity::Reachability()) {
      case platform::NetworkReachability::ReachableViaLocalAreaNetwork:
        return Status::WiFi;
      case platform::NetworkReachability::ReachableViaCarrierDataNetwork:
        return Status::ThreeG;
      // Any reachability value not listed above counts as offline.
      default:
        return Status::NoConnection;
    }
  } catch (const std::exception& e) {
    platform::Console::Warning(std::string("NetworkConnectivity: ") + e.what());
    return Status::NoConnection;
  }
}

// Whether the device has a network connection at all, and of which kind. Asked afresh on every
// call; never fails, an unknown answer is NoConnection.
#pragma once

class NetworkConnectivity {
 public:
  // Callers treat 0 as offline and any other value as online.
  enum class Status { NoConnection = 0, WiFi = 1, ThreeG = 2 };

  NetworkConnectivity() = delete;

  static Status CheckStatus();
  static bool IsOnline() { return CheckStatus() != Status::NoConnection; }
};

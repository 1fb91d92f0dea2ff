// Signs the requests to the main REST service and keeps the estimate of how far the server's clock
// is from ours. A component of the launch scene that lives for the whole run: it measures the
// difference at once and then every REQUEST_FREQUENCY seconds of real time.
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/engine/Component.h"
#include "platform/engine/StaticReset.h"

class NetworkUtils : public platform::Component {
 public:
  // Seconds between two clock measurements.
  float REQUEST_FREQUENCY = 120.0f;

  // Server time minus local time in milliseconds, as last accepted; empty until then.
  static inline std::optional<std::int64_t> _drift;
  FRESH_PER_TEST(_drift);

  // The "X-signature" value: the server time and the Base64 SHA-1 digest joined by "_". The body
  // counts only when given and the method is not "GET".
  static std::string GetHash(std::string_view method, std::string_view path,
                             const std::vector<std::uint8_t>* content);
  // The server's current time in Unix milliseconds (the local clock while no drift is known).
  static std::int64_t GetServerNowLong();
  static std::chrono::system_clock::time_point GetServerNow();
  // Takes one clock measurement into account; only ever moves the drift towards zero.
  static void ProcessPing(std::int64_t t1, std::int64_t t2);

  // Starts one time-sync request as a routine of this component.
  void SendRequest();

 protected:
  void Start() override;
};

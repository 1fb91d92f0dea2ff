// Time sources: the monotonic clock that drives frames (real in the application, manual in tests)
// and the wall clocks in UTC and local time, which tests can pin and advance.
#pragma once

#include <chrono>

namespace platform {

class MonotonicClock {
 public:
  virtual ~MonotonicClock() = default;
  // Seconds since an arbitrary origin.
  virtual double Now() const = 0;
};

class SystemClock final : public MonotonicClock {
 public:
  double Now() const override;
};

// Advances only when told. When the wall clocks are pinned they advance with it.
class ManualClock final : public MonotonicClock {
 public:
  double Now() const override { return now_; }
  void Advance(double seconds);

 private:
  double now_ = 0;
};

class Clock {
 public:
  using TimePoint = std::chrono::system_clock::time_point;

  static TimePoint UtcNow();
  // Local wall time as a time point whose calendar fields read as the local clock shows them.
  static TimePoint LocalNow();
  static std::chrono::seconds LocalOffset();

  // Pins the wall clocks (tests); a ManualClock then moves them forward.
  static void Pin(TimePoint utcNow, std::chrono::seconds localOffset);
  static void SetUtcNow(TimePoint utcNow);
  static void Unpin();
  static bool pinned();
  static void AdvancePinned(double seconds);
};

}  // namespace platform

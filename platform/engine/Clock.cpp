#include "platform/engine/Clock.h"

#include <cmath>
#include <ctime>
#include <mutex>

namespace platform {
namespace {
std::mutex g_wallMutex;
bool g_pinned = false;
Clock::TimePoint g_utc;
// Seconds advanced since the pin, as a compensated sum rounded when read: steps of 1/30 s added
// as ticks or to a plain double drift, and an hour of frames would read 12:59:59.
double g_advanced = 0;
double g_lost = 0;  // what rounding took from g_advanced
std::chrono::seconds g_offset{0};
}  // namespace

double SystemClock::Now() const {
  using namespace std::chrono;
  return duration<double>(steady_clock::now().time_since_epoch()).count();
}

void ManualClock::Advance(double seconds) {
  if (seconds <= 0) return;
  now_ += seconds;
  Clock::AdvancePinned(seconds);
}

Clock::TimePoint Clock::UtcNow() {
  std::lock_guard lock(g_wallMutex);
  if (!g_pinned) return std::chrono::system_clock::now();
  return g_utc + std::chrono::round<std::chrono::system_clock::duration>(
                     std::chrono::duration<double>(g_advanced + g_lost));
}

std::chrono::seconds Clock::LocalOffset() {
  {
    std::lock_guard lock(g_wallMutex);
    if (g_pinned) return g_offset;
  }
  std::time_t t = std::time(nullptr);
  std::tm tm{};
  localtime_r(&t, &tm);
  return std::chrono::seconds(tm.tm_gmtoff);
}

Clock::TimePoint Clock::LocalNow() {
  return UtcNow() + LocalOffset();
}

void Clock::Pin(TimePoint utcNow, std::chrono::seconds localOffset) {
  std::lock_guard lock(g_wallMutex);
  g_pinned = true;
  g_utc = utcNow;
  g_advanced = g_lost = 0;
  g_offset = localOffset;
}

void Clock::SetUtcNow(TimePoint utcNow) {
  std::lock_guard lock(g_wallMutex);
  g_utc = utcNow;
  g_advanced = g_lost = 0;
}

void Clock::Unpin() {
  std::lock_guard lock(g_wallMutex);
  g_pinned = false;
}

bool Clock::pinned() {
  std::lock_guard lock(g_wallMutex);
  return g_pinned;
}

void Clock::AdvancePinned(double seconds) {
  std::lock_guard lock(g_wallMutex);
  if (!g_pinned) return;
  const double sum = g_advanced + seconds;
  g_lost +=
      std::abs(g_advanced) >= std::abs(seconds) ? (g_advanced - sum) + seconds : (seconds - sum) + g_advanced;
  g_advanced = sum;
}

}  // namespace platform

#include "platform/engine/Clock.h"

#include <ctime>
#include <mutex>

namespace platform {
namespace {
std::mutex g_wallMutex;
bool g_pinned = false;
Clock::TimePoint g_utc;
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
  return g_pinned ? g_utc : std::chrono::system_clock::now();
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

Clock::TimePoint Clock::LocalNow() { return UtcNow() + LocalOffset(); }

void Clock::Pin(TimePoint utcNow, std::chrono::seconds localOffset) {
  std::lock_guard lock(g_wallMutex);
  g_pinned = true;
  g_utc = utcNow;
  g_offset = localOffset;
}

void Clock::SetUtcNow(TimePoint utcNow) {
  std::lock_guard lock(g_wallMutex);
  g_utc = utcNow;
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
  g_utc += std::chrono::duration_cast<std::chrono::system_clock::duration>(
      std::chrono::duration<double>(seconds));
}

}  // namespace platform

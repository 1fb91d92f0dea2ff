// The thread on which local vendor implementations deliver the callbacks that a real SDK delivers
// on a thread of its own, so that the game's hand-over to the main thread is exercised here too.
// Callbacks run one at a time in the order they were posted.
#pragma once

#include <chrono>
#include <functional>

namespace platform {

class VendorThread {
 public:
  static void Post(std::function<void()> callback);
  static bool IsCurrent();
  // Waits until every callback posted so far, and every one those post in turn, has run; false
  // when `bound` passed first.
  static bool WaitIdle(std::chrono::milliseconds bound = std::chrono::seconds(5));
};

}  // namespace platform

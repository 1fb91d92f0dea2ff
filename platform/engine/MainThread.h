// Hands work from any thread to the main loop.
#pragma once

#include <chrono>
#include <functional>

namespace platform {

class MainThread {
 public:
  // Safe from any thread; runs on the main thread at the start of the next frame.
  static void Post(std::function<void()> call);
  static bool IsCurrent();

  // Engine side.
  static void BindToCurrentThread();
  static void RunPosted();
  static std::size_t PendingCount();
  static void Clear();
  // Blocks up to `timeout` until something is posted or Wake is called. True when woken.
  static bool WaitForWork(std::chrono::milliseconds timeout);
  // I/O threads call this when their completions are ready for the main loop.
  static void Wake();
};

}  // namespace platform

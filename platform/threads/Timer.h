// A one-shot timer on real time. The callback runs on the timer's own worker thread, so it must
// post to the main thread for anything that touches the scene.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <thread>

namespace platform {

class Timer {
 public:
  Timer();
  // Cancels a pending call and waits for a running one. Not to be destroyed from its own callback.
  ~Timer();
  Timer(const Timer&) = delete;
  Timer& operator=(const Timer&) = delete;

  // Replaces any pending call.
  void Start(std::chrono::milliseconds delay, std::function<void()> callback);
  // A call already running is not interrupted.
  void Cancel();
  bool pending() const;

 private:
  void Run();

  mutable std::mutex mutex_;
  std::condition_variable changed_;
  std::function<void()> callback_;
  std::chrono::steady_clock::time_point deadline_;
  bool armed_ = false;
  bool quit_ = false;
  std::thread worker_;
};

}  // namespace platform

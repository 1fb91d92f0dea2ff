/*
 * Runs one pending callback at a time on a worker thread that lives as long as the timer. Callers
 * change the shared state under the mutex and then notify; Run wakes up and looks at that state
 * afresh.
 */
#include "platform/threads/Timer.h"

#include <exception>
#include <string>
#include <utility>

#include "platform/engine/Console.h"

namespace platform {

// worker_ is declared last, so the mutex and the flags exist before the thread uses them.
Timer::Timer() : worker_([this] { Run(); }) {}

Timer::~Timer() {
  {
    std::lock_guard lock(mutex_);
    quit_ = true;
    armed_ = false;
  }
  changed_.notify_all();
  if (worker_.joinable()) worker_.join();
}

void Timer::Start(std::chrono::milliseconds delay, std::function<void()> callback) {
  {
    std::lock_guard lock(mutex_);
    callback_ = std::move(callback);
    deadline_ = std::chrono::steady_clock::now() + delay;
    // An empty function leaves the timer disarmed, since calling it would throw.
    armed_ = static_cast<bool>(callback_);
  }
  changed_.notify_all();
}

void Timer::Cancel() {
  {
    std::lock_guard lock(mutex_);
    armed_ = false;
    callback_ = nullptr;
  }
  changed_.notify_all();
}

bool Timer::pending() const {
  std::lock_guard lock(mutex_);
  return armed_;
}

void Timer::Run() {
  std::unique_lock lock(mutex_);
  while (!quit_) {
    if (!armed_) {
      changed_.wait(lock);
      continue;
    }
    if (std::chrono::steady_clock::now() < deadline_) {
      changed_.wait_until(lock, deadline_);
      continue;  // re-check: cancelled, restarted or spurious
    }
    auto callback = std::move(callback_);
    callback_ = nullptr;
    armed_ = false;
    // The callback runs unlocked, so it can itself call Start or Cancel.
    lock.unlock();
    try {
      callback();
    } catch (const std::exception& e) {
      Console::Error(std::string("timer callback failed: ") + e.what());
    } catch (...) {
      Console::Error("timer callback failed with an unknown exception");
    }
    lock.lock();
  }
}

}  // namespace platform

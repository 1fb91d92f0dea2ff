/*
 * Formats the console lines of vendor services and runs posted callbacks on a single worker
 * thread. The worker starts at the first use of VendorThread, takes callbacks from the front of a
 * queue and counts posts and finishes under one mutex. WaitIdle compares those two counts, and one
 * condition variable wakes both the worker and the waiters.
 */
#include "platform/vendor/VendorThread.h"

#include <condition_variable>
#include <deque>
#include <exception>
#include <mutex>
#include <string>
#include <thread>

#include "platform/engine/Console.h"
#include "platform/text/OneLine.h"
#include "platform/vendor/Vendor.h"

namespace platform {

void VendorLog(std::string_view service, std::string_view text) {
  Console::Log("[" + std::string(service) + "] " + std::string(text));
}

std::string VendorOneLine(std::string_view text, std::size_t shown) {
  return OneLine(text, shown);
}

// The quotes come on top of the limit: with 160 bytes shown, the result can reach 162.
std::string VendorQuoted(std::string_view text, std::size_t shown) {
  return "\"" + VendorOneLine(text, shown) + "\"";
}

namespace {

class Worker {
 public:
  Worker() : thread_([this] { Run(); }) {}
  // Callbacks still queued run before the join returns, because Run leaves only once the queue is
  // empty.
  ~Worker() {
    {
      std::lock_guard lock(mutex_);
      quit_ = true;
    }
    changed_.notify_all();
    thread_.join();
  }

  void Post(std::function<void()> callback) {
    {
      std::lock_guard lock(mutex_);
      queue_.push_back(std::move(callback));
      ++posted_;
    }
    changed_.notify_all();
  }

  // If A posts B while it runs, the counts go from 1 posted, 0 finished to 2 and 0, then 2 and 1
  // after A, so the wait goes on until B ends. Called from inside a callback it can only time out,
  // since that callback has not finished yet.
  bool WaitIdle(std::chrono::milliseconds bound) {
    std::unique_lock lock(mutex_);
    // A callback's own posts count before its finish does, so a chain of completions is waited
    // for whole.
    return changed_.wait_for(lock, bound, [&] { return finished_ >= posted_; });
  }

  std::thread::id id() const { return thread_.get_id(); }

 private:
  void Run() {
    std::unique_lock lock(mutex_);
    for (;;) {
      changed_.wait(lock, [this] { return quit_ || !queue_.empty(); });
      if (queue_.empty()) return;
      auto callback = std::move(queue_.front());
      queue_.pop_front();
      // Unlocked while the callback runs, so that it can post more work; Post takes the same
      // mutex.
      lock.unlock();
      try {
        callback();
      } catch (const std::exception& e) {
        Console::Error(std::string("vendor callback failed: ") + e.what());
      } catch (...) {
        Console::Error("vendor callback failed with an unknown exception");
      }
      lock.lock();
      // Counted after a failed callback too, otherwise one exception would leave WaitIdle waiting
      // for its full bound.
      ++finished_;
      changed_.notify_all();
    }
  }

  std::mutex mutex_;
  std::condition_variable changed_;
  std::deque<std::function<void()>> queue_;
  unsigned long long posted_ = 0;
  unsigned long long finished_ = 0;
  bool quit_ = false;
  std::thread thread_;  // last: starts once the rest is ready
};

Worker& TheWorker() {
  static Worker worker;
  return worker;
}

}  // namespace

void VendorThread::Post(std::function<void()> callback) {
  TheWorker().Post(std::move(callback));
}

bool VendorThread::IsCurrent() {
  return std::this_thread::get_id() == TheWorker().id();
}

bool VendorThread::WaitIdle(std::chrono::milliseconds bound) {
  return TheWorker().WaitIdle(bound);
}

}  // namespace platform

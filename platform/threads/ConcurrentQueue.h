// A queue shared between threads: any thread pushes, any thread pops.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <mutex>
#include <optional>
#include <utility>

namespace platform {

template <typename T>
class ConcurrentQueue {
 public:
  void Push(T value) {
    {
      std::lock_guard lock(mutex_);
      items_.push_back(std::move(value));
    }
    // The lock is released first, so the woken thread does not at once block on the mutex. One
    // waiter is enough for one new item.
    ready_.notify_one();
  }

  std::optional<T> TryPop() {
    std::lock_guard lock(mutex_);
    return PopLocked();
  }

  // Empty when nothing arrived within the time-out.
  std::optional<T> WaitPop(std::chrono::milliseconds timeout) {
    std::unique_lock lock(mutex_);
    // The condition is tested before sleeping and after a wake-up, so an item already queued
    // returns at once and a spurious wake-up goes on waiting.
    ready_.wait_for(lock, timeout, [this] { return !items_.empty(); });
    return PopLocked();
  }

  void Clear() {
    std::lock_guard lock(mutex_);
    items_.clear();
  }

  std::size_t Size() const {
    std::lock_guard lock(mutex_);
    return items_.size();
  }

 private:
  // The caller must hold mutex_; it is not recursive, so this helper cannot lock it again.
  std::optional<T> PopLocked() {
    if (items_.empty()) return std::nullopt;
    std::optional<T> value(std::move(items_.front()));
    items_.pop_front();
    return value;
  }

  mutable std::mutex mutex_;
  std::condition_variable ready_;
  std::deque<T> items_;
};

}  // namespace platform

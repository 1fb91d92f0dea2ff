// Multicast event. Adding and removing subscribers is safe from any thread; a subscriber that
// throws is logged and the others still run.
#pragma once

#include <atomic>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/engine/Console.h"

namespace platform {

using EventToken = std::uint64_t;

template <typename... Args>
class Event {
 public:
  using Handler = std::function<void(Args...)>;

  Event() = default;
  Event(const Event&) = delete;
  Event& operator=(const Event&) = delete;

  EventToken Add(Handler handler) { return Add(std::string(), std::move(handler)); }
  // A named subscriber: RaiseEach reports its failures by that name.
  // The check does not see the move into the dependent Entry below.
  // NOLINTNEXTLINE(performance-unnecessary-value-param)
  EventToken Add(std::string name, Handler handler) {
    auto entry = std::make_shared<Entry>();
    entry->handler = std::move(handler);
    entry->name = std::move(name);
    std::lock_guard lock(mutex_);
    entry->token = ++lastToken_;
    entries_.push_back(entry);
    return entry->token;
  }

  // A handler removed while a raise is under way is not called by it any more.
  bool Remove(EventToken token) {
    std::lock_guard lock(mutex_);
    for (auto it = entries_.begin(); it != entries_.end(); ++it) {
      if ((*it)->token == token) {
        (*it)->removed.store(true);
        entries_.erase(it);
        return true;
      }
    }
    return false;
  }

  void Clear() {
    std::lock_guard lock(mutex_);
    for (auto& e : entries_) e->removed.store(true);
    entries_.clear();
  }

  bool HasSubscribers() const {
    std::lock_guard lock(mutex_);
    return !entries_.empty();
  }

  std::size_t SubscriberCount() const {
    std::lock_guard lock(mutex_);
    return entries_.size();
  }

  void Raise(Args... args) const {
    RaiseEach(
        [](const std::string&, const std::exception* failure) {
          Console::Error(failure ? std::string("event subscriber failed: ") + failure->what()
                                 : std::string("event subscriber failed with an unknown exception"));
        },
        args...);
  }

  // Calls each subscriber separately; one that throws is reported to `onFailure` with its name
  // and the exception (null for one not derived from std::exception), and the next is still
  // called.
  template <typename OnFailure>
  void RaiseEach(const OnFailure& onFailure, Args... args) const {
    std::vector<std::shared_ptr<Entry>> snapshot;
    {
      std::lock_guard lock(mutex_);
      snapshot = entries_;
    }
    for (const auto& e : snapshot) {
      if (e->removed.load()) continue;
      try {
        e->handler(args...);
      } catch (const std::exception& ex) {
        onFailure(e->name, &ex);
      } catch (...) {
        onFailure(e->name, nullptr);
      }
    }
  }

 private:
  struct Entry {
    EventToken token = 0;
    Handler handler;
    std::string name;
    std::atomic<bool> removed{false};
  };
  mutable std::mutex mutex_;
  std::vector<std::shared_ptr<Entry>> entries_;
  EventToken lastToken_ = 0;
};

}  // namespace platform

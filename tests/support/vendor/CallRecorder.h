// What the recording doubles of vendor services keep: one entry per call, its name and its
// arguments as text, in call order. Safe from any thread.
#pragma once

#include <functional>
#include <mutex>
#include <string>
#include <vector>

namespace testing_support {

struct RecordedCall {
  std::string name;
  std::vector<std::string> args;

  friend bool operator==(const RecordedCall&, const RecordedCall&) = default;
};

class CallRecorder {
 public:
  void Record(std::string name, std::vector<std::string> args = {}) {
    RecordedCall call{std::move(name), std::move(args)};
    {
      std::lock_guard lock(mutex_);
      calls_.push_back(call);
    }
    if (onCall) onCall(call);
  }
  // Runs after each call is recorded, for a test that acts at the moment of the call.
  std::function<void(const RecordedCall&)> onCall;
  std::vector<RecordedCall> Calls() const {
    std::lock_guard lock(mutex_);
    return calls_;
  }
  // The calls of one name, in order.
  std::vector<RecordedCall> Calls(const std::string& name) const {
    std::lock_guard lock(mutex_);
    std::vector<RecordedCall> out;
    for (const auto& c : calls_)
      if (c.name == name) out.push_back(c);
    return out;
  }
  void Clear() {
    std::lock_guard lock(mutex_);
    calls_.clear();
  }

 private:
  mutable std::mutex mutex_;
  std::vector<RecordedCall> calls_;
};

}  // namespace testing_support

// An app-analytics double: records each call (parameters as "name=value"); the dependency check
// is answered with `status` on the vendor thread.
#pragma once

#include <functional>
#include <string>
#include <type_traits>
#include <variant>
#include <vector>

#include "platform/vendor/AppEvents.h"
#include "platform/vendor/VendorThread.h"
#include "tests/support/vendor/CallRecorder.h"

namespace testing_support {

// Stands in for the analytics SDK so a test can read back what was logged and choose the
// dependency result. Calls are recorded at once on the calling thread, while the dependency
// callback is posted to the vendor thread and so runs apart from its caller.
class RecordingAppEvents final : public platform::AppEvents, public CallRecorder {
 public:
  void CheckAndFixDependencies(std::function<void(platform::DependencyStatus)> done) override {
    Record("CheckAndFixDependencies");
    // `status` is copied when the check is made, so changing the field afterwards does not alter
    // an answer already posted.
    if (done) platform::VendorThread::Post([done = std::move(done), s = status] { done(s); });
  }
  void LogEvent(std::string name, std::vector<platform::AppEventParameter> parameters) override {
    std::vector<std::string> args{name};
    for (const auto& p : parameters)
      args.push_back(p.name + "=" +
                     std::visit(
                         [](const auto& v) {
                           // The branch must be chosen at compile time because `std::to_string`
                           // has no overload for a string; a floating-point 1.5 is recorded as
                           // "1.500000".
                           if constexpr (std::is_same_v<std::decay_t<decltype(v)>, std::string>)
                             return v;
                           else
                             return std::to_string(v);
                         },
                         p.value));
    Record("LogEvent", std::move(args));
  }
  void SetUserId(std::string userId) override { Record("SetUserId", {userId}); }
  void SetLogLevel(platform::AppEventsLogLevel level) override {
    Record("SetLogLevel", {std::to_string(static_cast<int>(level))});
  }

  platform::DependencyStatus status = platform::DependencyStatus::Available;
};

}  // namespace testing_support

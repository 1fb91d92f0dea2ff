// The app-analytics SDK: an asynchronous dependency check, then named events with string, integer
// and floating parameters, the user id and the SDK's log level.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace platform {

// 0 is available; every other value is a kind of failure.
enum class DependencyStatus {
  Available = 0,
  UnavailableDisabled = 1,
  UnavailableInvalid = 2,
  UnavailableMissing = 3,
  UnavailablePermission = 4,
  UnavailableUpdateRequired = 5,
  UnavailableUpdating = 6,
  UnavailableOther = 7,
};

std::string_view Name(DependencyStatus status);

enum class AppEventsLogLevel { Verbose = 0, Debug = 1, Info = 2, Warning = 3, Error = 4, Assert = 5 };

struct AppEventParameter {
  std::string name;
  std::variant<std::string, std::int64_t, double> value;
};

class AppEvents {
 public:
  virtual ~AppEvents() = default;
  // `done` gets the answer on the SDK's own thread. Events are only taken after an answer of
  // Available.
  virtual void CheckAndFixDependencies(std::function<void(DependencyStatus)> done) = 0;
  // Names of letters, digits and "_", starting with a letter, at most 40 characters.
  virtual void LogEvent(std::string name, std::vector<AppEventParameter> parameters = {}) = 0;
  virtual void SetUserId(std::string userId) = 0;
  virtual void SetLogLevel(AppEventsLogLevel level) = 0;

  // Nothing reaches an analytics service from here: the local one answers the check with the
  // AppEventsStatus setting ("available" unless it names a failure: disabled, invalid, missing,
  // permission, update_required, updating, other) and appends each call to "app-events.jsonl" in
  // the data directory.
  static std::shared_ptr<AppEvents> MakeLocal();
};

}  // namespace platform

// A crash-reporting double: records each call with its arguments.
#pragma once

#include <string>

#include "platform/vendor/CrashReports.h"
#include "tests/support/vendor/CallRecorder.h"

namespace testing_support {

// Turns each crash-reporting call into a record under the method's own name, with the arguments in
// parameter order, and keeps no other state, so a test asserts on the recorded calls alone.
class RecordingCrashReports final : public platform::CrashReports, public CallRecorder {
 public:
  void SetCustomKey(std::string key, std::string value) override { Record("SetCustomKey", {key, value}); }
  void SetUserId(std::string userId) override { Record("SetUserId", {userId}); }
  void Log(std::string message) override { Record("Log", {message}); }
  void RecordError(std::string name, std::string reason) override { Record("RecordError", {name, reason}); }
};

}  // namespace testing_support

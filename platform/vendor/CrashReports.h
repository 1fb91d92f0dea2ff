// The crash-reporting SDK of the app-analytics family: custom keys, the user id, log lines and
// caught errors that travel with the next report.
#pragma once

#include <memory>
#include <string>

namespace platform {

class CrashReports {
 public:
  virtual ~CrashReports() = default;
  virtual void SetCustomKey(std::string key, std::string value) = 0;
  virtual void SetUserId(std::string userId) = 0;
  virtual void Log(std::string message) = 0;
  // A failure the game caught and went on from: its kind and what it says.
  virtual void RecordError(std::string name, std::string reason) = 0;

  // This machine sends no crash reports: the local one appends each call to "app-events.jsonl"
  // in the data directory.
  static std::shared_ptr<CrashReports> MakeLocal();
};

}  // namespace platform

/*
 * Turns each accepted call into one line of app-events.jsonl through JournalEvent, and a refused
 * one into a console line through JournalRefused. The object keeps no state, so keys and user ids
 * are not merged or remembered here: setting a key twice gives two lines.
 */
#include "platform/vendor/CrashReports.h"

#include "platform/vendor/EventJournal.h"

namespace platform {
namespace {

constexpr std::string_view kService = "CrashReports";
constexpr std::string_view kFile = "app-events.jsonl";

class LocalCrashReports final : public CrashReports {
 public:
  void SetCustomKey(std::string key, std::string value) override {
    if (key.empty() || key.size() > 1024)
      return JournalRefused(kService, "custom key refused: empty or too long");
    // The key's name only: values carry member data.
    JournalEvent(kFile, kService, "custom_key", {{"key", key}, {"value", value}},
                 "custom key " + key.substr(0, 40) + " set");
  }

  // The id goes to the file only; the console line just says that one was set.
  void SetUserId(std::string userId) override {
    JournalEvent(kFile, kService, "user_id", {{"userId", userId}}, "user id set");
  }

  // The message is written whole to the file, while the console gets its length.
  void Log(std::string message) override {
    JournalEvent(kFile, kService, "log", {{"message", message}},
                 "log line of " + std::to_string(message.size()) + " bytes");
  }

  void RecordError(std::string name, std::string reason) override {
    if (name.empty()) return JournalRefused(kService, "error refused: no name");
    JournalEvent(kFile, kService, "error", {{"name", name}, {"reason", reason}},
                 "caught error " + name.substr(0, 40) + " recorded");
  }
};

}  // namespace

std::shared_ptr<CrashReports> CrashReports::MakeLocal() {
  return std::make_shared<LocalCrashReports>();
}

}  // namespace platform

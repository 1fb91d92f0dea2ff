/*
 * Answers the dependency check from a setting and writes accepted calls as events to a journal
 * file. CheckAndFixDependencies stores the status that LogEvent and SetUserId consult through
 * Ready, so a check has to come first; until the stored status is Available, both are dropped with
 * a refusal. SetLogLevel does not pass that gate. The stored status is the one piece of shared
 * state and sits behind a mutex, while the caller's callback is posted to VendorThread.
 */
#include "platform/vendor/AppEvents.h"

#include <cmath>
#include <mutex>
#include <optional>

#include "platform/settings/Settings.h"
#include "platform/vendor/EventJournal.h"
#include "platform/vendor/VendorThread.h"

namespace platform {

// UnavailableOther leaves the switch to share the last return, so a number outside the enumeration
// also gets a text instead of running off the end.
std::string_view Name(DependencyStatus status) {
  switch (status) {
    case DependencyStatus::Available:
      return "Available";
    case DependencyStatus::UnavailableDisabled:
      return "UnavailableDisabled";
    case DependencyStatus::UnavailableInvalid:
      return "UnavailableInvalid";
    case DependencyStatus::UnavailableMissing:
      return "UnavailableMissing";
    case DependencyStatus::UnavailablePermission:
      return "UnavailablePermission";
    case DependencyStatus::UnavailableUpdateRequired:
      return "UnavailableUpdateRequired";
    case DependencyStatus::UnavailableUpdating:
      return "UnavailableUpdating";
    case DependencyStatus::UnavailableOther:
      break;
  }
  return "UnavailableOther";
}

namespace {

constexpr std::string_view kService = "AppEvents";
constexpr std::string_view kFile = "app-events.jsonl";

std::string_view Name(AppEventsLogLevel level) {
  switch (level) {
    case AppEventsLogLevel::Verbose:
      return "Verbose";
    case AppEventsLogLevel::Debug:
      return "Debug";
    case AppEventsLogLevel::Info:
      return "Info";
    case AppEventsLogLevel::Warning:
      return "Warning";
    case AppEventsLogLevel::Error:
      return "Error";
    case AppEventsLogLevel::Assert:
      break;
  }
  return "Assert";
}

// Compares ASCII ranges directly, so the locale has no say and accented letters are refused. The
// empty test must stay first, because name[0] is read next. "level_1" passes; "1st" and "_x" fail
// on their first character.
bool IsEventName(std::string_view name) {
  if (name.empty() || name.size() > 40) return false;
  if (!((name[0] >= 'a' && name[0] <= 'z') || (name[0] >= 'A' && name[0] <= 'Z'))) return false;
  for (char c : name)
    if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_'))
      return false;
  return true;
}

// Keeps a refused name to one short log line: at most 40 bytes, with line breaks turned into
// spaces.
std::string Shown(std::string_view text) {
  std::string out(text.substr(0, 40));
  for (char& c : out)
    if (c == '\r' || c == '\n') c = ' ';
  return out;
}

// The AppEventsStatus setting; a text that names no status is a failure of its own kind.
DependencyStatus StatusSetting(std::string& why) {
  const std::string value = Settings::Text("AppEventsStatus");
  static constexpr std::pair<std::string_view, DependencyStatus> kNames[] = {
      {"available", DependencyStatus::Available},
      {"disabled", DependencyStatus::UnavailableDisabled},
      {"invalid", DependencyStatus::UnavailableInvalid},
      {"missing", DependencyStatus::UnavailableMissing},
      {"permission", DependencyStatus::UnavailablePermission},
      {"update_required", DependencyStatus::UnavailableUpdateRequired},
      {"updating", DependencyStatus::UnavailableUpdating},
      {"other", DependencyStatus::UnavailableOther},
  };
  // The match is exact and case-sensitive, so "Available" is not "available". `why` is left alone
  // on a match, so the caller has to pass it in empty.
  for (const auto& [text, status] : kNames)
    if (value == text) return status;
  why =
      " (AppEventsStatus should be available, disabled, invalid, missing, permission, update_required, "
      "updating or other)";
  return DependencyStatus::UnavailableOther;
}

class LocalAppEvents final : public AppEvents {
 public:
  // Reads the setting on each call, so a later check can replace the stored status and open or
  // close the gate for events.
  void CheckAndFixDependencies(std::function<void(DependencyStatus)> done) override {
    std::string why;
    const DependencyStatus status = StatusSetting(why);
    {
      std::lock_guard lock(mutex_);
      status_ = status;
    }
    JournalEvent(kFile, kService, "dependency_check",
                 {{"status", static_cast<int>(status)}, {"statusName", Name(status)}},
                 "dependency check: " + std::string(Name(status)) + why);
    // Posted after status_ is set, so the callback can log events at once. It carries its own copy
    // of the status, which a later check cannot change. An empty function is skipped, as calling
    // one would throw.
    if (done) VendorThread::Post([done = std::move(done), status] { done(status); });
  }

  void LogEvent(std::string name, std::vector<AppEventParameter> parameters) override {
    if (!Ready("event")) return;
    if (!IsEventName(name))
      return JournalRefused(
          kService,
          "event \"" + Shown(name) + "\" refused: a name is a letter, then letters, digits or _, 40 at most");
    nlohmann::ordered_json fields = nlohmann::ordered_json::object();
    nlohmann::ordered_json params = nlohmann::ordered_json::object();
    // One bad parameter refuses the whole event, since nothing is journaled before the loop ends.
    // When a name occurs twice, the later value replaces the earlier one.
    for (const auto& p : parameters) {
      if (!IsEventName(p.name))
        return JournalRefused(kService,
                              "event " + name + " refused: bad parameter name \"" + Shown(p.name) + "\"");
      // JSON has no form for NaN or infinity, so they are stopped here; strings and integers skip
      // this test.
      if (const auto* d = std::get_if<double>(&p.value); d && !std::isfinite(*d))
        return JournalRefused(kService,
                              "event " + name + " refused: parameter " + p.name + " is not a number");
      // The visit stores each value under its own type, so the integer 5 stays 5 and the double 5
      // is written as 5.0.
      std::visit([&](const auto& v) { params[p.name] = v; }, p.value);
    }
    fields["name"] = name;
    fields["parameters"] = params;
    JournalEvent(kFile, kService, "event", fields,
                 "event " + name + " with " + std::to_string(parameters.size()) + " parameters");
  }

  void SetUserId(std::string userId) override {
    if (!Ready("user id")) return;
    // The id goes into the journal fields only; the summary text leaves it out.
    JournalEvent(kFile, kService, "user_id", {{"userId", userId}}, "user id set");
  }

  void SetLogLevel(AppEventsLogLevel level) override {
    JournalEvent(kFile, kService, "log_level",
                 {{"level", static_cast<int>(level)}, {"levelName", Name(level)}},
                 "log level " + std::string(Name(level)));
  }

 private:
  // Journals the reason itself, so callers just return on false. Before any check the text ends in
  // "dependencies not checked yet"; after a "disabled" answer it ends in "dependencies
  // UnavailableDisabled".
  bool Ready(std::string_view what) {
    std::lock_guard lock(mutex_);
    if (!status_) {
      JournalRefused(kService, std::string(what) + " dropped: dependencies not checked yet");
      return false;
    }
    if (*status_ != DependencyStatus::Available) {
      JournalRefused(kService, std::string(what) + " dropped: dependencies " + std::string(Name(*status_)));
      return false;
    }
    return true;
  }

  std::mutex mutex_;
  // Empty until the first check, which keeps "not asked" apart from "asked and failed". Guarded by
  // mutex_.
  std::optional<DependencyStatus> status_;
};

}  // namespace

std::shared_ptr<AppEvents> AppEvents::MakeLocal() {
  return std::make_shared<LocalAppEvents>();
}

}  // namespace platform

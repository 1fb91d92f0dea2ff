// What the game's leaf services handed to the vendor doubles, read back in the form a test
// asserts on: analytics error events, log-collection messages and connection reports.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "core/IntegerText.h"
#include "core/records/ConnectionDataLog.h"
#include "platform/vendor/Analytics.h"
#include "platform/vendor/Vendor.h"
#include "tests/support/vendor/RecordingAnalytics.h"
#include "tests/support/vendor/RecordingLogCollection.h"

namespace testing_support {

// Analytics and log collection swapped for recording doubles while it lives.
struct RecordedServices {
  std::shared_ptr<RecordingAnalytics> analytics = std::make_shared<RecordingAnalytics>();
  platform::ScopedVendor<platform::Analytics> analyticsSwap{analytics};
  std::shared_ptr<RecordingLogCollection> logService = std::make_shared<RecordingLogCollection>();
  platform::ScopedVendor<platform::LogCollection> logServiceSwap{logService};
};

// Appends each design event's name to `names` as it is sent (main-thread senders only).
inline void CollectDesignEvents(RecordingAnalytics& analytics, std::vector<std::string>& names) {
  analytics.onCall = [&names](const RecordedCall& call) {
    if (call.name == "AddDesignEvent") names.push_back(call.args.at(0));
  };
}

// The messages of the error events of one severity, in order.
inline std::vector<std::string> ErrorEvents(const RecordingAnalytics& analytics,
                                            platform::ErrorSeverity severity) {
  std::vector<std::string> messages;
  for (const auto& call : analytics.Calls("AddErrorEvent"))
    if (call.args.at(0) == platform::Name(severity)) messages.push_back(call.args.at(1));
  return messages;
}

// The fields of each event posted, by name.
inline std::vector<std::map<std::string, std::string>> PostedForms(const RecordingLogCollection& logs) {
  std::vector<std::map<std::string, std::string>> forms;
  for (const auto& call : logs.Calls("PostEvent")) {
    std::map<std::string, std::string> form;
    for (std::size_t i = 1; i < call.args.size(); ++i) {
      const std::string& field = call.args[i];
      const auto equals = field.find('=');
      form[field.substr(0, equals)] = equals == std::string::npos ? std::string() : field.substr(equals + 1);
    }
    forms.push_back(std::move(form));
  }
  return forms;
}

// The single-message events posted (LogglyLogging::Log(message, extra)), in order.
inline std::vector<std::string> PostedMessages(const RecordingLogCollection& logs) {
  std::vector<std::string> messages;
  for (auto& form : PostedForms(logs))
    if (auto it = form.find("Message"); it != form.end()) messages.push_back(it->second);
  return messages;
}

// The connection reports posted, with the fields a report form carries.
inline std::vector<ConnectionDataLog> PostedReports(const RecordingLogCollection& logs) {
  std::vector<ConnectionDataLog> reports;
  for (auto& form : PostedForms(logs)) {
    if (form["LogType"] != "ConnectionDataLog") continue;
    ConnectionDataLog report;
    report.gameSessionID = form["gameSessionID"];
    report.gameSessionConnectionCounter =
        IntegerText::Parse<int>(form["gameSessionConnectionCounter"]).value_or(-1);
    report.gameID = IntegerText::Parse<int>(form["GameID"]).value_or(-1);
    report.startConnection = form["StartConnection"];
    report.endConnection = form["EndConnection"];
    report.connectionTotalSeconds = form["ConnectionTotalSeconds"];
    report.endConnectionReason = form["EndConnectionReason"];
    reports.push_back(std::move(report));
  }
  return reports;
}

}  // namespace testing_support

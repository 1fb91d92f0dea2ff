// Diagnostics out of the device: single events and connection reports as form posts to the
// log-collection service. Posts are started and not awaited; a post that fails is lost.
//
// This manager posts single events and connection reports only; it does not upload logs, texts or
// screenshots to the blob store.
#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/SingletonBase.h"

struct ConnectionDataLog;

class LogglyLogging : public SingletonBase<LogglyLogging> {
 public:
  using Form = std::vector<std::pair<std::string, std::string>>;

  // "Device_Model", "MemberID", "AppRuntime".
  static Form BuildBaseForm();
  // The base form, "Message", "GameID" when a live game has an id above 0, "Extra" when not empty;
  // posted under the tag "clienterror".
  static void Log(std::string_view message, std::string_view extra);
  // A connection report of the game socket, posted under the same tag.
  static void Log(const ConnectionDataLog& record, std::string_view logType);
  // The form of a connection report, fields in their order.
  static Form ConnectionReportForm(const ConnectionDataLog& record, std::string_view logType);
  // Real seconds since start, rounded half to even.
  static long long AppRuntime();
};

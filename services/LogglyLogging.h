// Diagnostics out of the device: single events and connection reports as form posts to the
// log-collection service, and the in-app log, texts and screenshots as uploads to the blob store
// (whose addresses the help desk hands to support) with a bulk announcement of the log. Uploads
// and posts are started and not awaited, except by the waiting form of the log upload; one that
// fails is lost, and its address is handed over in any case.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/SingletonBase.h"
#include "platform/engine/Routine.h"
#include "platform/engine/StaticReset.h"
#include "platform/vendor/BlobStorage.h"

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

  // The address of the log text the last BulkLog uploaded; empty until then.
  static inline std::string AzureLogLink;
  FRESH_PER_TEST(AzureLogLink);

  // Uploads the text under "client" as "<UTC time>_<member>_<game>.txt", keeps its address in
  // AzureLogLink and announces it with a new GUID to the log service; gives that GUID at once.
  static std::string BulkLog(std::string_view text);
  // The same two uploads with another new GUID, ending when both have ended; AzureLogLink stays.
  static platform::Routine BulkLogCoroutine(std::string text);
  // Uploads the text under "client" as "<UTC time>_<member>_<game>_ping.txt"; `address` is set at once.
  static platform::BlobUpload SendText(std::string_view text, std::string& address);
  // Uploads a PNG picture under "screenshots" as "<UTC time>_<member>_<game>.png"; `address` is set
  // at once; gives the running upload.
  static platform::BlobUpload SendImage(std::vector<std::uint8_t> png, std::string& address);
  // "<UTC time as yyyy-MM-ddTHH:mm:ss>_<member id>_<live game id, 0 without one>" + suffix.
  static std::string BlobName(std::string_view suffix);
};

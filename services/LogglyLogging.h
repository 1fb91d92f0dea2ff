// Diagnostics out of the device: single events and connection reports as form posts to the
// log-collection service, and the in-app log, texts and screenshots as uploads to the blob store
// (whose addresses the help desk hands to support) with a bulk announcement of the log. Uploads
// and posts are started and not awaited, except by the waiting form of the log upload; one that
// fails is lost, and its address and GUID are handed over in any case.
#pragma once

#include <cstdint>
#include <functional>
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

  // The address of the log text the last BulkLog(text) uploaded; empty until then.
  static inline std::string AzureLogLink;
  FRESH_PER_TEST(AzureLogLink);

  using GuidCallback = std::function<void(const std::string& guid)>;
  // Set by BulkLog(text, callback) and cleared by every BulkLog: called with _Guid when that
  // upload ends, unless another BulkLog came first.
  // NOLINTNEXTLINE(bugprone-reserved-identifier): the members' given names.
  static inline GuidCallback _ContinueDelegate;
  FRESH_PER_TEST(_ContinueDelegate);
  // NOLINTNEXTLINE(bugprone-reserved-identifier)
  static inline std::string _Guid;
  FRESH_PER_TEST(_Guid);

  // Uploads the text under "client" (console: "Uploaded: " + name, then "Uploaded to: " + address
  // when it ends), keeps its address in AzureLogLink and announces it with a new GUID to the log
  // service under the tag "bulk"; gives that GUID at once, before either has ended.
  static std::string BulkLog(std::string_view text);
  // The same, keeping the GUID in _Guid and calling `callback` with it when the upload ends;
  // AzureLogLink stays.
  static void BulkLog(std::string_view text, GuidCallback callback);
  // The same upload with another new GUID, then the announcement once it has ended; ends when both
  // have. AzureLogLink stays.
  static platform::Routine BulkLogCoroutine(std::string text);
  // Uploads the text under "client" as BlobName("_ping.txt"); `address` is set at once.
  static platform::BlobUpload SendText(std::string_view text, std::string& address);
  // Uploads a PNG picture under "screenshots" as BlobName(".png"); `address` is set at once; gives
  // the running upload.
  static platform::BlobUpload SendImage(std::vector<std::uint8_t> png, std::string& address);
  // "<UTC time as yyyy-MM-ddTHH:mm:ss>_<member id>_<live game id, 0 without one>_<32 random hex>"
  // + suffix. The random part keeps two uploads within a second apart and the public links
  // unguessable from a member id and a time.
  static std::string BlobName(std::string_view suffix);
};

/*
 * Builds diagnostic forms for the log-collection service and uploads texts and pictures to the
 * blob store under generated names. Post, PostBulk, Upload and SendImage look their vendor service
 * up at each call, and drop the item with a console line when there is none. The three log uploads
 * share StartLogUpload and differ in when they post the announcement and in what happens at the
 * end. The pending callback and its GUID are static, so one callback at most is waiting, that of
 * the latest log upload.
 */
#include "services/LogglyLogging.h"

#include <cmath>
#include <memory>
#include <string>
#include <utility>

#include "core/UserPrefs.h"
#include "core/records/ConnectionDataLog.h"
#include "core/records/RoomRecords.h"
#include "platform/crypto/Encoding.h"
#include "platform/crypto/Random.h"
#include "platform/engine/Clock.h"
#include "platform/engine/Console.h"
#include "platform/engine/Registry.h"
#include "platform/engine/Time.h"
#include "platform/settings/SystemInfo.h"
#include "platform/text/Format.h"
#include "platform/vendor/LogCollection.h"
#include "platform/vendor/Vendor.h"

namespace {

constexpr const char* kTag = "clienterror";
constexpr const char* kBulkTag = "bulk";
constexpr const char* kTextContainer = "client";
constexpr const char* kPictureContainer = "screenshots";
// Each byte becomes two hex digits, so 16 bytes give 32 characters in the name.
constexpr std::size_t kNameRandomBytes = 16;

// Started and dropped: the service's own line tells how it went, and a lost post is acceptable.
void Post(LogglyLogging::Form form) {
  auto service = platform::Vendor<platform::LogCollection>::Get();
  if (!service) {
    // Only the number of fields is printed, so the event's contents stay out of the console.
    platform::Console::Log("LogglyLogging: no log-collection service; a diagnostic event of " +
                           std::to_string(form.size()) + " fields is dropped");
    return;
  }
  service->PostEvent(kTag, std::move(form));
}

platform::LogPost PostBulk(LogglyLogging::Form form) {
  auto service = platform::Vendor<platform::LogCollection>::Get();
  if (!service) {
    platform::Console::Log("LogglyLogging: no log-collection service; the log announcement is dropped");
    // The caller gets a default LogPost; BulkLogCoroutine awaits it just as it would one from the
    // service.
    return {};
  }
  return service->PostBulk(kBulkTag, std::move(form));
}

// The log text's announcement, made before its upload starts: the base form, "Message", "GUID".
LogglyLogging::Form BulkForm(std::string_view text, const std::string& guid) {
  LogglyLogging::Form form = LogglyLogging::BuildBaseForm();
  form.emplace_back("Message", std::string(text));
  form.emplace_back("GUID", guid);
  return form;
}

void PrintUploaded(const platform::BlobUpload& upload) {
  platform::Console::Log("Uploaded to: " + upload.address());
}

platform::BlobUpload Upload(const char* container, std::string name, std::string text,
                            platform::BlobStorage::Done done) {
  auto store = platform::Vendor<platform::BlobStorage>::Get();
  if (!store) {
    platform::Console::Log("LogglyLogging: no blob store; the upload of a text is dropped");
    // No upload starts and `done` is not called; the callers read address() from this default
    // value.
    return {};
  }
  return store->UploadText(container, std::move(name), std::move(text), std::move(done));
}

// Steps shared by every form of the log upload: the delegate cleared (and `continueWith` put in
// its place, before the upload can end), the announcement built under the GUID, the blob named
// and the upload started.
struct LogUpload {
  std::string guid;
  LogglyLogging::Form form;
  platform::BlobUpload upload;
};

LogUpload StartLogUpload(std::string_view text, std::string guid, platform::BlobStorage::Done done,
                         LogglyLogging::GuidCallback continueWith = nullptr) {
  // Clearing comes first and happens for each log upload, so the callback of an earlier one still
  // running is not called any more.
  LogglyLogging::_ContinueDelegate = nullptr;
  LogUpload started;
  started.guid = std::move(guid);
  // `guid` has been moved from by now; from here on the id must be read from started.guid.
  started.form = BulkForm(text, started.guid);
  // An empty callback leaves the delegate cleared and _Guid at its previous value. Otherwise both
  // are set before the upload starts, because its completion compares the GUID and needs the
  // delegate.
  if (continueWith) {
    LogglyLogging::_Guid = started.guid;
    LogglyLogging::_ContinueDelegate = std::move(continueWith);
  }
  std::string name = LogglyLogging::BlobName(".txt");
  platform::Console::Log("Uploaded: " + name);
  // The text is copied into a string of its own, because the upload can still be running after the
  // caller's view has ended.
  started.upload = Upload(kTextContainer, std::move(name), std::string(text), std::move(done));
  return started;
}

}  // namespace

std::string LogglyLogging::BlobName(std::string_view suffix) {
  const auto now = std::chrono::time_point_cast<std::chrono::milliseconds>(platform::Clock::UtcNow());
  // Without a live game the id part is 0, so the name keeps the same number of parts.
  const long long gameId = UserPrefs::CurrentGame ? UserPrefs::CurrentGame->GameId : 0;
  return platform::FormatDate(now, "yyyy-MM-ddTHH:mm:ss") + "_" + std::to_string(UserPrefs::MemberId()) +
         "_" + std::to_string(gameId) + "_" + platform::ToHex(platform::RandomBytes(kNameRandomBytes)) +
         std::string(suffix);
}

std::string LogglyLogging::BulkLog(std::string_view text) {
  LogUpload started = StartLogUpload(text, platform::NewGuid(), PrintUploaded);
  AzureLogLink = started.upload.address();
  PostBulk(std::move(started.form));
  return started.guid;
}

void LogglyLogging::BulkLog(std::string_view text, GuidCallback callback) {
  // The completion keeps its own copy of the GUID to recognise its upload. If A is running when B
  // starts with a callback, _Guid becomes B and A's completion returns at the comparison. If B has
  // no callback, _Guid is still A but the delegate is empty, which stops A as well.
  const std::string guid = platform::NewGuid();
  LogUpload started = StartLogUpload(
      text, guid,
      [guid](const platform::BlobUpload& upload) {
        PrintUploaded(upload);
        // A later BulkLog has cleared or replaced the delegate: it is not this upload's any more.
        if (_Guid != guid || !_ContinueDelegate) return;
        // Taken out before it is called, so that it runs once, and a callback that starts another
        // BulkLog can store a new delegate without destroying the function being run.
        GuidCallback call = std::exchange(_ContinueDelegate, nullptr);
        call(_Guid);
      },
      std::move(callback));
  PostBulk(std::move(started.form));
}

// Takes the text by value: a coroutine keeps its parameters in its frame, whereas a view could
// outlive the caller's string.
platform::Routine LogglyLogging::BulkLogCoroutine(std::string text) {
  LogUpload started = StartLogUpload(text, platform::NewGuid(), PrintUploaded);
  // Unlike both BulkLog forms, which post right after starting the upload, this one holds the
  // announcement back until the wait is over.
  co_await started.upload;
  const platform::LogPost post = PostBulk(std::move(started.form));
  co_await post;
}

platform::BlobUpload LogglyLogging::SendText(std::string_view text, std::string& address) {
  platform::BlobUpload upload =
      Upload(kTextContainer, BlobName("_ping.txt"), std::string(text), PrintUploaded);
  address = upload.address();
  return upload;
}

platform::BlobUpload LogglyLogging::SendImage(std::vector<std::uint8_t> png, std::string& address) {
  auto store = platform::Vendor<platform::BlobStorage>::Get();
  if (!store) {
    platform::Console::Log("LogglyLogging: no blob store; the upload of a picture is dropped");
    // Cleared so that a value left from an earlier call is not taken for this picture's address.
    address.clear();
    return {};
  }
  platform::BlobUpload upload =
      store->UploadPicture(kPictureContainer, BlobName(".png"), std::move(png), PrintUploaded);
  address = upload.address();
  return upload;
}

// Halves go to the even neighbour: 2.5 seconds give 2 and 3.5 give 4, where std::round would give
// 3 and 4.
long long LogglyLogging::AppRuntime() {
  // nearbyint follows the default rounding mode, which is to nearest with halves to even.
  return static_cast<long long>(std::nearbyint(platform::Time::realtimeSinceStartup()));
}

LogglyLogging::Form LogglyLogging::BuildBaseForm() {
  return {{"Device_Model", platform::SystemInfo::deviceModel()},
          {"MemberID", std::to_string(UserPrefs::MemberId())},
          {"AppRuntime", std::to_string(AppRuntime())}};
}

void LogglyLogging::Log(std::string_view message, std::string_view extra) {
  Form form = BuildBaseForm();
  form.emplace_back("Message", std::string(message));
  if (UserPrefs::CurrentGame && UserPrefs::CurrentGame->GameId > 0)
    form.emplace_back("GameID", std::to_string(UserPrefs::CurrentGame->GameId));
  // An empty extra leaves the field out of the form altogether instead of sending it blank.
  if (!extra.empty()) form.emplace_back("Extra", std::string(extra));
  Post(std::move(form));
}

LogglyLogging::Form LogglyLogging::ConnectionReportForm(const ConnectionDataLog& record,
                                                        std::string_view logType) {
  // Each interval adds one bracketed entry followed by a space, such as "[pause: a - resume: b |
  // total seconds 12] ". Without pauses the field is sent empty.
  std::string pauses;
  for (const PauseLogInterval& interval : record.pauses)
    pauses += "[pause: " + interval.pause + " - resume: " + interval.resume + " | total seconds " +
              interval.pauseTotalSeconds + "] ";
  // Does not start from the base form: the model goes under "Device", not "Device_Model". The game
  // id comes from the record, while the member id and the run time are read at the moment the form
  // is built.
  return {{"AppVersion", AppVersionBO::CURRENT_VERSION},
          {"AppVersionBuild", AppVersionBO::CURRENT_BUILD},
          {"Device", platform::SystemInfo::deviceModel()},
          {"DeviceOS", platform::SystemInfo::operatingSystemName()},
          {"LogType", std::string(logType)},
          {"AppRuntime", std::to_string(AppRuntime())},
          {"gameSessionID", record.gameSessionID},
          {"gameSessionConnectionCounter", std::to_string(record.gameSessionConnectionCounter)},
          {"MemberID", std::to_string(UserPrefs::MemberId())},
          {"GameID", std::to_string(record.gameID)},
          {"StartConnection", record.startConnection},
          {"EndConnection", record.endConnection},
          {"ConnectionTotalSeconds", record.connectionTotalSeconds},
          {"EndConnectionReason", record.endConnectionReason},
          {"PausesAmount", std::to_string(record.pauses.size())},
          {"Pauses", std::move(pauses)}};
}

void LogglyLogging::Log(const ConnectionDataLog& record, std::string_view logType) {
  Post(ConnectionReportForm(record, logType));
}

REGISTER_COMPONENT(LogglyLogging);

// Diagnostic events and connection reports as the log service receives them: fields, order and
// values, over a loopback service.
#include "services/LogglyLogging.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/UserPrefs.h"
#include "core/records/ConnectionDataLog.h"
#include "core/records/RoomRecords.h"
#include "platform/engine/Component.h"
#include "platform/engine/Console.h"
#include "platform/engine/Routine.h"
#include "platform/engine/SceneObject.h"
#include "platform/net/Http.h"
#include "platform/settings/Settings.h"
#include "platform/vendor/BlobStorage.h"
#include "platform/vendor/LogCollection.h"
#include "platform/vendor/Vendor.h"
#include "tests/support/LoopbackHttpServer.h"
#include "tests/support/TestEngine.h"
#include "tests/support/vendor/RecordingBlobStorage.h"
#include "tests/support/vendor/RecordingLogCollection.h"

namespace {

using platform::ConsoleCapture;
using platform::Settings;
using testing_support::LoopbackHttpServer;
using testing_support::ScriptedReply;
using testing_support::TestEngine;
using Fields = std::vector<std::pair<std::string, std::string>>;

const std::string kToken = "7d2f0a9e-31b4-4c58-a6e2-0b9c8d7e6f51";
const std::string kPath = "/inputs/" + kToken + "/tag/clienterror/";

Fields Decode(std::string_view body) {
  Fields fields;
  while (!body.empty()) {
    const std::size_t amp = body.find('&');
    const std::string_view pair = body.substr(0, amp);
    const std::size_t eq = pair.find('=');
    fields.emplace_back(
        platform::Http::Unescape(pair.substr(0, eq)),
        eq == std::string_view::npos ? std::string() : platform::Http::Unescape(pair.substr(eq + 1)));
    body = amp == std::string_view::npos ? std::string_view() : body.substr(amp + 1);
  }
  return fields;
}

// A fresh engine and a loopback log service the local log collection posts to.
struct LogService {
  LogService() {
    Settings::Override("LogCollectionUrl", server.Url("/"));
    Settings::Override("LogCollectionToken", kToken);
    Settings::Override("DeviceModel", "Pixel 7");
    Settings::Override("SystemName", "Android");
    ScriptedReply ok;
    ok.body = R"({"response":"ok"})";
    server.Reply("POST", kPath, ok);
    UserPrefs::SetMemberId(48213);
  }
  ~LogService() { EXPECT_FALSE(console.Contains(kToken)); }

  // Real time since start is exactly `seconds`.
  void StartedSecondsAgo(double seconds) {
    engine.AdvanceClock(seconds);
    engine.engine().RunFrame();
  }

  // The fields of the one post the service received.
  Fields Received() {
    EXPECT_TRUE(engine.RunUntil([&] { return !server.Requests().empty(); }, 10));
    const auto requests = server.Requests();
    if (requests.size() != 1) {
      ADD_FAILURE() << requests.size() << " posts";
      return {};
    }
    EXPECT_EQ(requests[0].path, kPath);
    return Decode(requests[0].body);
  }

  TestEngine engine;
  ConsoleCapture console;
  LoopbackHttpServer server;
};

TEST(LogglyLogging, ASingleEventCarriesTheGameAndExtraOnlyWhenThereAreAny) {
  struct Case {
    const char* label;
    std::optional<int> gameId;  // none: no current game record
    std::string extra;
    Fields tail;  // after the base form and the message
  };
  const std::vector<Case> cases = {
      {"no game, no extra", std::nullopt, "", {}},
      {"game id 0", 0, "", {}},
      {"live game and extra", 9071, "seat=2&card=QS", {{"GameID", "9071"}, {"Extra", "seat=2&card=QS"}}},
      {"extra without game", std::nullopt, "x", {{"Extra", "x"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    LogService service;
    if (c.gameId) UserPrefs::CurrentGame.emplace().GameId = *c.gameId;
    service.StartedSecondsAgo(3);

    LogglyLogging::Log("Connection lost. Reason: timed out", c.extra);

    Fields expected = {{"Device_Model", "Pixel 7"},
                       {"MemberID", "48213"},
                       {"AppRuntime", "3"},
                       {"Message", "Connection lost. Reason: timed out"}};
    expected.insert(expected.end(), c.tail.begin(), c.tail.end());
    EXPECT_EQ(service.Received(), expected);
  }
}

TEST(LogglyLogging, AppRuntimeRoundsHalfSecondsToEven) {
  const std::vector<std::pair<double, const char*>> cases = {
      {2.5, "2"}, {3.5, "4"}, {2.49, "2"}, {2.51, "3"}, {0.5, "0"}};
  for (const auto& [seconds, expected] : cases) {
    SCOPED_TRACE(seconds);
    LogService service;
    service.StartedSecondsAgo(seconds);
    LogglyLogging::Log("m", "");
    const Fields fields = service.Received();
    ASSERT_EQ(fields.size(), 4u);
    EXPECT_EQ(fields[2], (std::pair<std::string, std::string>{"AppRuntime", expected}));
  }
}

ConnectionDataLog Report() {
  ConnectionDataLog record;
  record.gameSessionID = "b1f3c2d4-7e8a-4b9c-9d0e-1f2a3b4c5d6e";
  record.gameSessionConnectionCounter = 3;
  record.gameID = 77120;
  record.startConnection = "01/01/2026 11:58:10";
  record.endConnection = "01/01/2026 12:00:02";
  record.connectionTotalSeconds = "112";
  record.endConnectionReason = "Heartbeat timeout";
  return record;
}

Fields ReportFields(std::string pausesAmount, std::string pauses) {
  return {{"AppVersion", "2.14.0"},
          {"AppVersionBuild", "311"},
          {"Device", "Pixel 7"},
          {"DeviceOS", "Android"},
          {"LogType", "ConnectionDataLog"},
          {"AppRuntime", "4"},
          {"gameSessionID", "b1f3c2d4-7e8a-4b9c-9d0e-1f2a3b4c5d6e"},
          {"gameSessionConnectionCounter", "3"},
          {"MemberID", "48213"},
          {"GameID", "77120"},
          {"StartConnection", "01/01/2026 11:58:10"},
          {"EndConnection", "01/01/2026 12:00:02"},
          {"ConnectionTotalSeconds", "112"},
          {"EndConnectionReason", "Heartbeat timeout"},
          {"PausesAmount", std::move(pausesAmount)},
          {"Pauses", std::move(pauses)}};
}

TEST(LogglyLogging, AConnectionReportSendsItsFieldsInOrderWithEachPauseBracketed) {
  struct Case {
    const char* label;
    std::vector<PauseLogInterval> pauses;
    Fields expected;
  };
  const std::vector<Case> cases = {
      {"no pauses", {}, ReportFields("0", "")},
      {"two pauses",
       {{"01/01/2026 11:58:40", "01/01/2026 11:59:00", "20"},
        {"01/01/2026 11:59:30", "01/01/2026 11:59:31", "1"}},
       ReportFields("2",
                    "[pause: 01/01/2026 11:58:40 - resume: 01/01/2026 11:59:00 | total seconds 20] "
                    "[pause: 01/01/2026 11:59:30 - resume: 01/01/2026 11:59:31 | total seconds 1] ")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    LogService service;
    // The report names its own game, not the live one.
    UserPrefs::CurrentGame.emplace().GameId = 5;
    AppVersionBO::CURRENT_VERSION = "2.14.0";
    AppVersionBO::CURRENT_BUILD = "311";
    service.StartedSecondsAgo(3.5);
    ConnectionDataLog record = Report();
    record.pauses = c.pauses;

    LogglyLogging::Log(record, "ConnectionDataLog");

    EXPECT_EQ(service.Received(), c.expected);
  }
}

TEST(LogglyLogging, AFailedPostIsLostWithoutRetryAndTheCallerLearnsNothing) {
  LogService service;
  ScriptedReply refused;
  refused.status = 503;
  service.server.Reply("POST", kPath, refused);

  LogglyLogging::Log("COMM 13 from EXE", "");
  LogglyLogging::Log(Report(), "ConnectionDataLog");

  ASSERT_TRUE(service.engine.RunUntil([&] { return service.server.Requests().size() == 2; }, 10));
  service.engine.Step(90);
  EXPECT_EQ(service.server.Requests().size(), 2u);
  EXPECT_EQ(service.console.Count("failed: HTTP 503"), 2);
}

TEST(LogglyLogging, AnUnconfiguredServiceDropsTheEventWithALineAndNoRequest) {
  LogService service;
  Settings::Override("LogCollectionUrl", "");
  LogglyLogging::Log("COMM 13 from EXE", "");
  service.engine.RunFrames(3);
  EXPECT_TRUE(service.server.Requests().empty());
  EXPECT_TRUE(service.console.Contains("no LogCollectionUrl is set"));
}

}  // namespace

namespace {

using testing_support::RecordingBlobStorage;
using testing_support::RecordingLogCollection;

struct Uploads {
  Uploads() {
    UserPrefs::SetMemberId(48213);
    engine.RunFrames(1);
  }
  TestEngine engine;
  std::shared_ptr<RecordingBlobStorage> blobs = std::make_shared<RecordingBlobStorage>();
  platform::ScopedVendor<platform::BlobStorage> blobSwap{blobs};
  std::shared_ptr<RecordingLogCollection> logs = std::make_shared<RecordingLogCollection>();
  platform::ScopedVendor<platform::LogCollection> logSwap{logs};
};

// The test clock starts at 2026-01-01 12:00:00 UTC.
TEST(LogglyLoggingUploads, TextsAndPicturesAreNamedByTimeMemberAndGameInTheirContainers) {
  struct Case {
    const char* label;
    std::optional<int> gameId;
    const char* game;
  };
  for (const Case& c : {Case{"no game", std::nullopt, "0"}, Case{"at the table", 9071, "9071"}}) {
    SCOPED_TRACE(c.label);
    Uploads u;
    if (c.gameId) UserPrefs::CurrentGame.emplace().GameId = *c.gameId;
    const std::string stem = "2026-01-01T12:00:00_48213_" + std::string(c.game);
    EXPECT_EQ(LogglyLogging::BlobName(".txt"), stem + ".txt");

    EXPECT_EQ(LogglyLogging::AzureLogLink, "");
    const std::string guid = LogglyLogging::BulkLog("whole log");
    EXPECT_EQ(guid.size(), 36u);
    EXPECT_EQ(LogglyLogging::AzureLogLink, "https://blobs.test/client/" + stem + ".txt");

    std::string pingAddress;
    LogglyLogging::SendText("48,52", pingAddress);
    EXPECT_EQ(pingAddress, "https://blobs.test/client/" + stem + "_ping.txt");

    const std::vector<std::uint8_t> png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    std::string pictureAddress;
    const platform::BlobUpload upload = LogglyLogging::SendImage(png, pictureAddress);
    EXPECT_EQ(pictureAddress, "https://blobs.test/screenshots/" + stem + ".png");
    EXPECT_EQ(upload.address(), pictureAddress);
    EXPECT_FALSE(upload.done()) << "the upload is still running when the address is handed over";

    const auto calls = u.blobs->Calls();
    ASSERT_EQ(calls.size(), 3u);
    EXPECT_EQ(calls[0],
              (testing_support::RecordedCall{"UploadText", {"client", stem + ".txt", "whole log"}}));
    EXPECT_EQ(calls[1],
              (testing_support::RecordedCall{"UploadText", {"client", stem + "_ping.txt", "48,52"}}));
    EXPECT_EQ(calls[2].name, "UploadPicture");
    EXPECT_EQ(calls[2].args.at(0), "screenshots");
    EXPECT_EQ(calls[2].args.at(1), stem + ".png");

    const auto bulk = u.logs->Calls("PostBulk");
    ASSERT_EQ(bulk.size(), 1u);
    EXPECT_EQ(bulk[0].args.front(), "bulklog");
    EXPECT_NE(std::find(bulk[0].args.begin(), bulk[0].args.end(), "GUID=" + guid), bulk[0].args.end());
    EXPECT_NE(std::find(bulk[0].args.begin(), bulk[0].args.end(), "Message=whole log"), bulk[0].args.end());
    u.engine.RunFrames(1);
    EXPECT_TRUE(upload.done());
  }
}

TEST(LogglyLoggingUploads, TheWaitingLogUploadEndsWhenBothHaveEndedAndKeepsTheLink) {
  Uploads u;
  const std::string firstGuid = LogglyLogging::BulkLog("first");
  const std::string link = LogglyLogging::AzureLogLink;
  u.blobs->holdReplies = true;
  u.logs->holdReplies = true;

  auto& host = platform::SceneObject::Create("Host");
  struct Host : platform::Component {};
  platform::RoutineHandle waiting =
      host.AddComponent<Host>().StartRoutine(LogglyLogging::BulkLogCoroutine("second"));
  u.engine.RunFrames(3);
  EXPECT_FALSE(waiting.done());
  u.blobs->uploads.back().Finish(201, {});
  u.engine.RunFrames(2);
  EXPECT_FALSE(waiting.done()) << "the log service has not answered yet";
  u.logs->posts.back().Finish(200, {});
  u.engine.RunFrames(2);
  EXPECT_TRUE(waiting.done());

  EXPECT_EQ(LogglyLogging::AzureLogLink, link);
  const auto bulk = u.logs->Calls("PostBulk");
  ASSERT_EQ(bulk.size(), 2u);
  EXPECT_EQ(std::find(bulk[1].args.begin(), bulk[1].args.end(), "GUID=" + firstGuid), bulk[1].args.end())
      << "another GUID";
  EXPECT_EQ(u.blobs->Calls("UploadText").back().args.at(2), "second");
}

}  // namespace

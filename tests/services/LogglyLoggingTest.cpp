// Diagnostic events, connection reports and log uploads as the log service and the blob store
// receive them: fields, order, values, names and the order of the transfers, over loopback
// services.
#include "services/LogglyLogging.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <optional>
#include <regex>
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
#include "platform/settings/SystemInfo.h"
#include "platform/vendor/BlobStorage.h"
#include "platform/vendor/LogCollection.h"
#include "platform/vendor/Vendor.h"
#include "tests/support/LoopbackDiagnosticsSettings.h"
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

// Sent as a path segment of each request address, which is why both loopback fixtures check at
// their end that no console line contains it.
const std::string kToken = "7d2f0a9e-31b4-4c58-a6e2-0b9c8d7e6f51";
const std::string kPath = "/inputs/" + kToken + "/tag/clienterror/";

// Splits a form body into its fields and keeps them in the order sent, duplicates included, so
// that comparing two Fields also checks the order. The split on '&' and '=' comes before the
// unescaping: an Extra of "seat=2&card=QS" arrives with both signs escaped and stays one value.
Fields Decode(std::string_view body) {
  Fields fields;
  while (!body.empty()) {
    // With no further '&', amp is npos and substr(0, npos) takes the whole rest as the last pair.
    const std::size_t amp = body.find('&');
    const std::string_view pair = body.substr(0, amp);
    const std::size_t eq = pair.find('=');
    // A pair without '=' becomes a name with an empty value, since substr(0, npos) again yields
    // the whole pair.
    fields.emplace_back(
        platform::Http::Unescape(pair.substr(0, eq)),
        eq == std::string_view::npos ? std::string() : platform::Http::Unescape(pair.substr(eq + 1)));
    // Emptying the view after the last pair ends the loop. A trailing '&' leaves nothing behind it
    // and so adds no field.
    body = amp == std::string_view::npos ? std::string_view() : body.substr(amp + 1);
  }
  return fields;
}

// A fresh engine and a loopback log service the local log collection posts to.
struct LogService {
  // The members are built before this body runs, so the server already has an address to put into
  // the settings, and the settings are in place before a test logs anything.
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
  // The body of the destructor runs before the members are destroyed, so the capture still holds
  // the output of the whole test.
  ~LogService() { EXPECT_FALSE(console.Contains(kToken)); }

  // Real time since start is exactly `seconds`.
  void StartedSecondsAgo(double seconds) {
    // The clock moves first and the frame follows, so the code under test is called after a frame
    // that ran at the new time.
    engine.AdvanceClock(seconds);
    engine.engine().RunFrame();
  }

  // The fields of the one post the service received.
  Fields Received() {
    // Posts travel asynchronously, so frames run until the first one arrives or the limit is
    // reached. A count other than one adds a failure and returns no fields, which makes the
    // caller's comparison fail too instead of reading a missing element.
    EXPECT_TRUE(engine.RunUntil([&] { return !server.Requests().empty(); }, 10));
    const auto requests = server.Requests();
    if (requests.size() != 1) {
      ADD_FAILURE() << requests.size() << " posts";
      return {};
    }
    EXPECT_EQ(requests[0].path, kPath);
    return Decode(requests[0].body);
  }

  // Declared first and therefore destroyed last: the server and the console capture are gone
  // before the engine goes.
  TestEngine engine;
  ConsoleCapture console;
  LoopbackHttpServer server;
};

// GameID and Extra are optional and independent of each other. A record with game id 0 counts as
// no game, and an empty extra adds no field instead of an empty one. When both are there, GameID
// comes before Extra.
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
  // Each case gets its own service, because Received accepts exactly one post and the first case
  // needs a state without a current game.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    LogService service;
    // The record is created only for cases that have an id, so that "no record" and "record with
    // id 0" remain two separate inputs.
    if (c.gameId) UserPrefs::CurrentGame.emplace().GameId = *c.gameId;
    service.StartedSecondsAgo(3);

    LogglyLogging::Log("Connection lost. Reason: timed out", c.extra);

    Fields expected = {{"Device_Model", "Pixel 7"},
                       {"MemberID", "48213"},
                       {"AppRuntime", "3"},
                       {"Message", "Connection lost. Reason: timed out"}};
    // The tail goes behind the four fixed fields, so the comparison also pins that nothing is sent
    // between or after them.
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
    // Four fields are what an event without game and extra has. The assertion stops the test
    // before fields[2] could be read from a shorter list.
    ASSERT_EQ(fields.size(), 4u);
    EXPECT_EQ(fields[2], (std::pair<std::string, std::string>{"AppRuntime", expected}));
  }
}

// A report with fixed values and no pauses. Its game id differs from the live one set in the test,
// so a mix-up of the two would show.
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

// The complete expected form in sending order; only the two pause fields vary. Some values do not
// come from the record: the member id is the fixture's, and AppRuntime "4" holds only if the
// caller has let 3.5 seconds pass.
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

// Each pause is written as "[pause: start - resume: end | total seconds n] " with a space after
// the bracket, so the list ends in a space as well. Without pauses both fields are still sent, as
// "0" and an empty text, and the form keeps its sixteen fields.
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
    // 3.5 is a tie and rounds to the even 4, the AppRuntime in ReportFields.
    service.StartedSecondsAgo(3.5);
    ConnectionDataLog record = Report();
    record.pauses = c.pauses;

    LogglyLogging::Log(record, "ConnectionDataLog");

    EXPECT_EQ(service.Received(), c.expected);
  }
}

// An event and a report both go to the same address, and both get a 503. Each leads to one request
// and one console line, and neither call hands an error back to its caller.
TEST(LogglyLogging, AFailedPostIsLostWithoutRetryAndTheCallerLearnsNothing) {
  LogService service;
  ScriptedReply refused;
  refused.status = 503;
  // Scripted for the same method and path as the fixture's good reply, so it takes that reply's
  // place for both posts.
  service.server.Reply("POST", kPath, refused);

  LogglyLogging::Log("COMM 13 from EXE", "");
  LogglyLogging::Log(Report(), "ConnectionDataLog");

  ASSERT_TRUE(service.engine.RunUntil([&] { return service.server.Requests().size() == 2; }, 10));
  // Leaves plenty of time for a delayed second attempt; the count must still be two afterwards.
  service.engine.Step(90);
  EXPECT_EQ(service.server.Requests().size(), 2u);
  EXPECT_EQ(service.console.Count("failed: HTTP 503"), 2);
}

TEST(LogglyLogging, AnUnconfiguredServiceDropsTheEventWithALineAndNoRequest) {
  LogService service;
  // Set after the fixture has stored the loopback address, because the later override has to win.
  Settings::Override("LogCollectionUrl", "");
  LogglyLogging::Log("COMM 13 from EXE", "");
  // A wait for a request would have nothing to wait for here, so a few frames give an unwanted
  // post the chance to show up.
  service.engine.RunFrames(3);
  EXPECT_TRUE(service.server.Requests().empty());
  EXPECT_TRUE(service.console.Contains("no LogCollectionUrl is set"));
}

}  // namespace

namespace {

using testing_support::RecordedRequest;
using testing_support::RecordingBlobStorage;
using testing_support::RecordingLogCollection;

// "blob-key-for-the-diagnostics-tests" in Base64.
const std::string kBlobKey = "YmxvYi1rZXktZm9yLXRoZS1kaWFnbm9zdGljcy10ZXN0cw==";
// Announcements of whole logs have their own path with the same token. A log sent as a single
// event would reach kPath instead and miss the scripted reply.
const std::string kBulkPath = "/bulk/" + kToken + "/tag/bulk/";
// The test clock starts at 2026-01-01 12:00:00 UTC; member 48213, no live game.
const std::regex kLogName(R"(2026-01-01T12:00:00_48213_0_[0-9a-f]{32}\.txt)");

// A fresh engine with loopback blob and log services behind the local implementations.
struct DiagnosticsServices {
  // Only the log service gets a scripted reply here. Replies for a blob depend on its random name,
  // so a test adds them through HoldUpload once it knows that name.
  DiagnosticsServices() {
    testing_support::UseLoopbackDiagnostics(blobs.Url("/blobs"), kBlobKey, logs.Url("/"), kToken);
    Settings::Override("DeviceModel", "Pixel 7");
    ScriptedReply ok;
    ok.body = R"({"response":"ok"})";
    logs.Reply("POST", kBulkPath, ok);
    UserPrefs::SetMemberId(48213);
  }
  // The key of the blob store must stay out of the console just as the token must, whatever the
  // test uploaded.
  ~DiagnosticsServices() {
    EXPECT_FALSE(console.Contains(kToken));
    EXPECT_FALSE(console.Contains(kBlobKey));
  }

  // The blob names the console announced, in order.
  std::vector<std::string> Announced() const {
    // The prefix "Uploaded: " has ten characters, so substr(10) leaves the bare name. The lines
    // that begin with "Uploaded to: " differ at the ninth character and are not picked up.
    std::vector<std::string> names;
    for (const auto& line : console.Lines())
      if (line.text.starts_with("Uploaded: ")) names.push_back(line.text.substr(10));
    return names;
  }
  // The reply of the log text named `name` waits until the server is released.
  void HoldUpload(const std::string& name) {
    // The name is random and known only after the upload call has printed it, so this comes after
    // that call and before the frames that wait for the PUT. Status 201 is what the store answers
    // once Release lets the reply go.
    ScriptedReply held;
    held.status = 201;
    held.hang = true;
    blobs.Reply("PUT", "/blobs/client/" + name, held);
  }
  // The time in a name contains colons, so the link carries the escaped name, whereas HoldUpload
  // scripts its reply under the plain one.
  std::string Link(const std::string& name) const {
    return blobs.Url("/blobs/client/") + platform::Http::Escape(name);
  }
  // Looks for the line with the full link that is printed at the end of an upload, not for the one
  // that Announced reads, which appears as soon as the upload is requested.
  bool UploadEnded(const std::string& name) const { return console.Contains("Uploaded to: " + Link(name)); }

  TestEngine engine;
  ConsoleCapture console;
  LoopbackHttpServer blobs, logs;
};

// The same surroundings with recording doubles in place of loopback servers, so tests can read the
// calls directly and decide when an upload ends. The doubles are members and thus swapped in
// before the constructor body runs its first frame.
struct Uploads {
  Uploads() {
    UserPrefs::SetMemberId(48213);
    engine.RunFrames(1);
  }
  TestEngine engine;
  ConsoleCapture console;
  std::shared_ptr<RecordingBlobStorage> blobs = std::make_shared<RecordingBlobStorage>();
  platform::ScopedVendor<platform::BlobStorage> blobSwap{blobs};
  std::shared_ptr<RecordingLogCollection> logs = std::make_shared<RecordingLogCollection>();
  platform::ScopedVendor<platform::LogCollection> logSwap{logs};
};

// Every BulkLog clears the pending callback first; a callback belongs to its own upload.
TEST(LogglyLoggingBulk, ALaterBulkLogTakesThePendingCallbackAwayWhicheverUploadEndsFirst) {
  // Covers both orders in which the two uploads can end, each with a plain later call and with one
  // that brings its own callback.
  struct Case {
    const char* label;
    bool laterWithCallback;
    bool firstEndsFirst;
  };
  const std::vector<Case> cases = {
      {"plain, the first ends first", false, true},
      {"plain, the later ends first", false, false},
      {"with a callback, the first ends first", true, true},
      {"with a callback, the later ends first", true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    Uploads u;
    // Keeps both uploads open until Finish is called on them, which lets the case choose the
    // order.
    u.blobs->holdReplies = true;
    int firstCalls = 0;
    std::vector<std::string> laterCalls;
    LogglyLogging::BulkLog("first", [&](const std::string&) { ++firstCalls; });
    if (c.laterWithCallback)
      LogglyLogging::BulkLog("later", [&](const std::string& guid) { laterCalls.push_back(guid); });
    else
      LogglyLogging::BulkLog("later");
    // There is one slot for the pending callback. The second call has emptied it, and only the
    // callback form fills it again.
    EXPECT_EQ(static_cast<bool>(LogglyLogging::_ContinueDelegate), c.laterWithCallback);
    // The callback form is not used for a return value; its GUID is read from this static field,
    // and it must be read before another call replaces it.
    const std::string laterGuid = LogglyLogging::_Guid;
    ASSERT_EQ(u.blobs->uploads.size(), 2u);
    const platform::BlobUpload first = u.blobs->uploads[0];
    const platform::BlobUpload later = u.blobs->uploads[1];

    (c.firstEndsFirst ? first : later).Finish(201, {});
    u.engine.RunFrames(1);
    // Only the case where the later upload has a callback and ends first expects a call by now. If
    // the first upload ends first, the slot already holds the later callback, and that one must
    // not be run by the wrong upload.
    EXPECT_EQ(laterCalls.size(), c.laterWithCallback && !c.firstEndsFirst ? 1u : 0u)
        << "called at the end of its own upload only";
    (c.firstEndsFirst ? later : first).Finish(201, {});
    u.engine.RunFrames(2);
    // Zero in all four cases, even when the first upload ends first: its callback was dropped as
    // soon as the second BulkLog began.
    EXPECT_EQ(firstCalls, 0);
    EXPECT_EQ(laterCalls,
              c.laterWithCallback ? std::vector<std::string>{laterGuid} : std::vector<std::string>{});
  }
}

// The three base fields come first, as in a single event, followed by the text and the GUID. The
// GUID the caller gets back is the one the log service receives, so a log can be found by it.
TEST(LogglyLoggingBulk, TheAnnouncementGoesToTheBulkTagWithTheBaseFormThenMessageThenGuid) {
  DiagnosticsServices s;
  s.engine.AdvanceClock(3);
  s.engine.RunFrames(1);

  const std::string guid = LogglyLogging::BulkLog("whole log");

  ASSERT_TRUE(s.engine.RunUntil([&] { return !s.logs.Requests().empty(); }, 10));
  const RecordedRequest post = s.logs.Requests().at(0);
  EXPECT_EQ(post.path, kBulkPath);
  EXPECT_EQ(Decode(post.body), (Fields{{"Device_Model", "Pixel 7"},
                                       {"MemberID", "48213"},
                                       {"AppRuntime", "3"},
                                       {"Message", "whole log"},
                                       {"GUID", guid}}));
  // The form of a random version 4 UUID: the third group starts with 4 and the fourth with 8, 9, a
  // or b.
  EXPECT_TRUE(std::regex_match(
      guid, std::regex("[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}")))
      << guid;
}

TEST(LogglyLoggingBulk, BulkLogGivesItsGuidAndLinkBeforeTheUploadEndsAndPrintsBoth) {
  DiagnosticsServices s;
  const std::string guid = LogglyLogging::BulkLog("whole log");

  // No frame has run since the call, so the name is printed and the link is set within BulkLog
  // itself.
  ASSERT_EQ(s.Announced().size(), 1u);
  const std::string name = s.Announced()[0];
  EXPECT_TRUE(std::regex_match(name, kLogName)) << name;
  EXPECT_EQ(LogglyLogging::AzureLogLink, s.Link(name));
  // 32 hex digits and four hyphens.
  EXPECT_EQ(guid.size(), 36u);
  s.HoldUpload(name);

  ASSERT_TRUE(s.engine.RunUntil([&] { return !s.blobs.Requests("PUT").empty(); }, 10));
  // The store has the request but holds its answer; the extra frames would bring out an end
  // reported too early.
  s.engine.RunFrames(5);
  EXPECT_FALSE(s.UploadEnded(name)) << "the blob store has not answered yet";
  EXPECT_EQ(s.blobs.Requests("PUT").at(0).body, "whole log");

  s.blobs.Release();
  EXPECT_TRUE(s.engine.RunUntil([&] { return s.UploadEnded(name); }, 10));
  EXPECT_EQ(LogglyLogging::AzureLogLink, s.Link(name));
}

// Unlike the plain form, the callback form leaves AzureLogLink alone, so it still points to the
// earlier log both before and after the upload ends.
TEST(LogglyLoggingBulk, TheCallbackFormCallsBackWithItsGuidWhenTheUploadEndsAndLeavesTheLink) {
  DiagnosticsServices s;
  LogglyLogging::BulkLog("earlier log");
  const std::string link = LogglyLogging::AzureLogLink;
  std::vector<std::string> calledWith;

  LogglyLogging::BulkLog("log for the mail", [&](const std::string& guid) { calledWith.push_back(guid); });

  const std::string guid = LogglyLogging::_Guid;
  EXPECT_EQ(guid.size(), 36u);
  EXPECT_EQ(LogglyLogging::AzureLogLink, link);
  ASSERT_EQ(s.Announced().size(), 2u);
  const std::string name = s.Announced()[1];
  s.HoldUpload(name);
  // Two PUTs are expected, the earlier log's and the held one. Only the second one's reply is held
  // back.
  ASSERT_TRUE(s.engine.RunUntil([&] { return s.blobs.Requests("PUT").size() == 2; }, 10));
  s.engine.RunFrames(5);
  EXPECT_TRUE(calledWith.empty()) << "the upload has not ended";

  s.blobs.Release();
  ASSERT_TRUE(s.engine.RunUntil([&] { return s.UploadEnded(name); }, 10));
  // Checked without another frame: by the time the end line is printed, the callback has already
  // run.
  EXPECT_EQ(calledWith, std::vector<std::string>{guid});
  EXPECT_EQ(LogglyLogging::AzureLogLink, link);
  ASSERT_TRUE(s.engine.RunUntil([&] { return s.logs.Requests().size() == 2; }, 10));
  bool announced = false;
  // The two announcements may arrive in either order, so all of them are searched. The GUID is the
  // last field of the form, hence back().
  for (const RecordedRequest& post : s.logs.Requests()) announced |= Decode(post.body).back().second == guid;
  EXPECT_TRUE(announced) << "the kept GUID is the announced one";
  // More frames after the end must not run the callback a second time.
  s.engine.RunFrames(3);
  EXPECT_EQ(calledWith.size(), 1u);
}

// The coroutine form works in sequence: upload, wait for its end, announce, wait for the answer.
// Holding first the blob reply and then the log reply stops it at each of the two waits.
TEST(LogglyLoggingBulk, TheWaitingFormAnnouncesOnlyAfterItsUploadAndEndsWhenBothHaveEnded) {
  DiagnosticsServices s;
  const std::string firstGuid = LogglyLogging::BulkLog("first");
  const std::string link = LogglyLogging::AzureLogLink;
  // Waits for the first log's announcement, so that the later counts start from exactly one post
  // and index 1 is the second log's.
  ASSERT_TRUE(s.engine.RunUntil([&] { return s.logs.Requests().size() == 1; }, 10));

  auto& host = platform::SceneObject::Create("Host");
  struct Host : platform::Component {};
  platform::RoutineHandle waiting =
      host.AddComponent<Host>().StartRoutine(LogglyLogging::BulkLogCoroutine("second"));
  // True right after StartRoutine, so the routine runs up to its upload before the first frame.
  ASSERT_EQ(s.Announced().size(), 2u);
  const std::string name = s.Announced()[1];
  EXPECT_TRUE(std::regex_match(name, kLogName)) << name;
  s.HoldUpload(name);
  // Replaces the good reply for this path from now on; the first log's post has already arrived
  // and is not affected.
  ScriptedReply heldPost;
  heldPost.hang = true;
  s.logs.Reply("POST", kBulkPath, heldPost);

  ASSERT_TRUE(s.engine.RunUntil([&] { return s.blobs.Requests("PUT").size() == 2; }, 10));
  s.engine.RunFrames(5);
  EXPECT_EQ(s.logs.Requests().size(), 1u) << "announced before its upload ended";
  EXPECT_FALSE(waiting.done());

  s.blobs.Release();
  ASSERT_TRUE(s.engine.RunUntil([&] { return s.logs.Requests().size() == 2; }, 10));
  EXPECT_TRUE(s.UploadEnded(name));
  s.engine.RunFrames(5);
  EXPECT_FALSE(waiting.done()) << "the log service has not answered yet";

  s.logs.Release();
  EXPECT_TRUE(s.engine.RunUntil([&] { return waiting.done(); }, 10));
  EXPECT_EQ(LogglyLogging::AzureLogLink, link);
  // Positions 0 to 2 are the base fields, so the message is at 3 and the GUID at 4. The routine
  // returns no GUID, so it can only be checked for being there and being new.
  const Fields announcement = Decode(s.logs.Requests().at(1).body);
  EXPECT_EQ(announcement.at(3), (std::pair<std::string, std::string>{"Message", "second"}));
  EXPECT_EQ(announcement.at(4).first, "GUID");
  EXPECT_NE(announcement.at(4).second, firstGuid);
  EXPECT_EQ(s.blobs.Requests("PUT").at(1).body, "second");
}

// The clock does not move between the calls, so time, member and game are equal in both names and
// only the random part keeps the second log from overwriting the first.
TEST(LogglyLoggingBulk, TwoLogsWithinOneSecondAreTwoBlobsWithTwoLinks) {
  DiagnosticsServices s;
  const std::string firstGuid = LogglyLogging::BulkLog("first");
  const std::string firstLink = LogglyLogging::AzureLogLink;
  const std::string secondGuid = LogglyLogging::BulkLog("second");
  EXPECT_NE(LogglyLogging::AzureLogLink, firstLink);
  EXPECT_NE(secondGuid, firstGuid);

  ASSERT_TRUE(s.engine.RunUntil([&] { return s.blobs.Requests("PUT").size() == 2; }, 10));
  std::vector<std::string> bodies;
  std::vector<std::string> paths;
  for (const RecordedRequest& put : s.blobs.Requests("PUT")) {
    bodies.push_back(put.body);
    paths.push_back(put.path);
  }
  // The requests may arrive in either order, so the bodies are sorted before the comparison.
  std::sort(bodies.begin(), bodies.end());
  EXPECT_EQ(bodies, (std::vector<std::string>{"first", "second"}));
  EXPECT_NE(paths[0], paths[1]);
  for (const std::string& name : s.Announced()) EXPECT_TRUE(std::regex_match(name, kLogName)) << name;
}

// The stem of a name, less its random part and ending.
std::string Stem(const std::string& name, std::string_view ending) {
  // The dot of the ending is escaped so that it matches only a dot: "_ping.txt" becomes
  // "_ping\.txt" in the pattern.
  const std::regex random("_[0-9a-f]{32}" +
                          std::regex_replace(std::string(ending), std::regex(R"([.])"), R"(\.)") + "$");
  EXPECT_TRUE(std::regex_search(name, random)) << name;
  // 33 is the underscore and the 32 hex digits. "2026-01-01T12:00:00_48213_0_", 32 digits and
  // ".txt" become "2026-01-01T12:00:00_48213_0".
  return name.substr(0, name.size() - 33 - ending.size());
}

// The test clock starts at 2026-01-01 12:00:00 UTC.
TEST(LogglyLoggingUploads, TextsAndPicturesAreNamedByTimeMemberGameAndARandomPartInTheirContainers) {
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
    const std::string name = LogglyLogging::BlobName(".txt");
    EXPECT_EQ(Stem(name, ".txt"), stem);
    EXPECT_NE(LogglyLogging::BlobName(".txt"), name) << "a new random part for every name";

    // Also checked in the second round, after the first has set a link, so a new fixture has to
    // start without the old one.
    EXPECT_EQ(LogglyLogging::AzureLogLink, "");
    const std::string guid = LogglyLogging::BulkLog("whole log");
    EXPECT_EQ(guid.size(), 36u);
    // Cuts by length and does not look at the prefix; the next check puts the address together
    // again and thereby proves the prefix.
    const std::string logName =
        LogglyLogging::AzureLogLink.substr(std::string("https://blobs.test/client/").size());
    EXPECT_EQ(LogglyLogging::AzureLogLink, "https://blobs.test/client/" + logName);
    EXPECT_EQ(Stem(logName, ".txt"), stem);

    std::string pingAddress;
    // The address comes back through the second argument, and the ending "_ping.txt" tells these
    // texts from whole logs in the same container.
    LogglyLogging::SendText("48,52", pingAddress);
    const std::string pingName = pingAddress.substr(std::string("https://blobs.test/client/").size());
    EXPECT_EQ(pingAddress, "https://blobs.test/client/" + pingName);
    EXPECT_EQ(Stem(pingName, "_ping.txt"), stem);

    const std::vector<std::uint8_t> png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    std::string pictureAddress;
    const platform::BlobUpload upload = LogglyLogging::SendImage(png, pictureAddress);
    const std::string pictureName =
        pictureAddress.substr(std::string("https://blobs.test/screenshots/").size());
    EXPECT_EQ(pictureAddress, "https://blobs.test/screenshots/" + pictureName);
    EXPECT_EQ(Stem(pictureName, ".png"), stem);
    EXPECT_EQ(upload.address(), pictureAddress);
    // The double is not told to hold replies here, yet an upload ends only in a later frame, so
    // the handle is still open at this point.
    EXPECT_FALSE(upload.done()) << "the upload is still running when the address is handed over";

    const auto calls = u.blobs->Calls();
    // The two BlobName calls above upload nothing, so the first recorded call belongs to BulkLog.
    ASSERT_EQ(calls.size(), 3u);
    EXPECT_EQ(calls[0], (testing_support::RecordedCall{"UploadText", {"client", logName, "whole log"}}));
    EXPECT_EQ(calls[1], (testing_support::RecordedCall{"UploadText", {"client", pingName, "48,52"}}));
    EXPECT_EQ(calls[2].name, "UploadPicture");
    EXPECT_EQ(calls[2].args.at(0), "screenshots");
    EXPECT_EQ(calls[2].args.at(1), pictureName);

    const auto bulk = u.logs->Calls("PostBulk");
    // Only the whole log is announced to the log service; the ping text and the picture are not.
    ASSERT_EQ(bulk.size(), 1u);
    // This fixture sets no device model, so the expected one is read from the system. The clock
    // has not been advanced, hence AppRuntime 0.
    EXPECT_EQ(bulk[0].args, (std::vector<std::string>{
                                "bulk", "Device_Model=" + platform::SystemInfo::deviceModel(),
                                "MemberID=48213", "AppRuntime=0", "Message=whole log", "GUID=" + guid}));
    u.engine.RunFrames(1);
    EXPECT_TRUE(upload.done());
    for (const std::string& address : {LogglyLogging::AzureLogLink, pingAddress, pictureAddress})
      EXPECT_EQ(u.console.Count("Uploaded to: " + address), 1) << address;
  }
}

}  // namespace

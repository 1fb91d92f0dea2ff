// The game socket's connection reports, stored in "ConLog" by one run, reach the loopback log
// service at the next run's first frame with connectivity, in the form the service reads.
#include <gtest/gtest.h>

#include <string>

#include "core/UserPrefs.h"
#include "core/records/RecordJson.h"
#include "net/socket/ClientManager.h"
#include "platform/engine/Console.h"
#include "platform/engine/SceneObject.h"
#include "platform/net/Http.h"
#include "platform/settings/Settings.h"
#include "platform/storage/Prefs.h"
#include "services/LogglyLogging.h"
#include "tests/support/LoopbackHttpServer.h"
#include "tests/support/TestEngine.h"

namespace {

using testing_support::LoopbackHttpServer;
using testing_support::ScriptedReply;
using testing_support::TestEngine;

// One constant serves as the setting, as part of the expected path and as the text that must not
// turn up in the console.
const std::string kToken = "0c8e7d1a-5b2f-4e9a-8c3d-6f1e2a4b7c90";
const std::string kPath = "/inputs/" + kToken + "/tag/clienterror/";

// A report with a field for each thing the service reads. The times agree with each other:
// 11:58:45 to 12:00:00 is 75 s, and the pause from 11:59:00 to 11:59:12 is 12 s.
ConnectionDataLog StoredReport(int counter, std::string reason) {
  ConnectionDataLog record;
  record.gameSessionID = "Q7ZK3M9XW2LBT5R";
  record.gameSessionConnectionCounter = counter;
  record.startConnection = "01/01/2026 11:58:45";
  record.endConnection = "01/01/2026 12:00:00";
  record.connectionTotalSeconds = "75";
  record.endConnectionReason = std::move(reason);
  record.pauses.push_back({"01/01/2026 11:59:00", "01/01/2026 11:59:12", "12"});
  return record;
}

// Plays the second of two runs: the stored reports are written straight into the preferences, the
// client starts offline, and the posts follow once the network setting changes. Nothing connects
// to a game server here.
TEST(ConnectionReportUpload, ReportsOfTheLastRunArePostedOnceConnectivityReturns) {
  TestEngine engine;
  platform::ConsoleCapture console;
  LoopbackHttpServer server;
  ScriptedReply ok;
  ok.body = "{}";
  server.Reply("POST", kPath, ok);
  // Address and token are overridden before the client exists, so the posts go to the loopback
  // server.
  platform::Settings::Override("LogCollectionUrl", server.Url("/"));
  platform::Settings::Override("LogCollectionToken", kToken);
  // Stored reports are JSON texts joined by "###". Two of them show that the text is split and
  // each part posted on its own.
  platform::Prefs::SetString("ConLog", RecordJson::ToEngineJson(StoredReport(1, "Timeout 999")) + "###" +
                                           RecordJson::ToEngineJson(StoredReport(2, "Disconnected")));
  platform::Prefs::Save();

  // Must precede the client's first frame; with connectivity there, the reports would go out at
  // once and the offline half would test nothing.
  platform::Settings::Override("Network", "offline");
  platform::SceneObject::Create("ClientManager").AddComponent<ClientManager>();
  engine.Step(1);
  EXPECT_TRUE(server.Requests().empty());
  // While offline the stored text has to stay, or the reports would be lost if this run ended too.
  EXPECT_TRUE(platform::Prefs::HasKey("ConLog"));

  platform::Settings::Override("Network", "wifi");
  ASSERT_TRUE(engine.RunUntil([&] { return server.Requests().size() == 2; }, 10));
  // The key is gone after sending, so a further run would not post the same reports again.
  EXPECT_FALSE(platform::Prefs::HasKey("ConLog"));
  // Both posts run at once, so they may arrive in either order.
  std::string first;
  std::string second;
  for (const auto& request : server.Requests()) {
    EXPECT_EQ(request.path, kPath);
    // The body arrives escaped; it is decoded so that the fields can be searched as plain text.
    // The counter then tells which report it is.
    const std::string body = platform::Http::Unescape(request.body);
    (body.find("gameSessionConnectionCounter=1") != std::string::npos ? first : second) = body;
  }
  // The posted names differ from the record's members in their capitals, and the pause list
  // becomes a count plus one text line that ends in a space.
  for (const char* field :
       {"LogType=ConnectionDataLog", "gameSessionID=Q7ZK3M9XW2LBT5R", "StartConnection=01/01/2026 11:58:45",
        "ConnectionTotalSeconds=75", "EndConnectionReason=Timeout 999", "PausesAmount=1",
        "Pauses=[pause: 01/01/2026 11:59:00 - resume: 01/01/2026 11:59:12 | total seconds 12] "}) {
    EXPECT_NE(first.find(field), std::string::npos) << field << " in " << first;
  }
  EXPECT_NE(second.find("EndConnectionReason=Disconnected"), std::string::npos) << second;
  EXPECT_FALSE(console.Contains(kToken));
}

}  // namespace

// The launch's version check against a service that fails: the REST client's whole request
// chain, then a pause that grows while the service keeps failing, never a storm of requests, and
// one console line for each failed request.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "core/GameManager.h"
#include "core/MenuManager.h"
#include "core/UserPrefs.h"
#include "net/parse/ParseManager.h"
#include "net/rest/NetworkManager.h"
#include "platform/engine/Console.h"
#include "platform/engine/MainThread.h"
#include "platform/engine/Resources.h"
#include "platform/engine/SceneObject.h"
#include "platform/engine/Time.h"
#include "platform/net/Http.h"
#include "tests/support/LoopbackHttpServer.h"
#include "tests/support/LoopbackRestSettings.h"
#include "tests/support/TestEngine.h"
#include "tests/support/links/FakeLinks.h"

namespace {

using testing_support::LoopbackHttpServer;
using testing_support::ScriptedReply;
using testing_support::TestEngine;
using Kind = ParseManager::ParserType;

// The service's base address carries "/v0.1", and the recorded paths are compared in full, so the
// prefix belongs in this constant.
constexpr char kPath[] = "/v0.1/versions/devicesVersion";

ScriptedReply Reply(int status, std::string body, std::string contentType) {
  ScriptedReply reply;
  reply.status = status;
  reply.body = std::move(body);
  reply.contentType = std::move(contentType);
  return reply;
}

// The network link forwards to the real NetworkManager and ParseManager, so only the server's
// replies are scripted. Two counts are kept apart: `chains` counts version responses handed to the
// parser's event, one for each finished request, while WireRequests counts every single attempt
// that reached the server.
class VersionCheckAgainstFailingService : public testing::Test {
 protected:
  void SetUp() override {
    platform::Resources::SetRoot(TestEngine::FixtureResources() / "Screens");  // installed version 2.45
    testing_support::UseLoopbackRestService(server.Url("/v0.1"));
    auto& network = testing_support::Fake<testing_support::FakeNetwork>();
    network.request = [](Endpoint endpoint, std::string url, std::string body) {
      return NetworkManager::Send(endpoint, std::move(url), std::move(body));
    };
    network.parseResponse = [](const std::string& reply, Kind kind) {
      ParseManager::ParseResponse(reply, kind);
    };
    // The event is also raised for a request that ended in failure, which is why the failing
    // launches below can be counted here.
    token = ParseManager::OnResponse.Add([this](const std::string&, Kind kind) {
      if (kind == Kind::DEVICE_VERSION) ++chains;
    });
    platform::SceneObject::Create("NetworkManager").AddComponent<NetworkManager>();
  }
  // OnResponse is static and outlives the fixture, and the handler captures `this`, so it must be
  // removed before the fixture goes.
  void TearDown() override { ParseManager::OnResponse.Remove(token); }

  // Kept out of SetUp so that a test can script the server's reply before the first version
  // request goes out.
  void Launch() {
    platform::SceneObject::Create("GameManager").AddComponent<GameManager>();
    platform::SceneObject::Create("MenuManager").AddComponent<MenuManager>();
  }
  // Engine time; while a request is under way each frame first lets the loopback server's reply
  // in, so a slow reply is not taken for a time-out.
  void RunFor(double seconds) {
    const double end = platform::Time::time() + seconds;
    // The small tolerance keeps rounding in the summed frame times from adding one more frame at
    // the end.
    while (platform::Time::time() < end - 1e-9) {
      if (platform::Http::activeCount() > 0) platform::MainThread::WaitForWork(std::chrono::milliseconds(2));
      engine.RunFrames(1);
    }
  }
  int WireRequests() const {
    int sent = 0;
    for (const auto& r : server.Requests()) sent += r.path == kPath;
    return sent;
  }
  // Console lines about the version request failing or bringing no version.
  static int FailureLines(const platform::ConsoleCapture& console) {
    int count = 0;
    for (const auto& line : console.Lines()) {
      // The two searches are joined with "or", so a line holding both texts still counts once.
      count += line.text.find("ErrorAPI") != std::string::npos ||
               line.text.find("DEVICE_VERSION") != std::string::npos;
    }
    return count;
  }

  TestEngine engine;
  LoopbackHttpServer server;
  int chains = 0;
  platform::EventToken token = 0;
};

TEST_F(VersionCheckAgainstFailingService, BacksOffWhileItFailsWithOneLineARequestUntilAVersionArrives) {
  platform::ConsoleCapture console;
  server.Reply("GET", kPath, Reply(500, "Internal Server Error", "text/plain"));
  Launch();
  // Asking at 0, 5 and 15 s means pauses of 5 and then 10 s; a pause that did not grow would bring
  // more than three requests into this window.
  RunFor(30);
  EXPECT_EQ(chains, 3) << "asked at 0, 5 and 15 s";
  EXPECT_EQ(WireRequests(), 4 * chains) << "each failed request is the client's four attempts";
  // The check above scales with `chains`; this one is an absolute ceiling, three requests of four
  // attempts.
  EXPECT_LE(WireRequests(), 12) << "30 s of a failing service";

  RunFor(90);
  const int afterTwoMinutes = WireRequests();
  RunFor(60);
  // Four more attempts in 60 s are exactly one whole request.
  EXPECT_EQ(WireRequests() - afterTwoMinutes, 4) << "once a minute after two minutes of failures";
  const int failedChains = chains;

  // The status reports success here, so only reading the body can show that no version came.
  server.Reply("GET", kPath, Reply(200, "<html>\n<body>Maintenance</body>\n</html>", "text/html"));
  RunFor(60);
  EXPECT_EQ(chains, failedChains + 1) << "the pause stays at a minute";
  // The earlier requests count four attempts each and the page one: with six failed requests
  // before it, 4 * 6 + 1 = 25.
  EXPECT_EQ(WireRequests(), 4 * failedChains + (chains - failedChains))
      << "a page answered 200 is one attempt, read and refused";
  EXPECT_EQ(FailureLines(console), chains) << "one console line for each request";
  EXPECT_FALSE(UserPrefs::AppVersion.remoteVersion);

  server.Reply("GET", kPath,
               Reply(200,
                     R"([{"DeviceType":"quorinAndroid","Mandatory":false,"Version":"2.45",)"
                     R"("VersionDate":"2026-01-02","UpdateUrl":"https://play.example/kolvisa"}])",
                     "application/json"));
  // The pause has reached a minute by now, so the next request may be almost 60 s away; the limit
  // leaves one second over.
  ASSERT_TRUE(engine.RunUntil([] { return UserPrefs::AppVersion.remoteVersion.has_value(); }, 61));
  const int sent = WireRequests();
  // Two full pauses long, so a check that was still running would send something.
  RunFor(120);
  EXPECT_EQ(WireRequests(), sent) << "a named version ends the check";
  EXPECT_EQ(*UserPrefs::AppVersion.remoteVersion, "2.45");
}

}  // namespace

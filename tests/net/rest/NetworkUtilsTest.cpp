// The clock measurement of the launch scene: one time-sync request on the first frame and one
// every REQUEST_FREQUENCY seconds of real time, each reply taken into the drift.
#include "net/rest/NetworkUtils.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "platform/engine/Clock.h"
#include "platform/engine/Console.h"
#include "platform/engine/SceneObject.h"
#include "platform/engine/Time.h"
#include "platform/settings/Settings.h"
#include "tests/support/LoopbackHttpServer.h"
#include "tests/support/TestEngine.h"

namespace {

using testing_support::LoopbackHttpServer;
using testing_support::ScriptedReply;
using testing_support::TestEngine;

constexpr std::int64_t kStartMs = 1772859849000;

class NetworkUtilsTest : public testing::Test {
 protected:
  void SetUp() override {
    platform::Settings::Override("ServiceUrl", server.Url("/"));
    platform::Settings::Override("RestSigningKey", std::string(64, 'a'));
    platform::Clock::SetUtcNow(std::chrono::system_clock::time_point(std::chrono::milliseconds(kStartMs)));
    NetworkUtils::_drift.reset();
    ScriptedReply reply;
    // Sent at the start, answered with a server clock 5 s ahead.
    reply.body = R"({"t1":)" + std::to_string(kStartMs) + R"(,"t2":)" + std::to_string(kStartMs + 5000) + "}";
    reply.contentType = "application/json";
    server.Reply("GET", "/sync/time", reply);
  }
  void TearDown() override { NetworkUtils::_drift.reset(); }

  int TimeSyncRequests() const {
    int count = 0;
    for (const auto& r : server.Requests()) count += r.path == "/sync/time";
    return count;
  }

  LoopbackHttpServer server;
  TestEngine engine;
};

TEST_F(NetworkUtilsTest, MeasuresOnTheFirstFrameAndTakesTheReplyIntoTheDrift) {
  platform::ConsoleCapture console;
  platform::SceneObject::Create("NetworkUtils").AddComponent<NetworkUtils>();
  ASSERT_TRUE(engine.RunUntil([] { return NetworkUtils::_drift.has_value(); }, 10));
  const auto requests = server.Requests();
  ASSERT_EQ(requests.size(), 1u);
  // t1 is the local time of the first frame.
  const std::string target = requests[0].target;
  ASSERT_EQ(target.rfind("/sync/time?t1=", 0), 0u) << target;
  const std::int64_t t1 = std::stoll(target.substr(target.find('=') + 1));
  EXPECT_GE(t1, kStartMs);
  EXPECT_LT(t1, kStartMs + 100);
  EXPECT_FALSE(requests[0].Header("X-signature").empty());
  // The reply came back within the engine's steps; the server stood 5 s ahead.
  EXPECT_GT(*NetworkUtils::_drift, 4000);
  EXPECT_LE(*NetworkUtils::_drift, 5000);
}

TEST_F(NetworkUtilsTest, MeasuresAgainEveryPeriodOfRealTimeWhateverTheTimeScale) {
  platform::ConsoleCapture console;
  auto& utils = platform::SceneObject::Create("NetworkUtils").AddComponent<NetworkUtils>();
  utils.REQUEST_FREQUENCY = 30;
  ASSERT_TRUE(engine.RunUntil([&] { return TimeSyncRequests() == 1 && NetworkUtils::_drift; }, 10));
  platform::Time::SetTimeScale(0);
  engine.Step(20);
  EXPECT_EQ(TimeSyncRequests(), 1);
  ASSERT_TRUE(engine.RunUntil([&] { return TimeSyncRequests() == 2; }, 15));
  ASSERT_TRUE(engine.RunUntil([&] { return TimeSyncRequests() == 3; }, 35));
  platform::Time::SetTimeScale(1);
}

}  // namespace

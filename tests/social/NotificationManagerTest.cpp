// The unread-notification poll against a loopback REST service and a loopback game server: it
// asks only for a welcomed, approved member, and what it asks.
#include "social/NotificationManager.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "core/UserPrefs.h"
#include "net/rest/NetworkManager.h"
#include "net/socket/ClientManager.h"
#include "platform/engine/SceneObject.h"
#include "platform/net/Http.h"
#include "platform/settings/Settings.h"
#include "tests/support/LoopbackHttpServer.h"
#include "tests/support/LoopbackRestSettings.h"
#include "tests/support/LoopbackTcpServer.h"
#include "tests/support/TestEngine.h"

namespace {

using platform::Settings;
using testing_support::LoopbackHttpServer;
using testing_support::LoopbackTcpServer;
using testing_support::ScriptedReply;
using testing_support::TestEngine;

struct GateCase {
  const char* name;
  bool connected;
  bool welcomed;
  int memberId;
  int approved;
  bool asks;
};

class NotificationManagerGate : public testing::TestWithParam<GateCase> {
 protected:
  void SetUp() override {
    testing_support::UseLoopbackRestService(http.Url("/v0.1"));
    ScriptedReply empty;
    empty.body = R"({"Data":[]})";
    http.Reply("GET", "/v0.1/notifications/", empty);
    client = &platform::SceneObject::Create("ClientManager").AddComponent<ClientManager>();
    ClientManager::HostAddress() = "127.0.0.1";
    ClientManager::port() = tcp.port();
    engine.RunFrames(1);
  }

  TestEngine engine;
  LoopbackHttpServer http;
  LoopbackTcpServer tcp;
  ClientManager* client = nullptr;
};

TEST_P(NotificationManagerGate, PollsOnlyForAWelcomedApprovedMember) {
  const GateCase& c = GetParam();
  if (c.connected) {
    client->ConnectSocket();
    ASSERT_TRUE(tcp.Accept());
    ASSERT_TRUE(engine.RunUntil([&] { return client->isConnected.load(); }, 5));
  }
  client->_handShakeDone = c.welcomed;
  UserPrefs::SetMemberId(c.memberId);
  UserPrefs::LogInApproved = c.approved;

  NotificationManager::Instance()->SyncNotifications();
  const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(3);
  while (platform::Http::activeCount() > 0 && std::chrono::steady_clock::now() < limit)
    platform::Http::Step();
  engine.RunFrames(2);

  std::vector<std::string> targets;
  for (const auto& request : http.Requests()) targets.push_back(request.target);
  if (c.asks) {
    EXPECT_EQ(targets,
              std::vector<std::string>{"/v0.1/notifications/?MemberId=4711&RecordCount=20&IsRead=false"});
  } else {
    EXPECT_TRUE(targets.empty());
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, NotificationManagerGate,
                         testing::Values(GateCase{"Allowed", true, true, 4711, 1, true},
                                         GateCase{"NotConnected", false, true, 4711, 1, false},
                                         GateCase{"NotWelcomed", true, false, 4711, 1, false},
                                         GateCase{"NoMember", true, true, 0, 1, false},
                                         GateCase{"LoginNotApproved", true, true, 4711, 0, false},
                                         GateCase{"LoginStateOther", true, true, 4711, 2, false}),
                         [](const testing::TestParamInfo<GateCase>& param) {
                           return std::string(param.param.name);
                         });

}  // namespace

// The unread-notification poll against a loopback REST service and a loopback game server: it
// asks only for a welcomed, approved member, what it asks, and how often.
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

// Runs NotificationManager and judges it by the requests the notification service has recorded.
// The fixture scripts an empty list as the answer and creates a ClientManager that stays
// unconnected until a test calls Connect. Each row of this table is one set of conditions with the
// expected outcome in asks, while the timing test keeps the conditions met and moves engine time.
// Both tests call Drain before reading Targets, because requests travel in real time, not engine
// time.
struct GateCase {
  const char* name;
  bool connected;
  bool welcomed;
  int memberId;
  int approved;
  bool asks;
};

class NotificationPollTest : public testing::Test {
 protected:
  void SetUp() override {
    testing_support::UseLoopbackRestService(http.Url("/v0.1"));
    ScriptedReply empty;
    empty.body = R"({"Data":[]})";
    http.Reply("GET", "/v0.1/notifications/", empty);
    client = &platform::SceneObject::Create("ClientManager").AddComponent<ClientManager>();
    // Address and port are written through the returned references and must be in place before
    // Connect opens the socket.
    ClientManager::HostAddress() = "127.0.0.1";
    ClientManager::port() = tcp.port();
    engine.RunFrames(1);
  }

  // Waits for both ends: Accept shows that the server took the connection, isConnected that the
  // client has noticed it, which can take some frames.
  void Connect() {
    client->ConnectSocket();
    ASSERT_TRUE(tcp.Accept());
    ASSERT_TRUE(engine.RunUntil([&] { return client->isConnected.load(); }, 5));
  }

  // Lets every request the client has under way reach the loopback service and come back,
  // without moving the engine clock: what the service recorded is then all the client asked.
  static void Drain() {
    // The limit counts real time, since engine time stands still here; a request that never ends
    // is given up after 5 s.
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (platform::Http::activeCount() > 0 && std::chrono::steady_clock::now() < limit)
      platform::Http::Step();
  }

  std::vector<std::string> Targets() const {
    std::vector<std::string> targets;
    for (const auto& request : http.Requests()) targets.push_back(request.target);
    return targets;
  }

  TestEngine engine;
  LoopbackHttpServer http;
  LoopbackTcpServer tcp;
  ClientManager* client = nullptr;
};

// The MemberId has to match the 4711 that the tests set; the row with member 0 expects no request
// at all.
constexpr char kPollTarget[] = "/v0.1/notifications/?MemberId=4711&RecordCount=20&IsRead=false";

class NotificationManagerGate : public NotificationPollTest, public testing::WithParamInterface<GateCase> {};

TEST_P(NotificationManagerGate, PollsOnlyForAWelcomedApprovedMember) {
  const GateCase& c = GetParam();
  if (c.connected) Connect();
  // No handshake is played out. The flag is set by hand, after the connection step, so that
  // connecting cannot overwrite it.
  client->_handShakeDone = c.welcomed;
  UserPrefs::SetMemberId(c.memberId);
  UserPrefs::LogInApproved = c.approved;

  // Asks directly and then lets frames run, so the conditions are tested for an explicit call as
  // well as for the manager's own poll.
  NotificationManager::Instance()->SyncNotifications();
  engine.RunFrames(2);
  Drain();

  // The manager's own poll is due on its first frame too: every request is the same poll.
  const std::vector<std::string> targets = Targets();
  if (c.asks) {
    ASSERT_FALSE(targets.empty());
    for (const std::string& target : targets) EXPECT_EQ(target, kPollTarget);
  } else {
    EXPECT_TRUE(targets.empty());
  }
}

TEST_F(NotificationPollTest, AsksOnItsFirstFrameThenEveryFiveSecondsAndWaitsForAFriendRequestAnswer) {
  Connect();
  client->_handShakeDone = true;
  UserPrefs::SetMemberId(4711);
  UserPrefs::LogInApproved = 1;
  NotificationManager* notifications = NotificationManager::Instance();
  ASSERT_NE(notifications, nullptr);
  // Engine time, then whatever the client sent in it taken by the service.
  const auto polls = [&](double seconds) {
    // The result is the running total of requests, not the number sent during this step.
    engine.Step(seconds);
    Drain();
    return Targets().size();
  };

  EXPECT_EQ(polls(TestEngine::kFrame), 1U) << "no poll on its first frame";
  // With the first poll in the first frame, 4.8 s more is still short of the interval; the further
  // 0.4 s makes 5.2 s and brings the second poll.
  EXPECT_EQ(polls(4.8), 1U) << "a second poll before 5 s";
  EXPECT_EQ(polls(0.4), 2U) << "no poll 5 s after the first";

  notifications->putNotifRequestsIsFinished = false;
  // Six seconds is longer than the interval, so a poll would be due if the flag did not hold it
  // back.
  EXPECT_EQ(polls(6), 2U) << "polled while a friend-request answer was under way";
  notifications->putNotifRequestsIsFinished = true;
  // One frame is enough once the flag is back: the overdue poll goes out at once instead of
  // waiting another 5 s.
  EXPECT_EQ(polls(TestEngine::kFrame), 3U) << "the poll did not resume";
  for (const std::string& target : Targets()) EXPECT_EQ(target, kPollTarget);
}

// The first row meets all the conditions and each other row breaks exactly one, so a failing name
// points at the condition that is not respected. LoginStateOther uses 2 to show that LogInApproved
// must be 1, not merely nonzero.
INSTANTIATE_TEST_SUITE_P(Cases, NotificationManagerGate,
                         testing::Values(GateCase{"Allowed", true, true, 4711, 1, true},
                                         GateCase{"NotConnected", false, true, 4711, 1, false},
                                         GateCase{"NotWelcomed", true, false, 4711, 1, false},
                                         GateCase{"NoMember", true, true, 0, 1, false},
                                         GateCase{"LoginNotApproved", true, true, 4711, 0, false},
                                         GateCase{"LoginStateOther", true, true, 4711, 2, false}),
                         [](const testing::TestParamInfo<GateCase>& param) {
                           // The row's name becomes part of the test name, so it must be unique
                           // and hold only letters, digits or underscores.
                           return std::string(param.param.name);
                         });

}  // namespace

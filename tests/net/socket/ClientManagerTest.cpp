// The game socket against a loopback TCP server: connect and its give-up, the connect event's
// thread, receive and the time-out on the engine clock, refused and closed connections, the
// hand-over of disconnects to the main loop and the connection reports kept in "ConLog".
#include "net/socket/ClientManager.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "core/UserPrefs.h"
#include "core/records/RecordJson.h"
#include "net/socket/CommParseManager.h"
#include "platform/engine/Console.h"
#include "platform/engine/MainThread.h"
#include "platform/engine/Scene.h"
#include "platform/engine/SceneObject.h"
#include "platform/settings/Settings.h"
#include "platform/storage/Prefs.h"
#include "tests/support/LobbyStandIn.h"
#include "tests/support/LoopbackTcpServer.h"
#include "tests/support/TestEngine.h"
#include "tests/support/vendor/ServiceReports.h"

namespace {

using testing_support::LobbyStandIn;
using testing_support::LoopbackTcpServer;
using testing_support::TestEngine;

// Records the table frames the splitter hands over.
struct RecordingTable : platform::Component, TableFrameDecoder {
  std::vector<SocketFrame> frames;
  void UIMessagesParser(const SocketFrame& frame) override { frames.push_back(frame); }
};

// A listener whose accept queue is full, so a further connect is never answered.
class FullBacklogListener {
 public:
  FullBacklogListener() {
    listener_ = LoopbackTcpServer::BoundSocket(&port_);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(port_);
    ::listen(listener_, 0);
    // One connection fills the queue; wait until the listener holds it, so the client's own
    // handshake can never take its place. Later SYNs are dropped and their connects hang.
    const int first = ::socket(AF_INET, SOCK_STREAM, 0);
    // Left to complete or hang: only the queue it fills matters.
    (void)::connect(first, reinterpret_cast<sockaddr*>(&address), sizeof address);
    fillers_.push_back(first);
    pollfd queued{listener_, POLLIN, 0};
    ::poll(&queued, 1, 2000);
    const int second = ::socket(AF_INET, SOCK_STREAM, 0);
    ::fcntl(second, F_SETFL, O_NONBLOCK);
    (void)::connect(second, reinterpret_cast<sockaddr*>(&address), sizeof address);
    fillers_.push_back(second);
  }
  ~FullBacklogListener() {
    for (int fd : fillers_) ::close(fd);
    ::close(listener_);
  }
  std::uint16_t port() const { return port_; }

 private:
  int listener_ = -1;
  std::uint16_t port_ = 0;
  std::vector<int> fillers_;
};

class ClientManagerTest : public testing::Test {
 protected:
  void SetUp() override {
    UserPrefs::SetMemberId(4711);
    platform::SceneObject& parser = platform::SceneObject::Create("CommParser");
    parser.SetTag("CommParser");
    parser.AddComponent<CommParseManager>();
    platform::SceneObject& tableObject = platform::SceneObject::Create("KolvisaUIMessage");
    tableObject.SetTag("KolvisaUIMessage");
    table = &tableObject.AddComponent<RecordingTable>();
    platform::SceneObject& lobbyObject = platform::SceneObject::Create("LobbyParser");
    lobbyObject.SetTag("Lobby");
    lobby = &lobbyObject.AddComponent<LobbyStandIn>();
    client = MakeClient();
    disconnectToken = client->OnSocketDisconnected.Add([this] {
      ++disconnects;
      disconnectOnMainThread = disconnectOnMainThread && std::this_thread::get_id() == mainThread;
    });
    ClientManager::HostAddress() = "127.0.0.1";
    ClientManager::port() = server.port();
    engine.RunFrames(1);
  }

  ClientManager* MakeClient() {
    platform::SceneObject& object = platform::SceneObject::Create("ClientManager");
    return &object.AddComponent<ClientManager>();
  }

  // Connects to the loopback server and lets the server accept.
  void Connect() {
    client->ConnectSocket();
    ASSERT_TRUE(server.Accept());
    ASSERT_TRUE(engine.RunUntil([&] { return client->isConnected.load(); }, 5));
    engine.RunFrames(1);
  }

  void Welcome() {
    ASSERT_TRUE(server.Write("-10,900,4711,0,1;"));
    ASSERT_TRUE(engine.RunUntil([&] { return client->IsConnected(); }, 5));
  }

  // The server answers like a heartbeat echo every 5 s, so the receive time-out never fires.
  void KeepAlive(int seconds) {
    for (int i = 0; i < seconds / 5; ++i) {
      engine.Step(5);
      ASSERT_TRUE(server.Write("-10,-911,0,1;"));
      const std::size_t before = lobby->frames.size();
      ASSERT_TRUE(engine.RunUntil([&] { return lobby->frames.size() > before; }, 1));
    }
  }

  std::string Log() const { return UserPrefs::DataToEmail.Text(); }

  // The server sends `text` 10 KB every tenth of a second, each piece taken by the client before
  // the next is written, as a slow line brings it.
  void WriteSlowly(const std::string& text) {
    constexpr std::size_t kPiece = 10 * 1024;
    for (std::size_t at = 0; at < text.size(); at += kPiece) {
      ASSERT_TRUE(server.Write(text.substr(at, kPiece)));
      engine.Step(0.1);
      ASSERT_TRUE(engine.RunUntil([&] { return server.Unsent() == 0; }, 5)) << "at byte " << at;
    }
  }

  TestEngine engine;
  platform::ConsoleCapture console;
  LoopbackTcpServer server;
  ClientManager* client = nullptr;
  RecordingTable* table = nullptr;
  LobbyStandIn* lobby = nullptr;
  platform::EventToken disconnectToken = 0;
  std::thread::id mainThread = std::this_thread::get_id();
  int disconnects = 0;
  bool disconnectOnMainThread = true;
  testing_support::RecordedServices services;
  std::shared_ptr<testing_support::RecordingAnalytics>& analytics = services.analytics;
  std::shared_ptr<testing_support::RecordingLogCollection>& logService = services.logService;
  // The analytics warnings, the events and the connection reports sent to the log service.
  std::vector<std::string> Warnings() const {
    return testing_support::ErrorEvents(*analytics, platform::ErrorSeverity::Warning);
  }
  std::vector<std::string> RemoteLogs() const { return testing_support::PostedMessages(*logService); }
  std::vector<ConnectionDataLog> Posted() const { return testing_support::PostedReports(*logService); }
};

TEST_F(ClientManagerTest, ConnectEventRunsOffTheMainThreadAndItsSubscriberCanSend) {
  std::atomic<bool> offMain{false};
  client->OnSocketConnected.Add("SendsIdentification", [&] {
    offMain = std::this_thread::get_id() != mainThread;
    client->Send("102,4711,Player,1*", true);
  });
  client->OnSocketConnected.Add("Throws", [] { throw std::runtime_error("boom"); });
  client->ConnectSocket();
  ASSERT_TRUE(server.Accept());
  EXPECT_EQ(server.Read(18), "102,4711,Player,1*");
  EXPECT_TRUE(offMain.load());
  ASSERT_TRUE(
      engine.RunUntil([&] { return console.Contains("OnSocketConnect() event: Throws ::: boom"); }, 5));

  EXPECT_TRUE(client->isConnected.load());
  EXPECT_FALSE(client->IsConnected()) << "usable only after the lobby's welcome";
  Welcome();
  EXPECT_EQ(lobby->frames.size(), 1u);
  EXPECT_EQ(client->gameSessionConnectionCounter.load(), 1);
}

TEST_F(ClientManagerTest, ConnectWhileConnectingConnectedOrOfflineDoesNothing) {
  client->ConnectSocket();
  client->ConnectSocket();
  ASSERT_TRUE(server.Accept());
  ASSERT_TRUE(engine.RunUntil([&] { return client->isConnected.load(); }, 5));
  client->ConnectSocket();
  EXPECT_FALSE(server.Accept(std::chrono::milliseconds(200))) << "a second connection was opened";

  client->CloseSocket();
  platform::Settings::Override("Network", "offline");
  client->ConnectSocket();
  EXPECT_FALSE(client->ConnectInProgress());
  engine.RunFrames(2);
  EXPECT_EQ(disconnects, 0) << "an offline connect flags nothing";
}

TEST_F(ClientManagerTest, ServerClosingEndsTheConnectionWithItsReasonOnTheMainThread) {
  Connect();
  Welcome();
  KeepAlive(75);
  server.CloseClient();
  ASSERT_TRUE(engine.RunUntil([&] { return disconnects == 1; }, 5));
  EXPECT_TRUE(disconnectOnMainThread);
  EXPECT_FALSE(client->IsConnected());
  EXPECT_FALSE(client->_handShakeDone.load());
  EXPECT_NE(Log().find("Connection lost. Reason: received zero bytes! the server closed the connection"),
            std::string::npos);
  ASSERT_EQ(Warnings().size(), 1u);
  EXPECT_EQ(Warnings()[0], "Connection lost. Reason: received zero bytes! the server closed the connection");

  // The report was posted in the frame that filed it, connectivity being there.
  ASSERT_EQ(Posted().size(), 1u);
  EXPECT_EQ(Posted()[0].endConnectionReason, "received zero bytes! the server closed the connection");
  EXPECT_EQ(Posted()[0].connectionTotalSeconds, "75");
  EXPECT_EQ(Posted()[0].gameID, -1);
  EXPECT_FALSE(platform::Prefs::HasKey("ConLog"));

  // The disconnect message waits for the next welcomed connection.
  EXPECT_TRUE(RemoteLogs().empty());
  Connect();
  engine.RunFrames(2);
  EXPECT_TRUE(RemoteLogs().empty()) << "posted before the handshake";
  Welcome();
  engine.RunFrames(1);
  ASSERT_EQ(RemoteLogs().size(), 1u);
  EXPECT_EQ(RemoteLogs()[0],
            "Connection lost. Reason: received zero bytes! the server closed the connection");
  EXPECT_EQ(client->gameSessionConnectionCounter.load(), 2);
}

// The socket's thread hands a disconnect's warning and report over before it flags the disconnect:
// the event finds both sent, wherever in a frame the close lands. Here it lands in the middle of
// the frame that posts the previous connection's message.
TEST_F(ClientManagerTest, TheDisconnectEventFindsTheWarningAndTheReportOfItsConnectionSent) {
  Connect();
  Welcome();
  server.CloseClient();
  ASSERT_TRUE(engine.RunUntil([&] { return disconnects == 1; }, 5));
  Connect();
  std::vector<std::string> warningsHeard;
  std::size_t reportsHeard = 0;
  client->OnSocketDisconnected.Add([&] {
    warningsHeard = Warnings();
    reportsHeard = Posted().size();
  });
  // Shared with the hook, which may outlive this body when an assertion ends it early.
  const auto closedMidFrame = std::make_shared<bool>(false);
  ClientManager* const closing = client;
  logService->onCall = [closedMidFrame, closing, this](const testing_support::RecordedCall&) {
    if (*closedMidFrame) return;
    *closedMidFrame = true;
    server.CloseClient();
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (!closing->disconnectSemaphore.load() && std::chrono::steady_clock::now() < limit)
      platform::MainThread::WaitForWork(std::chrono::milliseconds(1));
  };
  // The welcome lets the next frame post the message the first connection left.
  ASSERT_TRUE(server.Write("-10,900,4711,0,1;"));
  ASSERT_TRUE(engine.RunUntil([&] { return disconnects == 2; }, 5));
  ASSERT_TRUE(*closedMidFrame);
  const std::string lost = "Connection lost. Reason: received zero bytes! the server closed the connection";
  EXPECT_EQ(warningsHeard, (std::vector<std::string>{lost, lost}));
  EXPECT_EQ(reportsHeard, 2u);
  EXPECT_EQ(RemoteLogs(), std::vector<std::string>{lost});
}

TEST_F(ClientManagerTest, AServerClosingDuringATwoMegabyteUnterminatedFrameIsNoticedWithinASecond) {
  Connect();
  Welcome();
  // 2 MB without ";" at about 100 KB/s: 10 KB every tenth of a second.
  WriteSlowly(std::string(2050 * 1024, 'x'));
  EXPECT_EQ(disconnects, 0);
  server.CloseClient();
  // Within a second of the engine's clock: the backlog does not hold the close up. (Wall time
  // depends on the machine's load.)
  ASSERT_TRUE(engine.RunUntil([&] { return disconnects == 1; }, 1));
  EXPECT_NE(Log().find("Connection lost. Reason: received zero bytes! the server closed the connection"),
            std::string::npos);
  EXPECT_EQ(console.Count("Dropped a frame of more than 262144 bytes"), 1);
  EXPECT_TRUE(table->frames.empty());
}

TEST_F(ClientManagerTest, AFrameOverTheCapIsDroppedAndTheConnectionGoesOn) {
  Connect();
  Welcome();
  WriteSlowly("77,1," + std::string(300 * 1024, 'x') + ";78,2,ok;");
  ASSERT_TRUE(engine.RunUntil([&] { return !table->frames.empty(); }, 5));
  ASSERT_TRUE(server.Write("79,3,1;"));
  ASSERT_TRUE(engine.RunUntil([&] { return table->frames.size() == 2; }, 5));
  EXPECT_EQ(table->frames, (std::vector<SocketFrame>{{"78", "2", "ok"}, {"79", "3", "1"}}));
  EXPECT_EQ(console.Count("Dropped a frame of more than 262144 bytes"), 1);
  EXPECT_EQ(Log().find("xxxxxxxx"), std::string::npos) << "the dropped text reached the log";
  EXPECT_EQ(disconnects, 0);
  EXPECT_TRUE(client->IsConnected());
}

TEST_F(ClientManagerTest, ARefusedConnectRaisesTheDisconnectWithoutAReport) {
  std::uint16_t refusing = 0;
  const int reserved = LoopbackTcpServer::ReservedRefusingPort(&refusing);
  ClientManager::port() = refusing;
  client->ConnectSocket();
  ASSERT_TRUE(engine.RunUntil([&] { return disconnects == 1; }, 5));
  EXPECT_FALSE(client->ConnectInProgress());
  EXPECT_EQ(client->CurrentConnectionLog(), nullptr);
  engine.RunFrames(2);
  EXPECT_TRUE(Posted().empty());
  EXPECT_EQ(disconnects, 1);
  ::close(reserved);
}

TEST_F(ClientManagerTest, AConnectThatNeverCompletesIsGivenUpAfterFourAndAHalfSeconds) {
  FullBacklogListener full;
  ClientManager::port() = full.port();
  client->ConnectSocket();
  // The give-up counts from the connect itself, which starts once the host is looked up.
  ASSERT_TRUE(
      engine.RunUntil([&] { return Log().find("starting connection attempt") != std::string::npos; }, 1));
  engine.Step(4.35);
  EXPECT_TRUE(client->ConnectInProgress());
  engine.Step(0.3);
  ASSERT_TRUE(engine.RunUntil([&] { return !client->ConnectInProgress(); }, 1));
  EXPECT_NE(Log().find("Socket failed to connect: socket was disposed early."), std::string::npos);
  engine.Step(1);
  EXPECT_EQ(disconnects, 0) << "an abandoned connect raises no disconnect";
  EXPECT_FALSE(client->isConnected.load());

  // The next attempt starts afresh.
  ClientManager::port() = server.port();
  Connect();
  EXPECT_TRUE(client->isConnected.load());
}

TEST_F(ClientManagerTest, SilenceForTheReceiveTimeOutSendsTheNoticeAndDisconnects) {
  Connect();
  Welcome();
  KeepAlive(30);
  EXPECT_EQ(disconnects, 0) << "received data did not re-arm the time-out";
  engine.Step(14.5);
  EXPECT_EQ(disconnects, 0);
  engine.Step(1);
  const std::string notice = server.Read(60, std::chrono::seconds(2));
  EXPECT_EQ(notice.rfind("-10,-999,4711,2026-01-01T12:00:", 0), 0u) << notice;
  EXPECT_EQ(notice.substr(notice.size() - 23), ",V3.4_TIMEOUT_TEST_01,*") << notice;
  ASSERT_TRUE(engine.RunUntil([&] { return disconnects == 1; }, 2));
  EXPECT_NE(Log().find("Connection lost. Reason: Receive timed out!"), std::string::npos);
  ASSERT_EQ(Posted().size(), 1u);
  EXPECT_EQ(Posted()[0].endConnectionReason, "Timeout 999");
}

TEST_F(ClientManagerTest, AServerThatAcceptsAndStaysSilentIsEndedByTheTimeOut) {
  Connect();
  engine.Step(14.8);
  EXPECT_EQ(disconnects, 0);
  engine.Step(0.4);
  ASSERT_TRUE(engine.RunUntil([&] { return disconnects == 1; }, 2));
  EXPECT_NE(server.Read(40).find("-10,-999,4711,"), std::string::npos);
}

// The time-out counts from the connect itself, not from the end of the connect's handlers on the
// socket's thread, however long they take.
TEST_F(ClientManagerTest, TheTimeOutCountsFromTheConnectWhileItsHandlersStillRun) {
  // Shared with the handler, which may outlive this body when an assertion ends it early.
  struct Hold {
    std::mutex lock;
    std::condition_variable changed;
    bool held = true;
    bool handled = false;
  };
  const auto hold = std::make_shared<Hold>();
  client->OnSocketConnected.Add("Slow", [hold] {
    std::unique_lock waiting(hold->lock);
    hold->changed.wait_for(waiting, std::chrono::seconds(10), [&] { return !hold->held; });
    hold->handled = true;
    hold->changed.notify_all();
  });
  client->ConnectSocket();
  ASSERT_TRUE(server.Accept());
  ASSERT_TRUE(engine.RunUntil([&] { return client->isConnected.load(); }, 5));
  engine.Step(14.8);
  {
    std::unique_lock waiting(hold->lock);
    hold->held = false;
    hold->changed.notify_all();
    ASSERT_TRUE(hold->changed.wait_for(waiting, std::chrono::seconds(5), [&] { return hold->handled; }));
  }
  EXPECT_EQ(disconnects, 0);
  engine.Step(0.4);
  ASSERT_TRUE(engine.RunUntil([&] { return disconnects == 1; }, 2));
  EXPECT_NE(server.Read(40).find("-10,-999,4711,"), std::string::npos);
}

TEST_F(ClientManagerTest, APauseStopsTheTimeOutAndIsRecordedInTheReport) {
  Connect();
  engine.Step(10);
  engine.Pause();
  engine.AdvanceClock(12);  // asleep: no frames
  engine.Resume();
  engine.Step(10);
  EXPECT_EQ(disconnects, 0) << "the pause alone ended the connection";
  const auto record = client->CurrentConnectionLog();
  ASSERT_NE(record, nullptr);
  ASSERT_EQ(record->pauses.size(), 1u);
  EXPECT_FALSE(record->pauses[0].resume.empty());
  EXPECT_EQ(record->pauses[0].pauseTotalSeconds, "12");
  // The time-out started afresh with the first frame after the resume.
  engine.Step(5.5);
  ASSERT_TRUE(engine.RunUntil([&] { return disconnects == 1; }, 1));
}

TEST_F(ClientManagerTest, APauseWithoutAConnectionRecordsNothing) {
  engine.Pause();
  engine.Step(1);
  engine.Resume();
  EXPECT_EQ(client->CurrentConnectionLog(), nullptr);
}

TEST_F(ClientManagerTest, SendWithoutASocketLogsAndSendsNothingAndMasksThePassword) {
  client->Send("-10,800,4711,1,31,0,9876,1,3,12,0*", true);
  EXPECT_NE(Log().find("Socket requested to send: -10,800,4711,1,31,0,***,1,3,12,0*"), std::string::npos);
  EXPECT_EQ(Log().find("9876"), std::string::npos);
  EXPECT_FALSE(console.Contains("9876"));
  EXPECT_EQ(Log().find("Send request sent to socket"), std::string::npos);
}

TEST_F(ClientManagerTest, ACharacterSplitBetweenTwoReceivesArrivesWhole) {
  Connect();
  const std::string name = "\xD8\xB9\xD9\x84\xD9\x8A";  // three Arabic letters
  ASSERT_TRUE(server.Write("77,30," + name.substr(0, 3)));
  engine.RunFrames(3);
  ASSERT_TRUE(server.Write(name.substr(3) + ";"));
  ASSERT_TRUE(engine.RunUntil([&] { return !table->frames.empty(); }, 5));
  EXPECT_EQ(table->frames[0], (SocketFrame{"77", "30", name}));
}

TEST_F(ClientManagerTest, AHalfFrameOfAnOldConnectionNeverReachesTheNewOne) {
  Connect();
  ASSERT_TRUE(server.Write("77,7,AH,K"));
  engine.RunFrames(3);
  server.CloseClient();
  ASSERT_TRUE(engine.RunUntil([&] { return disconnects == 1; }, 5));
  Connect();
  ASSERT_TRUE(server.Write("78,3,1,2,31;"));
  ASSERT_TRUE(engine.RunUntil([&] { return !table->frames.empty(); }, 5));
  EXPECT_EQ(table->frames[0], (SocketFrame{"78", "3", "1", "2", "31"}));
}

TEST_F(ClientManagerTest, QuitClosesTheReportAndTheSocket) {
  Connect();
  client = nullptr;
  engine.engine().Quit();
  EXPECT_NE(platform::Prefs::GetString("ConLog").find("\"endConnectionReason\":\"Application closed\""),
            std::string::npos)
      << platform::Prefs::GetString("ConLog");
  EXPECT_EQ(server.Read(1, std::chrono::seconds(2)), "") << "the socket is still open";
}

TEST_F(ClientManagerTest, ReportsWaitInConLogWithoutConnectivityAndSurviveARestart) {
  Connect();
  engine.Step(5);
  platform::Settings::Override("Network", "offline");
  // The connectivity poll ends the connection within its 3 s.
  ASSERT_TRUE(engine.RunUntil([&] { return disconnects == 1; }, 4));
  ASSERT_EQ(client->PendingConnectionLogs().size(), 1u);
  EXPECT_EQ(client->PendingConnectionLogs()[0]->endConnectionReason,
            "Both WiFi and Mobile Data are disabled");
  EXPECT_TRUE(Posted().empty());
  const std::string stored = platform::Prefs::GetString("ConLog");
  EXPECT_NE(stored.find("\"gameSessionConnectionCounter\":1"), std::string::npos) << stored;

  // A second record joins the first in the store, then the run ends.
  ConnectionDataLog another;
  another.gameSessionID = "SECONDRUNXXXXXX";
  platform::Prefs::SetString("ConLog", stored + "###" + RecordJson::ToEngineJson(another) + "###{broken");
  platform::Prefs::Save();
  platform::Scene::Destroy(&client->object());
  engine.RunFrames(1);
  platform::Prefs::Reload();

  client = MakeClient();
  ASSERT_EQ(client->PendingConnectionLogs().size(), 2u) << "the damaged piece is skipped, the rest loaded";
  EXPECT_TRUE(console.Contains("skipped a stored connection report"));
  engine.RunFrames(2);
  EXPECT_TRUE(Posted().empty());
  EXPECT_TRUE(platform::Prefs::HasKey("ConLog"));

  platform::Settings::Override("Network", "wifi");
  engine.RunFrames(1);
  ASSERT_EQ(Posted().size(), 2u);
  EXPECT_EQ(Posted()[0].endConnectionReason, "Both WiFi and Mobile Data are disabled");
  EXPECT_EQ(Posted()[1].gameSessionID, "SECONDRUNXXXXXX");
  EXPECT_TRUE(client->PendingConnectionLogs().empty());
  EXPECT_FALSE(platform::Prefs::HasKey("ConLog"));
}

TEST_F(ClientManagerTest, TheReportNamesTheLiveGameWhenClosedAtTheTable) {
  UserPrefs::CurrentGame.emplace();
  UserPrefs::CurrentGame->GameId = 5521;
  Connect();
  server.CloseClient();
  ASSERT_TRUE(engine.RunUntil([&] { return disconnects == 1; }, 5));
  ASSERT_EQ(Posted().size(), 1u);
  EXPECT_EQ(Posted()[0].gameID, 5521);
  EXPECT_EQ(Posted()[0].gameSessionID, client->gameSessionID);
  EXPECT_EQ(client->gameSessionID.size(), 15u);
  EXPECT_EQ(client->gameSessionID.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789"),
            std::string::npos);
}

// An engine that goes away frees its objects without notices. The server hanging up at that
// moment has the socket's thread ending the connection while the client is being freed: the
// client waits for that thread before any of its parts goes.
TEST(ClientManagerShutdownTest, AClientFreedWithoutNoticesWhileTheServerHangsUpWaitsForItsSocket) {
  LoopbackTcpServer server;
  for (int round = 0; round < 20; ++round) {
    auto engine = std::make_unique<TestEngine>();
    UserPrefs::SetMemberId(4711);
    platform::SceneObject& parser = platform::SceneObject::Create("CommParser");
    parser.SetTag("CommParser");
    parser.AddComponent<CommParseManager>();
    ClientManager& client = platform::SceneObject::Create("ClientManager").AddComponent<ClientManager>();
    ClientManager::HostAddress() = "127.0.0.1";
    ClientManager::port() = server.port();
    engine->RunFrames(1);
    client.ConnectSocket();
    ASSERT_TRUE(server.Accept()) << "round " << round;
    ASSERT_TRUE(engine->RunUntil([&] { return client.isConnected.load(); }, 5)) << "round " << round;
    server.CloseClient();
    engine.reset();
  }
}

}  // namespace

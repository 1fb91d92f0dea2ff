// The heartbeat against a loopback game server on the manual clock: what goes out and when, which
// echoes count, the round-trip time and its indicator, the kept history and its graph.
#include "net/socket/ConnectionHealth.h"

#include <gtest/gtest.h>

#include <chrono>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "core/Extensions.h"
#include "core/GameManager.h"
#include "core/UserPrefs.h"
#include "net/socket/COMMConstants.h"
#include "net/socket/ClientManager.h"
#include "net/socket/CommParseManager.h"
#include "net/socket/ConnectionHealthStatistics.h"
#include "net/socket/FrameDecoders.h"
#include "platform/engine/Clock.h"
#include "platform/engine/Console.h"
#include "platform/engine/MainThread.h"
#include "platform/engine/Overlay.h"
#include "platform/engine/Scene.h"
#include "platform/engine/SceneObject.h"
#include "platform/widgets/Label.h"
#include "platform/widgets/Screen.h"
#include "platform/widgets/Sprite.h"
#include "tests/support/LobbyStandIn.h"
#include "tests/support/LoopbackTcpServer.h"
#include "tests/support/TestEngine.h"

namespace {

using namespace std::chrono_literals;
using testing_support::LobbyStandIn;
using testing_support::LoopbackTcpServer;
using testing_support::TestEngine;
using Info = ConnectionHealthStatistics::RoundtripTimeInfo;

// Sample ages in these tests are measured back from this value, so a sample stamped Now() - 30s is
// 30 s old until the manual clock moves.
platform::DateTime Now() {
  return DateTimeExt::UtcNow();
}

// The fixture joins a real loopback socket to a clock that moves when frames run or a test
// advances it. A test calls Connect(), then Welcome(), and from there alternates NextHeartbeat()
// and Echo(). The frame goes from the client to the server, its echo comes back through the parse
// queue, and the resulting round trip reaches `roundTrips`, the indicator and the statistics.
// Bytes travel in real time, so the helpers wait for them without letting that wait count as
// round-trip time.
class ConnectionHealthTest : public testing::Test {
 protected:
  void SetUp() override {
    // The same id stands in the welcome frame and in field 2 of the expected heartbeat; with a
    // zero id no heartbeat goes out.
    UserPrefs::SetMemberId(4711);
    // The boxes expected of the graph are worked out for 1000 x 800, so the size is fixed here.
    platform::Screen::SetSize(1000, 800);

    platform::SceneObject& parser = platform::SceneObject::Create("CommParser");
    parser.SetTag("CommParser");
    parser.AddComponent<CommParseManager>();
    platform::SceneObject& lobbyObject = platform::SceneObject::Create("LobbyParser");
    lobbyObject.SetTag("Lobby");
    lobbyObject.AddComponent<LobbyStandIn>();
    client = &platform::SceneObject::Create("ClientManager").AddComponent<ClientManager>();
    // Address and port are static and Connect() dials what they hold, so they are set before a
    // test body runs.
    ClientManager::HostAddress() = "127.0.0.1";
    ClientManager::port() = server.port();
    health = &platform::SceneObject::Create("ConnectionHealth").AddComponent<ConnectionHealth>();
    health->OnNewRoundtripTime.Add([this](double ms) { roundTrips.push_back(ms); });

    platform::SceneObject& panel = platform::SceneObject::Create("ConnectionHealthPanel");
    label = &platform::SceneObject::Create("Label", &panel).AddComponent<platform::Label>();
    sprite = &platform::SceneObject::Create("Sprite", &panel).AddComponent<platform::Sprite>();
    indicator = &panel.AddComponent<ConnectionHealthIndicator>();
    indicator->label = label;
    indicator->sprite = sprite;
    statistics = &panel.AddComponent<ConnectionHealthStatistics>();
    // This frame starts the five-second beat, which therefore runs before a connection exists.
    // Send times are counted from here, not from the welcome.
    engine.RunFrames(1);
  }

  // The screen size is static and outlives the fixture; without the reset a later test in the same
  // process would start at 1000 x 800.
  void TearDown() override {
    platform::Screen::SetSize(platform::Screen::kDefaultWidth, platform::Screen::kDefaultHeight);
  }

  // Opens the TCP connection alone. `isConnected` is true afterwards, but IsConnected() waits for
  // Welcome(), and so does the heartbeat.
  void Connect() {
    client->ConnectSocket();
    ASSERT_TRUE(server.Accept());
    ASSERT_TRUE(engine.RunUntil([&] { return client->isConnected.load(); }, 5));
  }

  // Code 900 is the lobby's welcome. Frames from the server end in ";", those from the client in
  // "*".
  void Welcome() {
    ASSERT_TRUE(server.Write("-10,900,4711,0,1;"));
    ASSERT_TRUE(engine.RunUntil([&] { return client->IsConnected(); }, 5));
  }

  // Runs until heartbeat `number` went out and returns the frame the server read. The clock
  // stands still after the sending frame, so the test reads the sending time.
  std::string NextHeartbeat(std::int64_t number) {
    // The bound of 6 is longer than the five-second interval, so one beat fits wherever in the
    // interval the wait begins. A helper that returns a value can't use ASSERT, hence EXPECT.
    EXPECT_TRUE(engine.RunUntil([&] { return health->counter == number; }, 6));
    // TCP keeps no frame borders: a read may bring part of a frame or more than one, so text
    // collects in `buffer` until a "*" is there.
    while (buffer.find('*') == std::string::npos) {
      const std::string more = server.Read(1);
      if (more.empty()) break;
      buffer += more;
    }
    const std::size_t end = buffer.find('*');
    // Without a whole frame the partial text is returned, which makes the failed comparison
    // readable, and the buffer is left empty.
    if (end == std::string::npos) return std::exchange(buffer, {});
    std::string frame = buffer.substr(0, end + 1);
    buffer.erase(0, end + 1);
    return frame;
  }

  // The server relays the heartbeats `numbers` back in one write; the client decodes the first
  // `ms` after the latest frame (at least one frame), the others one frame apart.
  void Echo(std::initializer_list<std::int64_t> numbers, double ms) {
    // The echo repeats the client's own `randomNum` and the heartbeat number. The closing time
    // field is a fixed number, so the measured round trip can't come from it.
    std::string text;
    for (std::int64_t number : numbers)
      text += "-10,-911," + std::to_string(health->randomNum) + "," + std::to_string(number) + ",1767268805;";
    ASSERT_TRUE(server.Write(text));
    for (int i = 0; i < 2500 && CommParseManager::LobbyQueue.Size() < numbers.size(); ++i)
      platform::MainThread::WaitForWork(2ms);
    // The queue must hold the full set before the clock moves. Otherwise a late arrival would be
    // decoded some frames on and show a longer round trip.
    ASSERT_EQ(CommParseManager::LobbyQueue.Size(), numbers.size());
    // The first frame run below adds one frame of its own, so that much is taken off here: 180 ms
    // is (180 ms - frame) + frame. With {4, 3} and 70 ms, 4 is decoded at 70 ms and 3 one frame
    // later.
    engine.AdvanceClock(ms / 1000.0 - TestEngine::kFrame);
    engine.RunFrames(static_cast<int>(numbers.size()));
  }

  // Counts from zero and needs a frame with at least `index` commas. In
  // "-10,911,4711,-10,-911,r,2,t*" six steps past a comma lead to "2", the heartbeat number.
  static std::string Field(const std::string& frame, int index) {
    std::size_t begin = 0;
    for (int i = 0; i < index; ++i) begin = frame.find(',', begin) + 1;
    return frame.substr(begin, frame.find_first_of(",*", begin) - begin);
  }

  // Declared first, so it is built before the console capture and the server and destroyed after
  // them.
  TestEngine engine;
  platform::ConsoleCapture console;
  LoopbackTcpServer server;
  // Text read from the server side past the last returned frame; the next NextHeartbeat() starts
  // with it.
  std::string buffer;
  ClientManager* client = nullptr;
  ConnectionHealth* health = nullptr;
  ConnectionHealthIndicator* indicator = nullptr;
  ConnectionHealthStatistics* statistics = nullptr;
  platform::Label* label = nullptr;
  platform::Sprite* sprite = nullptr;
  // Milliseconds, in the order the health component reported them.
  std::vector<double> roundTrips;
};

TEST_F(ConnectionHealthTest, SendsTheHeartbeatEveryFiveSecondsOnlyWhileWelcomed) {
  EXPECT_GE(health->randomNum, 1000);
  EXPECT_LE(health->randomNum, 9998);
  Connect();
  // Eleven seconds cover two beats, so the beat has come due twice on an open but unwelcomed
  // connection.
  engine.Step(11);
  EXPECT_EQ(health->counter, 0) << "sent before the lobby's welcome";
  EXPECT_EQ(server.Read(1, 100ms), "");

  Welcome();
  const std::string first = NextHeartbeat(1);
  // The clock still stands at the sending frame, so rounding it to whole seconds gives the very
  // number the frame carries.
  const long unixSeconds =
      std::chrono::round<std::chrono::seconds>(platform::Clock::UtcNow()).time_since_epoch().count();
  // The part after the member id, "-10,-911,...", is what the server relays back; Echo() builds
  // its frames in that shape.
  EXPECT_EQ(first, "-10,911,4711,-10,-911," + std::to_string(health->randomNum) + ",1," +
                       std::to_string(unixSeconds) + "*");
  // The routine ticks from the first frame: about 5, 10, then 15 s (each wait ends on a frame).
  EXPECT_NEAR(engine.clock().Now(), 15, 5 * TestEngine::kFrame);
  // The distance to the second heartbeat is measured from here, with an echo in between, to show
  // that an answer does not shift the beat.
  const double sentFirst = engine.clock().Now();
  Echo({1}, 100);

  EXPECT_EQ(Field(NextHeartbeat(2), 6), "2");
  EXPECT_NEAR(engine.clock().Now() - sentFirst, 5, 2 * TestEngine::kFrame);
  EXPECT_NE(UserPrefs::DataToEmail.Text().find("-10,911,4711,-10,-911,"), std::string::npos)
      << "the heartbeat is sent with logging on";
}

// The member is cleared after the welcome, so the connection is fully usable and the missing id
// alone holds the heartbeat back through two beats.
TEST_F(ConnectionHealthTest, NoMemberMeansNoHeartbeatEvenWhenWelcomed) {
  Connect();
  Welcome();
  UserPrefs::SetMemberId(0);
  engine.Step(11);
  EXPECT_EQ(health->counter, 0);
  EXPECT_EQ(server.Read(1, 100ms), "");
}

// The counter belongs to the component and goes on across connections, while heartbeats still
// waiting for an echo are dropped with their connection. Number 3 is left unanswered on purpose to
// tell the two apart.
TEST_F(ConnectionHealthTest, AReconnectKeepsCountingAndForgetsTheOldHeartbeats) {
  Connect();
  Welcome();
  for (int n = 1; n <= 3; ++n) {
    EXPECT_EQ(Field(NextHeartbeat(n), 6), std::to_string(n));
    if (n < 3) Echo({n}, 50);
  }
  ASSERT_EQ(roundTrips.size(), 2u);

  // Both ends are closed, and text from the old connection is dropped, so that the next accept and
  // the next frame belong to the new one.
  client->CloseSocket();
  server.CloseClient();
  buffer.clear();
  Connect();
  Welcome();
  EXPECT_EQ(Field(NextHeartbeat(4), 6), "4");
  // The late echo of 3 comes after that of 4.
  Echo({4, 3}, 70);
  // Two round trips come from numbers 1 and 2 and one from number 4. If 3 were still remembered,
  // its echo would make a fourth.
  ASSERT_EQ(roundTrips.size(), 3u) << "an echo from the previous connection counted";
  EXPECT_DOUBLE_EQ(roundTrips.back(), 70);
  EXPECT_EQ(UserPrefs::DataToEmail.Text().find("Heartbeat: ID3"), std::string::npos);
  // The log writes the time with seven decimals of a second, so 70 ms reads 0.0700000.
  EXPECT_NE(UserPrefs::DataToEmail.Text().find("Heartbeat: ID4 Time: 00:00:00.0700000"), std::string::npos);
}

// One heartbeat per colour band, each echoed twice in a row. The first echo gives the round trip;
// the second finds nothing waiting and must change neither the count nor the label.
TEST_F(ConnectionHealthTest, TheEchoGivesTheRoundTripOnceAndColoursTheIndicator) {
  struct Case {
    double ms;
    const char* text;
    platform::Color colour;
  };
  const Case cases[] = {
      {180, "180ms", ConnectionHealthStatistics::kGreen},
      {400, "400ms", ConnectionHealthStatistics::kYellow},
      {1000, "1000ms", ConnectionHealthStatistics::kRed},
  };
  // The label and the sprite show in dev mode; the end of the test switches it off and expects
  // both hidden one frame later.
  GameManager::SetIsDevMode(true);
  Connect();
  Welcome();
  std::int64_t number = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    NextHeartbeat(++number);
    // Emptied for each case, so a size of 1 speaks for this heartbeat alone.
    roundTrips.clear();
    Echo({number, number}, c.ms);
    ASSERT_EQ(roundTrips.size(), 1u) << "the repeated echo counted again";
    EXPECT_DOUBLE_EQ(roundTrips[0], c.ms);
    EXPECT_EQ(label->Text(), c.text);
    EXPECT_EQ(sprite->color(), c.colour);
    EXPECT_TRUE(label->enabled());
    EXPECT_TRUE(sprite->enabled());
    EXPECT_EQ(statistics->Samples().back().RoundTripValue, static_cast<int>(c.ms));
    EXPECT_EQ(statistics->Samples().back().Color, c.colour);
  }
  EXPECT_NE(UserPrefs::DataToEmail.Text().find("Heartbeat: ID1 Time: 00:00:00.1800000"), std::string::npos);
  EXPECT_NE(UserPrefs::DataToEmail.Text().find("Heartbeat: ID3 Time: 00:00:01"), std::string::npos);

  GameManager::SetIsDevMode(false);
  engine.RunFrames(1);
  EXPECT_FALSE(label->enabled());
  EXPECT_FALSE(sprite->enabled());
}

TEST_F(ConnectionHealthTest, TheHistoryKeepsAboutFifteenMinutes) {
  // One sample every 5 s for 16 minutes.
  std::vector<std::size_t> sizes;
  // 193 samples, the last one 192 * 5 = 960 s after the first. They go in through the indicator,
  // which hands them to the statistics, so no socket is needed.
  for (int i = 0; i <= 192; ++i) {
    indicator->OnNewRoundtripTime(100);
    sizes.push_back(statistics->Samples().size());
    engine.AdvanceClock(5);
  }
  // Until a sample comes more than 15 minutes after the oldest, none is dropped; from then on
  // each addition drops exactly one.
  for (std::size_t i = 0; i < sizes.size(); ++i) {
    SCOPED_TRACE(i);
    // 900 s hold 180 steps of 5 s and so 181 samples with both ends. At i = 180 the oldest is
    // exactly 900 s old and stays; at i = 181 it would be 905 s old and goes, which keeps the size
    // at 181.
    EXPECT_EQ(sizes[i], std::min<std::size_t>(i + 1, 181));
  }
  const auto& kept = statistics->Samples();
  EXPECT_EQ(kept.back().AttachTime - kept.front().AttachTime, 900s);
}

TEST_F(ConnectionHealthTest, PingDataListsTheRoundedValuesOldestFirst) {
  EXPECT_EQ(ConnectionHealthStatistics::Instance(), statistics);
  EXPECT_EQ(statistics->GetPingDataAsString(), "");
  // Halves go to the even neighbour.
  for (double ms : {120.5, 94.6, 299.5}) indicator->OnNewRoundtripTime(ms);
  // 120.5 goes down to 120, 299.5 up to 300, and 94.6 to its nearest, 95. The label below shows
  // the latest value in the same rounding.
  EXPECT_EQ(statistics->GetPingDataAsString(), "120,95,300");
  EXPECT_EQ(label->Text(), "300ms");

  // The instance pointer is checked one frame after the destroy and must be null, not left
  // pointing at the dead component.
  platform::Scene::Destroy(&statistics->object());
  engine.RunFrames(1);
  EXPECT_EQ(ConnectionHealthStatistics::Instance(), nullptr);
}

TEST_F(ConnectionHealthTest, TheGraphIsDrawnOnlyWhenAskedFor) {
  // A colour outside the green, yellow and red set; its bar is expected in black.
  const platform::Color odd{0.5f, 0.5f, 0.5f, 1};
  statistics->AddSample({Now() - 30s, ConnectionHealthStatistics::kGreen, 100});
  statistics->AddSample({Now() - 20s, odd, 200});
  statistics->AddSample({Now() - 10s, ConnectionHealthStatistics::kYellow, 400});
  engine.RunFrames(1);
  EXPECT_TRUE(platform::Overlay::Drawings().empty());

  statistics->_showStatistics = true;
  engine.RunFrames(1);
  const auto drawings = platform::Overlay::Drawings();
  // Background, three bars, the base line, the age label, the vertical line and two value labels.
  ASSERT_EQ(drawings.size(), 9u);
  // Compares position and size of one drawing; the trace names its index when a value differs.
  auto box = [&](std::size_t i, platform::Vector2 at, platform::Vector2 size) {
    SCOPED_TRACE(i);
    EXPECT_EQ(drawings[i].kind, platform::OverlayDrawing::Kind::Box);
    EXPECT_FLOAT_EQ(drawings[i].position.x, at.x);
    EXPECT_FLOAT_EQ(drawings[i].position.y, at.y);
    EXPECT_FLOAT_EQ(drawings[i].size.x, size.x);
    EXPECT_FLOAT_EQ(drawings[i].size.y, size.y);
  };
  // On 1000 x 800 the plot is 570 high; bars are 42.5 wide, 44 apart, standing on y = 30.
  box(0, {-10, -40}, {1050, 850});
  // Heights scale to the largest value: 400 fills 570, so 100 gives 570 * 100 / 400 = 142.5 and
  // 200 gives 285. The oldest sample stands leftmost.
  box(1, {65, 30}, {42.5f, 142.5f});
  box(2, {109, 30}, {42.5f, 285});
  box(3, {153, 30}, {42.5f, 570});
  EXPECT_EQ(drawings[1].color, ConnectionHealthStatistics::kGreen);
  EXPECT_EQ(drawings[2].color, ConnectionHealthStatistics::kBlack);
  EXPECT_EQ(drawings[3].color, ConnectionHealthStatistics::kYellow);
  box(4, {0, 23}, {1000, 4});
  box(5, {142, 1}, {55, 20});
  EXPECT_EQ(drawings[5].text, "30s");
  box(6, {58, 0}, {4, 600});
  // The scale is labelled with the largest value and with half of it.
  EXPECT_EQ(drawings[7].text, "400");
  EXPECT_EQ(drawings[8].text, "200");

  // Past ten samples the half age is marked too.
  for (int i = 0; i < 9; ++i) statistics->AddSample({Now(), ConnectionHealthStatistics::kGreen, 50});
  // The oldest sample was 30 s old, so it is now 130 s, shown as 2m10s, and the half mark is 65 s,
  // shown as 1m5s. Three samples plus nine make twelve, past the limit of ten.
  engine.AdvanceClock(100);
  engine.RunFrames(1);
  EXPECT_TRUE(platform::Overlay::Contains("2m10s"));
  EXPECT_TRUE(platform::Overlay::Contains("1m5s"));

  statistics->_showStatistics = false;
  engine.RunFrames(1);
  EXPECT_TRUE(platform::Overlay::Drawings().empty());
}

}  // namespace

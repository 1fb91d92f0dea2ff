// The services websocket's proxy against the loopback websocket server on the manual clock: events
// delivered on the main thread in arrival order, reconnection after unexpected closes and its
// limit, the close on a failed ping, destruction, and the token kept out of every log line.
#include "net/services/SocketProxy.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>
#include <vector>

#include "core/UserPrefs.h"
#include "platform/engine/Console.h"
#include "platform/engine/Scene.h"
#include "platform/engine/SceneObject.h"
#include "tests/support/LoopbackTcpServer.h"
#include "tests/support/LoopbackWebSocketServer.h"
#include "tests/support/TestEngine.h"

namespace {

using namespace std::chrono_literals;
using testing_support::LoopbackTcpServer;
using testing_support::LoopbackWebSocketOptions;
using testing_support::LoopbackWebSocketServer;
using testing_support::TestEngine;

// Every fixture test ends with TearDown searching the log and the console for this text, so a test
// that connects has to carry it in its address for that search to prove anything.
constexpr const char* kToken = "tok-5f1c9e";
const std::string kTarget = std::string("/kolvisa/ws?token=") + kToken;

// Lets the test release each ping of the ping thread and move the clock its answers are timed by.
class ManualPingTimer final : public SocketProxy::PingTimer {
 public:
  // Counting the entry before blocking is what lets Fire() see that the ping thread has come back.
  // The period passed in is ignored, so no real time decides when a ping goes out. A stop outranks
  // a ping already granted: the result is then false even with granted_ above zero.
  bool WaitForNextPing(std::chrono::milliseconds) override {
    std::unique_lock lock(mutex_);
    ++entered_;
    changed_.notify_all();
    changed_.wait(lock, [this] { return stopped_ || granted_ > 0; });
    if (stopped_) return false;
    --granted_;
    return true;
  }
  void Stop() override {
    {
      std::lock_guard lock(mutex_);
      stopped_ = true;
    }
    changed_.notify_all();
  }
  // Locked because Fire() moves the clock on the test's thread while the ping thread may be
  // reading it.
  std::chrono::steady_clock::time_point Now() const override {
    std::lock_guard lock(mutex_);
    return now_;
  }

  // `elapsed` passes and one ping goes out; returns once the ping thread waits again.
  bool Fire(std::chrono::milliseconds elapsed) {
    std::unique_lock lock(mutex_);
    // The ping thread may not have started yet. Without this first wait, its very first entry
    // would be taken for the return after the ping.
    if (!changed_.wait_for(lock, 5s, [this] { return stopped_ || entered_ > 0; }) || stopped_) return false;
    const int entered = entered_;
    // The clock moves under the same lock and before the grant, so the released thread can only
    // see the new time. With entered_ at 1, the call then waits for it to reach 2, meaning the
    // ping's work is done and the thread is back in its wait.
    now_ += elapsed;
    ++granted_;
    changed_.notify_all();
    // False means the thread stopped or did not return within five real seconds, so callers assert
    // on the result.
    return changed_.wait_for(lock, 5s, [&] { return stopped_ || entered_ > entered; }) && !stopped_;
  }
  bool stopped() const {
    std::lock_guard lock(mutex_);
    return stopped_;
  }

 private:
  mutable std::mutex mutex_;
  std::condition_variable changed_;
  std::chrono::steady_clock::time_point now_{};
  int entered_ = 0;
  int granted_ = 0;
  bool stopped_ = false;
};

// Counts a client's reports on its own thread, so a test knows they have been queued.
class Signal {
 public:
  void Add() {
    {
      std::lock_guard lock(mutex_);
      ++count_;
    }
    changed_.notify_all();
  }
  // The count is cumulative and is not used up by waiting: after two reports, both WaitFor(1) and
  // WaitFor(2) return at once.
  bool WaitFor(int count) {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, 5s, [&] { return count_ >= count; });
  }

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  int count_ = 0;
};

// Splits the log at line breaks, so an entry that spans several lines gives several elements. A
// line break at the very end adds no empty element.
std::vector<std::string> LogLines() {
  std::vector<std::string> lines;
  const std::string text = UserPrefs::DataToEmail.Text();
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(start, end - start);
    // Past the entry's time stamp.
    if (const auto stamp = line.find(",\t"); stamp != std::string::npos) line.erase(0, stamp + 2);
    lines.push_back(line);
    start = end + 1;
  }
  return lines;
}

int CountLog(const std::string& fragment) {
  const std::string text = UserPrefs::DataToEmail.Text();
  int count = 0;
  // The search resumes one character after each hit, not after the whole fragment, so overlapping
  // hits would count separately.
  for (std::size_t at = text.find(fragment); at != std::string::npos; at = text.find(fragment, at + 1))
    ++count;
  return count;
}

class SocketProxyTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The timer has to exist before Make(), which hands it to the proxy.
    timer = std::make_shared<ManualPingTimer>();
    proxy = Make();
  }
  void TearDown() override {
    EXPECT_EQ(UserPrefs::DataToEmail.Text().find(kToken), std::string::npos) << UserPrefs::DataToEmail.Text();
    EXPECT_FALSE(console.Contains(kToken));
    // Destroying takes effect in the frame run below. It must happen while the fixture is whole,
    // because the proxy's handlers capture the fixture and write to its events. Tests that destroy
    // the proxy themselves set the pointer to null first.
    if (proxy) platform::Scene::Destroy(&proxy->object());
    engine.RunFrames(1);
  }

  // Each handler turns its event into one string, such as "close 1000 bye", so a test can compare
  // kinds, contents and order in a single vector. The timer is set here, ahead of any Connect().
  SocketProxy* Make() {
    auto& proxyObject = platform::SceneObject::Create("ServicesManager");
    auto& made = proxyObject.AddComponent<SocketProxy>();
    made.SetPingTimer(timer);
    made.OnOpen.Add([this](SocketProxy&) { events.push_back("open"); });
    made.OnClose.Add([this](SocketProxy&, std::uint16_t code, const std::string& reason) {
      events.push_back("close " + std::to_string(code) + " " + reason);
    });
    // Records LastError() instead of the text passed in, which also checks that the property is
    // already set when the event is raised.
    made.OnError.Add(
        [this](SocketProxy& p, const std::string&) { events.push_back("error " + p.LastError()); });
    made.OnMessage.Add(
        [this](SocketProxy&, const platform::WebSocketMessage& m) { events.push_back("message " + m.data); });
    return &made;
  }

  // A failed ASSERT leaves only this helper, so callers wrap it in ASSERT_NO_FATAL_FAILURE to stop
  // as well. The events are cleared at the end: a later Count("open") of 1 therefore means a
  // reconnection, not this first open.
  void Open(const std::string& url) {
    proxy->Initialize(url, 15);
    proxy->StartRoutine(proxy->Connect());
    ASSERT_TRUE(engine.RunUntil([&] { return Count("open") == 1; }, 5));
    events.clear();
  }

  int Count(const std::string& event) const {
    int n = 0;
    // rfind with position 0 matches only at the start of the string, so "close" counts "close 1000
    // bye" but not a message that merely contains the word.
    for (const auto& e : events) n += e.rfind(event, 0) == 0 ? 1 : 0;
    return n;
  }

  // The proxy's client has reported `count` closes on its own thread (queued, not yet delivered).
  void WatchCloses(Signal& signal) {
    // Hooks the client in place at the time of the call, so it belongs after Open(). A client made
    // by a later reconnection is not watched. The signal is held by reference and must outlive the
    // reports.
    proxy->Socket()->onClose.Add([&signal](std::uint16_t, const std::string&) { signal.Add(); });
  }

  // Declared first and so destroyed last, after the events and the timer that the proxy's handlers
  // and ping thread use. That is why TearDown removes the proxy instead of leaving it to the
  // engine.
  TestEngine engine;
  platform::ConsoleCapture console;
  std::shared_ptr<ManualPingTimer> timer;
  SocketProxy* proxy = nullptr;
  std::vector<std::string> events;
};

TEST_F(SocketProxyTest, AMessageAndACloseInOneFrameArriveInOrderOnTheNextFrame) {
  LoopbackWebSocketServer server(LoopbackWebSocketOptions::Silent());
  ASSERT_NO_FATAL_FAILURE(Open(server.Url(kTarget)));
  EXPECT_EQ(server.Targets(), std::vector<std::string>{kTarget});
  Signal closed;
  WatchCloses(closed);

  server.Send("{\"service\":\"chat\"}");
  server.Close(1000, "bye");
  // This blocks the test's thread without running a frame. The message was sent ahead of the close
  // on the same connection, so one reported close means that both are waiting in the queue.
  ASSERT_TRUE(closed.WaitFor(1));
  // Still empty, which shows that the client's thread only queues and leaves the delivery to a
  // frame.
  EXPECT_TRUE(events.empty());

  engine.RunFrames(1);
  EXPECT_EQ(events, (std::vector<std::string>{"message {\"service\":\"chat\"}", "close 1000 bye"}));
  const std::string masked = server.Url("/kolvisa/ws?token=***");
  const std::vector<std::string> lines = LogLines();
  // Guards the iterator arithmetic below, which steps back two elements from the end.
  ASSERT_GE(lines.size(), 3u);
  EXPECT_EQ(
      std::vector<std::string>(lines.end() - 2, lines.end()),
      (std::vector<std::string>{
          "[ServerApi]: WebsocketRAW received: {\"service\":\"chat\"}",
          "[ServerApi]: Websocketconnection has been closed for URL " + masked + " with code 1000 (bye)",
      }));
  EXPECT_EQ(CountLog("[ServerApi]: Websocketconnecting to " + masked), 1);
  EXPECT_EQ(CountLog("[ServerApi]: Websocketconnection has been opened for " + masked), 1);
  // Delivering the close also makes the proxy let go of its client, before any reconnection
  // starts.
  EXPECT_EQ(proxy->Socket(), nullptr);
  EXPECT_FALSE(proxy->IsConnected());
}

TEST_F(SocketProxyTest, APushedCredentialReachesTheLogMaskedAndTheSubscriberWhole) {
  LoopbackWebSocketServer server(LoopbackWebSocketOptions::Silent());
  ASSERT_NO_FATAL_FAILURE(Open(server.Url(kTarget)));
  const std::string pushed = R"({"service":"chat","data":{"authToken":"leak-me","text":"hi"}})";
  server.Send(pushed);
  ASSERT_TRUE(engine.RunUntil([&] { return Count("message") == 1; }, 5));

  EXPECT_EQ(events, std::vector<std::string>{"message " + pushed});
  EXPECT_EQ(
      CountLog(
          R"([ServerApi]: WebsocketRAW received: {"service":"chat","data":{"authToken":"***","text":"hi"}})"),
      1);
  // The check above proves that the masked form is present; this one proves that the plain value
  // is not logged anywhere besides.
  for (const std::string& line : LogLines()) EXPECT_EQ(line.find("leak-me"), std::string::npos) << line;
}

TEST_F(SocketProxyTest, ASubscriberThatFailsLosesNoEventBehindIt) {
  LoopbackWebSocketServer server(LoopbackWebSocketOptions::Silent());
  ASSERT_NO_FATAL_FAILURE(Open(server.Url(kTarget)));
  // Both messages and the close wait in the same frame's queue, so an exception escaping from
  // "one" would take "two" and the close with it. The test wants it logged and the rest delivered.
  proxy->OnMessage.Add([](SocketProxy&, const platform::WebSocketMessage& m) {
    if (m.data == "one") throw std::runtime_error("unreadable");
  });
  Signal closed;
  WatchCloses(closed);
  server.Send("one");
  server.Send("two");
  server.Close(4000, "done");
  ASSERT_TRUE(closed.WaitFor(1));

  engine.RunFrames(1);
  EXPECT_EQ(events, (std::vector<std::string>{"message one", "message two", "close 4000 done"}));
  EXPECT_EQ(CountLog("[ServerApi]: WebsocketOnMessage handler failed: unreadable"), 1);
}

struct CloseCase {
  const char* name;
  bool requested;  // by the client's own Close
  bool async;
  // Used only when the server closes. The requested cases leave it at 0 and expect 1000 instead.
  std::uint16_t serverCode;
  bool reconnects;
  // The wording depends on the code, not on who closed: a server's 1000 is logged as "closed for
  // URL" and 1001 as "closed unexpectedly", yet both reconnect.
  const char* closeLine;
};

class SocketProxyCloseTest : public SocketProxyTest, public ::testing::WithParamInterface<CloseCase> {};

TEST_P(SocketProxyCloseTest, OnlyAnUnrequestedCloseReconnectsFiveSecondsLater) {
  const CloseCase& c = GetParam();
  LoopbackWebSocketServer server;
  ASSERT_NO_FATAL_FAILURE(Open(server.Url(kTarget)));
  if (c.requested) {
    proxy->Close(c.async);
    EXPECT_EQ(CountLog("[ServerApi]: WebsocketClosing, reason: Normal\nat "), 1);
    // The closing line is followed by a call trace, and this file's name in it shows that the
    // trace reaches the caller of Close().
    EXPECT_EQ(CountLog("SocketProxyTest.cpp:"), 1);
  } else {
    server.Close(c.serverCode, "");
  }
  ASSERT_TRUE(engine.RunUntil([&] { return Count("close") == 1; }, 5));
  // The reason is empty in every case, which leaves the recorded string with a trailing space, as
  // in "close 1001 ".
  EXPECT_EQ(events.back(), "close " + std::to_string(c.requested ? 1000 : c.serverCode) + " ");
  EXPECT_EQ(CountLog(c.closeLine), 1);

  // 4.9 s and then 0.2 s bracket the five-second wait: nothing at 4.9, the attempt at 5.1.
  engine.Step(4.9);
  EXPECT_EQ(CountLog("reconnecting to"), 0);
  engine.Step(0.2);
  if (!c.reconnects) {
    // Long enough for several waits of five seconds, so a merely late reconnection would show up
    // too.
    engine.Step(20);
    EXPECT_EQ(CountLog("reconnecting to"), 0);
    EXPECT_EQ(server.Targets().size(), 1u);
    return;
  }
  EXPECT_EQ(CountLog("[ServerApi]: Websocketreconnecting to " + server.Url("/kolvisa/ws?token=***")), 1);
  ASSERT_TRUE(engine.RunUntil([&] { return Count("open") == 1; }, 5));
  EXPECT_EQ(server.Targets(), (std::vector<std::string>{kTarget, kTarget}));
  EXPECT_TRUE(proxy->IsConnected());
  // A connection that was restored must not leave a routine behind that connects once more.
  engine.Step(20);
  EXPECT_EQ(CountLog("reconnecting to"), 1);
}

INSTANTIATE_TEST_SUITE_P(
    Closes, SocketProxyCloseTest,
    ::testing::Values(CloseCase{"ServerNormal", false, true, 1000, true, "closed for URL"},
                      CloseCase{"ServerGoingAway", false, true, 1001, true, "closed unexpectedly for URL"},
                      CloseCase{"RequestedAsync", true, true, 0, false, "closed for URL"},
                      CloseCase{"RequestedWaiting", true, false, 0, false, "closed for URL"}),
    [](const auto& param) { return std::string(param.param.name); });

// A port that refuses connections until a server takes it: each attempt ends in an error and a
// close without an open.
class SocketProxyLimitTest : public SocketProxyTest, public ::testing::WithParamInterface<int> {};

TEST_P(SocketProxyLimitTest, TheFourthCloseWithoutAnOpenEndsReconnectionAfterTheRunningOne) {
  const int failures = GetParam();
  std::uint16_t port = 0;
  // The descriptor keeps the port reserved while connects to it are refused. It is closed further
  // down, just before the server takes the same port, so the proxy's address never has to change.
  const int reserved = LoopbackTcpServer::ReservedRefusingPort(&port);
  ASSERT_GE(reserved, 0);
  const std::string url = "ws://127.0.0.1:" + std::to_string(port) + kTarget;
  proxy->Initialize(url, 15);
  proxy->StartRoutine(proxy->Connect());
  for (int i = 1; i <= failures; ++i) {
    // Each attempt waits 5 s, then looks at its connect once a second.
    ASSERT_TRUE(engine.RunUntil([&] { return Count("close") == i; }, 8)) << i;
    EXPECT_EQ(events.back(), "close 1006 ");
    // The first attempt is not a reconnection, so the count trails by one: at the third close
    // there have been two "reconnecting to" lines.
    EXPECT_EQ(CountLog("reconnecting to"), i - 1);
  }
  EXPECT_EQ(Count("error"), failures);
  EXPECT_EQ(Count("open"), 0);

  // The running routine keeps trying, and this time the server is there.
  ::close(reserved);
  LoopbackWebSocketOptions options;
  options.port = port;
  LoopbackWebSocketServer server(options);
  ASSERT_TRUE(engine.RunUntil([&] { return Count("open") == 1; }, 8));
  // One more attempt than at the last failure, and the one that succeeds: three failures give two
  // lines in the loop and a third here.
  EXPECT_EQ(CountLog("reconnecting to"), failures);
  engine.Step(1.1);  // the routine looks at its connect once a second: it sees it alive and ends

  // An open resets the count of failures, but reconnection stays as the failures left it.
  server.Close(1000, "");
  // The events were not cleared after the failures, so their closes are still counted and this one
  // comes on top.
  ASSERT_TRUE(engine.RunUntil([&] { return Count("close") == failures + 1; }, 5));
  engine.Step(6);
  // With four failures the later close starts nothing: the log stays at four lines and the server
  // has seen one handshake. With three failures a fourth line appears and a second open follows.
  if (failures > SocketProxy::_maxReconnectAttempts) {
    EXPECT_EQ(CountLog("reconnecting to"), failures);
    EXPECT_EQ(server.Targets().size(), 1u);
  } else {
    EXPECT_EQ(CountLog("reconnecting to"), failures + 1);
    EXPECT_TRUE(engine.RunUntil([&] { return Count("open") == 2; }, 5));
  }
}

// The two values have to lie on either side of _maxReconnectAttempts for both branches of the test
// to run, so they must move along with that limit.
INSTANTIATE_TEST_SUITE_P(Failures, SocketProxyLimitTest, ::testing::Values(3, 4));

TEST_F(SocketProxyTest, AnUnansweredPingClosesWith1005OnTheNextFrameAndReconnects) {
  LoopbackWebSocketServer server(LoopbackWebSocketOptions::Deaf());
  ASSERT_NO_FATAL_FAILURE(Open(server.Url(kTarget)));

  ASSERT_TRUE(timer->Fire(16s));  // the first ping goes out and is never answered
  engine.RunFrames(3);
  EXPECT_EQ(CountLog("timed out"), 0);
  ASSERT_TRUE(timer->Fire(16s));  // the next one finds it overdue
  // Fire() returns once the ping thread has finished its check, yet nothing is logged: the
  // time-out is acted on in the next frame, on the main thread.
  EXPECT_EQ(CountLog("timed out"), 0);

  engine.RunFrames(1);
  const std::string masked = server.Url("/kolvisa/ws?token=***");
  EXPECT_EQ(CountLog("[ServerApi]: Websocketconnection timed out, closing url " + masked), 1);
  EXPECT_EQ(CountLog("[ServerApi]: WebsocketClosing, reason: NoStatus\nat "), 1);
  EXPECT_FALSE(proxy->IsConnected());
  // The proxy gives up its client at once, although the close event is delivered only after the
  // peer has answered below.
  EXPECT_EQ(proxy->Socket(), nullptr);

  // The peer hears at last: the close frame it finds carries no code.
  server.Hear();
  ASSERT_TRUE(server.WaitForCloses(1));
  EXPECT_EQ(server.Closes()[0].code, 0);
  ASSERT_TRUE(engine.RunUntil([&] { return Count("close") == 1; }, 5));
  EXPECT_EQ(events.back(), "close 1005 ");
  EXPECT_EQ(CountLog("closed unexpectedly for URL " + masked + " with code 1005"), 1);

  engine.Step(4.9);
  // The five seconds run from the delivered close, not from the time-out that caused it.
  EXPECT_EQ(CountLog("reconnecting to"), 0);
  engine.Step(0.2);
  EXPECT_EQ(CountLog("reconnecting to " + masked), 1);
  EXPECT_TRUE(server.WaitForHandshakes(2));
  EXPECT_TRUE(engine.RunUntil([&] { return Count("open") == 1; }, 5));
}

TEST_F(SocketProxyTest, AnsweredPingsKeepTheConnection) {
  LoopbackWebSocketServer server;
  ASSERT_NO_FATAL_FAILURE(Open(server.Url(kTarget)));
  for (int i = 1; i <= 3; ++i) {
    ASSERT_TRUE(timer->Fire(16s));
    ASSERT_TRUE(server.WaitForPings(static_cast<std::size_t>(i)));
    // The echo comes after the pong, so the pong has been read once the echo is delivered.
    proxy->Send("after ping " + std::to_string(i));
    // Both the server's pings and the messages are counted from the start of the test, so round i
    // expects i of each.
    ASSERT_TRUE(engine.RunUntil([&] { return Count("message") == i; }, 5));
    EXPECT_TRUE(proxy->IsConnected());
  }
  EXPECT_EQ(CountLog("timed out"), 0);
  EXPECT_EQ(Count("close"), 0);
}

struct DestroyCase {
  const char* name;
  bool connected;
};

class SocketProxyDestroyTest : public SocketProxyTest, public ::testing::WithParamInterface<DestroyCase> {};

TEST_P(SocketProxyDestroyTest, ADestroyedProxyStopsAtOnceWithoutItsCloseLine) {
  LoopbackWebSocketServer server;
  std::uint16_t port = 0;
  const int reserved = LoopbackTcpServer::ReservedRefusingPort(&port);
  ASSERT_GE(reserved, 0);
  if (GetParam().connected) {
    ASSERT_NO_FATAL_FAILURE(Open(server.Url(kTarget)));
  } else {
    proxy->Initialize("ws://127.0.0.1:" + std::to_string(port) + kTarget, 15);
    proxy->StartRoutine(proxy->Connect());
    ASSERT_TRUE(engine.RunUntil([&] { return Count("close") == 1; }, 5));
    // Two seconds into the five-second wait, so the proxy is destroyed while its routine is still
    // pending.
    engine.Step(2);  // the reconnection waits
  }
  events.clear();

  // Real time, not the engine's clock, because what is measured is how long destruction blocks on
  // another thread.
  const auto before = std::chrono::steady_clock::now();
  platform::Scene::Destroy(&proxy->object());
  engine.RunFrames(1);
  // Keeps TearDown from destroying the same object a second time.
  proxy = nullptr;
  // Well inside the ping period: the ping thread's wait ended at once.
  EXPECT_LT(std::chrono::steady_clock::now() - before, 3s);
  EXPECT_TRUE(timer->stopped());

  // Outlasts the three seconds left of the pending wait, so a routine that survived its proxy
  // would log an attempt here.
  engine.Step(10);
  EXPECT_EQ(CountLog("Closing, reason"), 0);
  EXPECT_EQ(CountLog("reconnecting to"), 0);
  EXPECT_TRUE(events.empty());
  if (GetParam().connected) {
    ASSERT_TRUE(server.WaitForCloses(1));
    // The server is still told goodbye with 1000, even though no closing line was logged and no
    // event raised.
    EXPECT_EQ(server.Closes()[0].code, 1000);
  }
  ::close(reserved);
}

INSTANTIATE_TEST_SUITE_P(Destroyed, SocketProxyDestroyTest,
                         ::testing::Values(DestroyCase{"WhileOpen", true},
                                           DestroyCase{"WhileReconnecting", false}),
                         [](const auto& param) { return std::string(param.param.name); });

TEST_F(SocketProxyTest, TheDefaultPingWaitEndsWhenTheProxyGoes) {
  // Made without SetPingTimer(), unlike the fixture's proxy, so it runs on its built-in timer. It
  // has no recording handlers either, which is why the test polls IsConnected().
  SocketProxy& plain = platform::SceneObject::Create("Plain").AddComponent<SocketProxy>();
  LoopbackWebSocketServer server;
  plain.Initialize(server.Url(kTarget), 15);
  plain.StartRoutine(plain.Connect());
  ASSERT_TRUE(engine.RunUntil([&] { return plain.IsConnected(); }, 5));
  const auto before = std::chrono::steady_clock::now();
  platform::Scene::Destroy(&plain.object());
  engine.RunFrames(1);
  EXPECT_LT(std::chrono::steady_clock::now() - before, 3s);
}

TEST_F(SocketProxyTest, ARefusedAddressIsReportedWithTheTokenMasked) {
  proxy->Initialize(std::string("http://127.0.0.1/kolvisa/ws?token=") + kToken, 15);
  proxy->StartRoutine(proxy->Connect());
  ASSERT_TRUE(engine.RunUntil([&] { return Count("close") == 1; }, 5));
  // An unusable address follows the same path as a failed connect: first the error, then a close
  // with 1006, so subscribers need only one way to handle failure.
  EXPECT_EQ(events, (std::vector<std::string>{"error not a websocket address", "close 1006 "}));
  EXPECT_EQ(proxy->LastError(), "not a websocket address");
  EXPECT_EQ(
      CountLog("[ServerApi]: Websocketconnection error for URL http://127.0.0.1/kolvisa/ws?token=*** with "
               "message 'not a websocket address'"),
      1);
  EXPECT_EQ(CountLog("[ServerApi]: Websocketconnection has been closed unexpectedly for URL "
                     "http://127.0.0.1/kolvisa/ws?token=*** with code 1006 ()"),
            1);
}

TEST_F(SocketProxyTest, InitializingAgainReplacesTheClientWithoutACloseEvent) {
  LoopbackWebSocketServer server;
  ASSERT_NO_FATAL_FAILURE(Open(server.Url(kTarget)));
  proxy->Initialize(server.Url(kTarget), 15);
  ASSERT_TRUE(server.WaitForCloses(1));
  // The replaced client says goodbye to the server properly, but its close stays silent towards
  // subscribers and starts no reconnection.
  EXPECT_EQ(server.Closes()[0].code, 1000);
  engine.Step(10);
  EXPECT_TRUE(events.empty());
  EXPECT_EQ(CountLog("reconnecting to"), 0);
  // Initialize() only prepares the new client; opening it takes a Connect() of its own.
  proxy->StartRoutine(proxy->Connect());
  EXPECT_TRUE(engine.RunUntil([&] { return Count("open") == 1; }, 5));
}

TEST_F(SocketProxyTest, WithoutAClientSendAndCloseDoNothing) {
  proxy->Send("lost");
  proxy->Close(true);
  // Longer than the five-second wait, so a close without a client that wrongly scheduled a
  // reconnection would be noticed.
  engine.Step(10);
  EXPECT_TRUE(events.empty());
  EXPECT_FALSE(proxy->IsConnected());
}

}  // namespace

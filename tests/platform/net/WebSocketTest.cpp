// The websocket client against a loopback Beast server: echo, pings and liveness, closes with
// code and reason from either side, dropped and refused connections, and TLS verification.
#include "platform/net/WebSocket.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/engine/Console.h"
#include "tests/support/LoopbackTcpServer.h"
#include "tests/support/LoopbackWebSocketServer.h"

namespace {

using platform::WebSocket;
using platform::WebSocketMessage;
using platform::WebSocketMessageKind;
using platform::WebSocketOptions;
using platform::WebSocketState;
using testing_support::LoopbackWebSocketOptions;
using testing_support::LoopbackWebSocketServer;

// Connects the client to loopback servers and checks the exact sequence of events it raises.
// Events turns each callback into a short string under a mutex, because callbacks arrive on
// another thread, and the tests block in Wait or WaitFor until enough has come. What the server
// recorded is checked separately, so both ends of a message, ping or close are covered. A failed
// connection shows as "error" followed by "close 1006 ", where the trailing space stands before an
// empty reason.
constexpr auto kLimit = std::chrono::seconds(5);

// Records the client's events, which arrive on its I/O thread.
class Events {
 public:
  // The handlers capture this, so the recorder must stay at one address; the tokens are kept for
  // the destructor to remove them.
  explicit Events(WebSocket& socket) : socket_(socket) {
    tokens_[0] = socket.onOpen.Add([this] { Add("open"); });
    tokens_[1] = socket.onClose.Add([this](std::uint16_t code, const std::string& reason) {
      Add("close " + std::to_string(code) + " " + reason);
    });
    tokens_[2] = socket.onError.Add([this](const std::string& message) {
      // Takes the lock itself and calls AddLocked, so the message is stored before a waiter can
      // see "error". Calling Add here would lock the same mutex twice.
      std::lock_guard lock(mutex_);
      errors_.push_back(message);
      AddLocked("error");
    });
    tokens_[3] = socket.onMessage.Add([this](const WebSocketMessage& m) {
      const char* kind = m.kind == WebSocketMessageKind::Text     ? "text "
                         : m.kind == WebSocketMessageKind::Binary ? "binary "
                                                                  : "ping ";
      Add(kind + m.data);
    });
  }

  // A socket that outlives the recorder must not call into it.
  ~Events() {
    socket_.onOpen.Remove(tokens_[0]);
    socket_.onClose.Remove(tokens_[1]);
    socket_.onError.Remove(tokens_[2]);
    socket_.onMessage.Remove(tokens_[3]);
  }
  Events(const Events&) = delete;
  Events& operator=(const Events&) = delete;

  // Waits until `count` events have arrived and returns them all.
  std::vector<std::string> Wait(std::size_t count) {
    std::unique_lock lock(mutex_);
    // The predicate also covers events that came before the call. On a time-out the list is
    // returned as it is, so callers must compare it or check its size; it may also hold more than
    // count events.
    changed_.wait_for(lock, kLimit, [&] { return events_.size() >= count; });
    return events_;
  }
  // Waits until `event` has arrived and returns every event so far.
  std::vector<std::string> WaitFor(const std::string& event) {
    std::unique_lock lock(mutex_);
    // For cases where the number of earlier events is not fixed. It too returns after the limit
    // whether or not the event came.
    changed_.wait_for(lock, kLimit,
                      [&] { return std::find(events_.begin(), events_.end(), event) != events_.end(); });
    return events_;
  }
  std::vector<std::string> errors() {
    std::lock_guard lock(mutex_);
    return errors_;
  }
  std::vector<std::thread::id> threads() {
    std::lock_guard lock(mutex_);
    return threads_;
  }

 private:
  void Add(const std::string& e) {
    std::lock_guard lock(mutex_);
    AddLocked(e);
  }
  // The caller must hold mutex_. Both lists grow together, so threads_[i] is the thread that
  // delivered events_[i].
  void AddLocked(const std::string& e) {
    events_.push_back(e);
    threads_.push_back(std::this_thread::get_id());
    changed_.notify_all();
  }

  WebSocket& socket_;
  platform::EventToken tokens_[4] = {};
  // Guards the three vectors below; readers get copies, so nothing refers to them once the lock is
  // released.
  std::mutex mutex_;
  std::condition_variable changed_;
  std::vector<std::string> events_;
  std::vector<std::string> errors_;
  std::vector<std::thread::id> threads_;
};

using Strings = std::vector<std::string>;

LoopbackWebSocketOptions Tls() {
  LoopbackWebSocketOptions o;
  o.tls = true;
  return o;
}

// A client connected to a default echo server.
class OpenWebSocket : public ::testing::Test {
 protected:
  void SetUp() override {
    socket.ConnectAsync();
    // Every test on this fixture starts with "open" already in the list, so waiting for the next
    // event means Wait(2).
    ASSERT_EQ(events.Wait(1), Strings{"open"});
  }

  // The order matters: the socket needs the server's address, and the recorder, destroyed first,
  // removes its handlers while the socket still exists.
  LoopbackWebSocketServer server;
  WebSocket socket{server.Url()};
  Events events{socket};
};

TEST(WebSocketTest, EchoesTextOnTheIoThreadWithTheAddressAndSubprotocolAsAsked) {
  LoopbackWebSocketServer server;
  WebSocketOptions options;
  options.subprotocols = {"json", "chat"};
  WebSocket socket(server.Url("/kolvisa/ws?token=abc"), options);
  Events events(socket);
  EXPECT_EQ(socket.state(), WebSocketState::Closed);
  socket.ConnectAsync();
  // The state changes within the call itself, before any event arrives.
  EXPECT_EQ(socket.state(), WebSocketState::Connecting);
  ASSERT_EQ(events.Wait(1), Strings{"open"});
  EXPECT_EQ(socket.state(), WebSocketState::Open);
  EXPECT_EQ(server.Targets(), Strings{"/kolvisa/ws?token=abc"});
  // The protocols go out in the order given, joined into one header value.
  EXPECT_EQ(server.Protocols(), Strings{"json, chat"});

  socket.SendAsync(R"({"service":"chat"})");
  // The length is given because the data contains a zero byte; as a plain C string it would end
  // after one byte.
  socket.SendBinaryAsync(std::string("\x01\x00\x02", 3));
  ASSERT_TRUE(server.WaitForMessages(2));
  const auto received = server.Messages();
  EXPECT_TRUE(received[0].text);
  EXPECT_EQ(received[0].data, R"({"service":"chat"})");
  EXPECT_FALSE(received[1].text);
  EXPECT_EQ(received[1].data, std::string("\x01\x00\x02", 3));

  // One "open" and two echoes make three.
  const auto seen = events.Wait(3);
  ASSERT_EQ(seen.size(), 3u);
  EXPECT_EQ(seen[1], R"(text {"service":"chat"})");
  for (const auto& id : events.threads()) EXPECT_NE(id, std::this_thread::get_id());
}

TEST(WebSocketTest, SendsFromManyThreadsArriveWholeAndInEachThreadsOrder) {
  LoopbackWebSocketServer server(LoopbackWebSocketOptions::Silent());
  WebSocket socket(server.Url());
  Events events(socket);
  socket.ConnectAsync();
  ASSERT_EQ(events.Wait(1), Strings{"open"});
  constexpr int kThreads = 4, kEach = 50;
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&, t] {
      for (int i = 0; i < kEach; ++i) socket.SendAsync(std::to_string(t) + ":" + std::to_string(i));
    });
  }
  for (auto& t : threads) t.join();
  // 4 threads with 50 messages each make 200.
  ASSERT_TRUE(server.WaitForMessages(static_cast<std::size_t>(kThreads) * kEach));
  std::vector<int> next(kThreads, 0);
  for (const auto& m : server.Messages()) {
    // Messages look like "2:17", thread then index. Reading one digit is enough while there are
    // fewer than ten threads.
    const int t = m.data[0] - '0';
    // Threads may mix freely, but each one's indexes must count up without a gap: after "2:17" the
    // next message from thread 2 must be "2:18".
    EXPECT_EQ(m.data, std::to_string(t) + ":" + std::to_string(next[t]));
    ++next[t];
  }
}

TEST(WebSocketTest, APingIsAnsweredAndServerPingsAreReportedWhenAsked) {
  LoopbackWebSocketServer server;
  WebSocketOptions options;
  options.reportPings = true;
  WebSocket socket(server.Url(), options);
  Events events(socket);
  socket.ConnectAsync();
  ASSERT_EQ(events.Wait(1), Strings{"open"});

  EXPECT_TRUE(socket.Ping("beat"));
  ASSERT_TRUE(server.WaitForPings(1));
  EXPECT_EQ(server.Pings(), Strings{"beat"});
  EXPECT_TRUE(socket.IsAlive());

  server.SendPing("are you there");
  EXPECT_EQ(events.Wait(2), (Strings{"open", "ping are you there"}));
}

TEST_F(OpenWebSocket, ServerPingsStayQuietUnlessAsked) {
  server.SendPing("quiet");
  server.Send("after");
  // "after" marks the end of the wait: the ping was sent first, so had it been reported it would
  // stand in second place.
  EXPECT_EQ(events.Wait(2), (Strings{"open", "text after"}));
}

TEST(WebSocketTest, AnUnansweredPingMakesTheConnectionNotAliveAfterThePongTimeOut) {
  LoopbackWebSocketServer server(LoopbackWebSocketOptions::Deaf());
  // Atomic because the clock function below may be called from the client's own thread while the
  // test changes the value.
  std::atomic<int> seconds{0};
  const auto start = std::chrono::steady_clock::now();
  WebSocketOptions options;
  options.pongTimeout = std::chrono::seconds(15);
  options.closeOnDestroy = std::chrono::milliseconds(0);
  // A clock that moves only when the test sets seconds, so the 15 s time-out is crossed without
  // sleeping.
  options.now = [&] { return start + std::chrono::seconds(seconds.load()); };
  WebSocket socket(server.Url(), options);
  Events events(socket);
  EXPECT_FALSE(socket.Ping());  // not connected yet
  socket.ConnectAsync();
  ASSERT_EQ(events.Wait(1), Strings{"open"});

  EXPECT_TRUE(socket.Ping());
  seconds = 10;
  EXPECT_TRUE(socket.IsAlive());
  EXPECT_TRUE(socket.Ping());  // still within the time-out of the first, unanswered ping
  seconds = 16;
  // The first ping went out at 0 s, so 16 s is past the limit of 15. The ping at 10 s must not
  // restart the count; if it did, only 6 s would have passed and the connection would still look
  // alive.
  EXPECT_FALSE(socket.IsAlive());
  EXPECT_FALSE(socket.Ping());
  // Missing pongs are only reported; the socket stays open, and closing it is up to the caller.
  EXPECT_EQ(socket.state(), WebSocketState::Open);
}

TEST_F(OpenWebSocket, ClosingSendsTheCodeAndReasonAndReportsThem) {
  socket.SendAsync("last words");
  // Blocks until the close is complete or the limit passes. The message queued just before still
  // reaches the server, as checked below.
  EXPECT_TRUE(socket.Close(1000, "bye", kLimit));
  EXPECT_EQ(socket.state(), WebSocketState::Closed);
  ASSERT_TRUE(server.WaitForCloses(1));
  EXPECT_EQ(server.Closes()[0].code, 1000);
  EXPECT_EQ(server.Closes()[0].reason, "bye");
  ASSERT_TRUE(server.WaitForMessages(1));
  EXPECT_EQ(server.Messages()[0].data, "last words");
  // The server echoes, so "last words" may come back before the close; the close ends the events.
  EXPECT_EQ(events.WaitFor("close 1000 bye").back(), "close 1000 bye");
  EXPECT_TRUE(events.errors().empty());

  platform::ConsoleCapture console;
  // Sending after the close does not throw; the message is dropped with a warning.
  socket.SendAsync("too late");
  EXPECT_TRUE(console.Contains(platform::LogLevel::Warning, "message dropped"));
}

TEST_F(OpenWebSocket, ClosingWithNoStatusSendsACloseFrameWithoutACode) {
  socket.CloseAsync(1005);
  ASSERT_TRUE(server.WaitForCloses(1));
  // 1005 means "no status" and may not be sent in a frame, so the frame goes out without a code.
  // The server records that as 0, while the client reports 1005.
  EXPECT_EQ(server.Closes()[0].code, 0);
  EXPECT_EQ(events.Wait(2).back(), "close 1005 ");
}

TEST_F(OpenWebSocket, TheServersCloseIsReportedWithItsCodeAndReasonAndTheClientCanConnectAgain) {
  server.Close(4001, "kicked");
  EXPECT_EQ(events.Wait(2), (Strings{"open", "close 4001 kicked"}));
  EXPECT_EQ(socket.state(), WebSocketState::Closed);

  socket.ConnectAsync();
  // The third event is the second "open": the same socket object and handlers serve the new
  // connection.
  EXPECT_EQ(events.Wait(3).back(), "open");
  EXPECT_TRUE(server.WaitForHandshakes(2));
}

TEST_F(OpenWebSocket, ADroppedConnectionReportsAnErrorThenAnAbnormalClose) {
  server.Drop();
  // No close frame was received, so the client supplies 1006 itself, after the error.
  EXPECT_EQ(events.Wait(3), (Strings{"open", "error", "close 1006 "}));
}

TEST(WebSocketTest, ARefusedConnectionReportsAnErrorThenAnAbnormalClose) {
  std::uint16_t port = 0;
  const int reserved = testing_support::LoopbackTcpServer::ReservedRefusingPort(&port);
  ASSERT_GE(reserved, 0);
  WebSocket socket("ws://127.0.0.1:" + std::to_string(port) + "/");
  Events events(socket);
  socket.ConnectAsync();
  EXPECT_EQ(events.Wait(2), (Strings{"error", "close 1006 "}));
  ASSERT_EQ(events.errors().size(), 1u);
  EXPECT_NE(events.errors()[0].find("refused"), std::string::npos) << events.errors()[0];
  EXPECT_EQ(socket.state(), WebSocketState::Closed);
  ::close(reserved);
}

TEST(WebSocketTest, ClosingWhileConnectingEndsTheAttempt) {
  testing_support::LoopbackTcpServer silent;  // accepts TCP, never answers the handshake
  WebSocket socket("ws://127.0.0.1:" + std::to_string(silent.port()) + "/");
  Events events(socket);
  socket.ConnectAsync();
  // Waits until the TCP connection exists, so the close falls in the middle of the websocket
  // handshake.
  ASSERT_TRUE(silent.Accept());
  socket.CloseAsync(1000, "never mind");
  // The caller's own code and reason are reported, with no "error" before them, since giving up
  // was asked for.
  EXPECT_EQ(events.Wait(1), Strings{"close 1000 never mind"});
  EXPECT_EQ(socket.state(), WebSocketState::Closed);
}

TEST(WebSocketTest, AddressesThatAreNotWebsocketOnesAreReported) {
  // In turn: a wrong scheme, no host, a user name before the host, and a port above 65535. They
  // fail through the same events as a network failure, not by an exception.
  for (const std::string url : {"http://127.0.0.1/", "ws://", "ws://user@host/", "ws://host:99999/"}) {
    WebSocket socket(url);
    Events events(socket);
    socket.ConnectAsync();
    EXPECT_EQ(events.Wait(2), (Strings{"error", "close 1006 "})) << url;
    EXPECT_NE(events.errors()[0].find("not a websocket address"), std::string::npos) << url;
  }
}

TEST(WebSocketTest, TheRefusedAddressIsNotRepeatedInTheError) {
  WebSocket socket("http://127.0.0.1/ws?token=ref-secret-77");
  Events events(socket);
  socket.ConnectAsync();
  ASSERT_EQ(events.Wait(2), (Strings{"error", "close 1006 "}));
  // Compared for equality, not by search, so that no part of the address, such as the token in its
  // query, can slip into the message.
  EXPECT_EQ(events.errors()[0], "not a websocket address");
}

TEST(WebSocketTest, ASelfSignedServerIsRefused) {
  LoopbackWebSocketServer server(Tls());
  WebSocket socket(server.Url());
  Events events(socket);
  socket.ConnectAsync();
  EXPECT_EQ(events.Wait(2), (Strings{"error", "close 1006 "}));
  EXPECT_NE(events.errors()[0].find("certificate verify failed"), std::string::npos) << events.errors()[0];
  // Verification fails before the upgrade request is sent, so the server never sees the path or
  // its query.
  EXPECT_TRUE(server.Targets().empty());
}

TEST(WebSocketTest, ATrustedCertificateOpensOnlyUnderItsOwnHostName) {
  LoopbackWebSocketServer server(Tls());
  WebSocketOptions options;
  options.extraCaPem = server.CertificatePem();
  {
    WebSocket socket(server.Url("/ws"), options);  // wss://localhost:PORT
    Events events(socket);
    socket.ConnectAsync();
    ASSERT_EQ(events.Wait(1), Strings{"open"});
    socket.SendAsync("secret");
    EXPECT_EQ(events.Wait(2).back(), "text secret");
  }
  // Same server and same trusted certificate, but addressed by number: trust in the issuer is not
  // enough when the name does not match.
  WebSocket byAddress("wss://127.0.0.1:" + std::to_string(server.port()) + "/ws", options);
  Events events(byAddress);
  byAddress.ConnectAsync();
  EXPECT_EQ(events.Wait(2), (Strings{"error", "close 1006 "}));
}

TEST(WebSocketTest, CloseCodesHaveNames) {
  EXPECT_EQ(platform::WebSocketCloseCodeName(1000), "Normal");
  EXPECT_EQ(platform::WebSocketCloseCodeName(1005), "NoStatus");
  EXPECT_EQ(platform::WebSocketCloseCodeName(1006), "Abnormal");
  // A code without a name comes back as its digits.
  EXPECT_EQ(platform::WebSocketCloseCodeName(4001), "4001");
}

}  // namespace

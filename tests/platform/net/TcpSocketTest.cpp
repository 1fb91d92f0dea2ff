// The TCP socket against a loopback server: completions on the I/O thread, text both ways,
// refusal and the peer's close.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <future>
#include <string>
#include <thread>
#include <vector>

#include "platform/net/TcpSocket.h"
#include "tests/support/LoopbackTcpServer.h"
#include "tests/support/TestEngine.h"

namespace {

using platform::AddressFamily;
using platform::SocketError;
using platform::TcpSocket;

// Starts asynchronous socket operations and turns each completion callback into a future that the
// test can wait on. The usual order is to start the connect, let the server accept, wait with
// Ready, and only then get the result. Each completion also records the thread it ran on, which
// lets tests show that callbacks do not run on the caller's thread. The limit keeps a lost
// completion from blocking the run for good.
constexpr auto kLimit = std::chrono::seconds(5);

// One shape for connect, send and receive: a field that does not apply keeps its empty or zero
// value. The error starts as a failure, so a default object cannot pass for success.
struct Completion {
  SocketError error = SocketError::SocketError;
  std::string data;
  std::size_t bytes = 0;
  std::thread::id thread;
};

// To be asserted before get(), which would otherwise wait without a limit. The future stays valid,
// as nothing is taken from it here.
template <typename T>
bool Ready(std::future<T>& f) {
  return f.wait_for(kLimit) == std::future_status::ready;
}

// The promise can be moved but not copied, so it sits in a shared pointer that the callback holds
// after this function has returned. Taking the future after the start is fine: a completion that
// has already run leaves its value in the shared state.
std::future<Completion> Connect(TcpSocket& socket, std::uint16_t port,
                                AddressFamily family = AddressFamily::InterNetwork,
                                const std::string& host = "127.0.0.1") {
  auto promise = std::make_shared<std::promise<Completion>>();
  socket.ConnectAsync(host, port, family, [promise](SocketError e) {
    promise->set_value({e, {}, 0, std::this_thread::get_id()});
  });
  return promise->get_future();
}

std::future<Completion> Receive(TcpSocket& socket) {
  auto promise = std::make_shared<std::promise<Completion>>();
  socket.ReceiveAsync(1024, [promise](SocketError e, std::string data) {
    promise->set_value({e, std::move(data), 0, std::this_thread::get_id()});
  });
  return promise->get_future();
}

// The count reported by the callback goes into bytes, so a test can compare it with the length of
// the text.
std::future<Completion> Send(TcpSocket& socket, std::string text) {
  auto promise = std::make_shared<std::promise<Completion>>();
  socket.SendAsync(std::move(text), [promise](SocketError e, std::size_t n) {
    promise->set_value({e, {}, n, std::this_thread::get_id()});
  });
  return promise->get_future();
}

class TcpSocketTest : public ::testing::Test {
 protected:
  // Members are destroyed in reverse order, so the socket goes first, while the server and the
  // engine still exist.
  testing_support::TestEngine engine;
  testing_support::LoopbackTcpServer server;
  TcpSocket socket;
};

TEST_F(TcpSocketTest, CompletionsRunOffTheMainThreadAndCarryTextBothWays) {
  const auto main = std::this_thread::get_id();
  auto connected = Connect(socket, server.port());
  ASSERT_TRUE(server.Accept());
  ASSERT_TRUE(Ready(connected));
  const Completion c = connected.get();
  EXPECT_EQ(c.error, SocketError::Success);
  EXPECT_NE(c.thread, main);
  EXPECT_TRUE(socket.connected());
  EXPECT_EQ(socket.SetNoDelay(true), SocketError::Success);
  EXPECT_EQ(socket.SetKeepAlive(true), SocketError::Success);

  auto sent = Send(socket, "HELLO|1\n");
  ASSERT_TRUE(Ready(sent));
  const Completion s = sent.get();
  EXPECT_EQ(s.error, SocketError::Success);
  // Five letters, the bar, the digit and the newline make 8 bytes, which is also what the server
  // is asked to read.
  EXPECT_EQ(s.bytes, 8u);
  EXPECT_NE(s.thread, main);
  EXPECT_EQ(server.Read(8), "HELLO|1\n");

  // Started before the server writes, so the receive is already requested when the text is sent.
  auto received = Receive(socket);
  ASSERT_TRUE(server.Write("WELCOME\n"));
  ASSERT_TRUE(Ready(received));
  const Completion r = received.get();
  EXPECT_EQ(r.error, SocketError::Success);
  EXPECT_EQ(r.data, "WELCOME\n");
  EXPECT_NE(r.thread, main);
}

TEST_F(TcpSocketTest, ConnectionToAClosedPortIsRefused) {
  std::uint16_t port = 0;
  // Returns a descriptor that this test owns. It is held open until the attempt is over, which
  // keeps the port reserved, and is closed at the end.
  const int reserved = testing_support::LoopbackTcpServer::ReservedRefusingPort(&port);
  ASSERT_GE(reserved, 0);
  auto connected = Connect(socket, port);
  ASSERT_TRUE(Ready(connected));
  EXPECT_EQ(connected.get().error, SocketError::ConnectionRefused);
  EXPECT_FALSE(socket.connected());
  ::close(reserved);
}

TEST_F(TcpSocketTest, AnUnknownHostIsNotFound) {
  // The ".invalid" top-level domain is reserved and never resolves, so the test does not depend on
  // any real host.
  auto connected = Connect(socket, server.port(), AddressFamily::Any, "no-such-host.invalid");
  ASSERT_TRUE(Ready(connected));
  // Without a reachable resolver the lookup fails as a temporary failure instead.
  const SocketError error = connected.get().error;
  EXPECT_TRUE(error == SocketError::HostNotFound || error == SocketError::TryAgain)
      << platform::SocketErrorName(error);
}

TEST_F(TcpSocketTest, ServerClosingCompletesAReceiveWithNoBytes) {
  auto connected = Connect(socket, server.port());
  ASSERT_TRUE(server.Accept());
  ASSERT_TRUE(Ready(connected));
  auto received = Receive(socket);
  server.CloseClient();
  ASSERT_TRUE(Ready(received));
  const Completion r = received.get();
  // An orderly close is not an error: it shows as Success with empty data. A read loop that checks
  // only the error would therefore never stop.
  EXPECT_EQ(r.error, SocketError::Success);
  EXPECT_TRUE(r.data.empty());
  EXPECT_FALSE(socket.connected());
}

TEST_F(TcpSocketTest, ClosingAbortsAPendingReceive) {
  auto connected = Connect(socket, server.port());
  ASSERT_TRUE(server.Accept());
  ASSERT_TRUE(Ready(connected));
  auto received = Receive(socket);
  // The pending receive still gets its callback, with OperationAborted, so a caller waiting on it
  // is released.
  socket.Close();
  ASSERT_TRUE(Ready(received));
  EXPECT_EQ(received.get().error, SocketError::OperationAborted);
}

TEST_F(TcpSocketTest, SendsFromManyThreadsNeverInterleave) {
  auto connected = Connect(socket, server.port());
  ASSERT_TRUE(server.Accept());
  ASSERT_TRUE(Ready(connected));
  constexpr int kThreads = 4;
  const std::size_t kSize = std::size_t{64} * 1024;
  // Sized in advance, so each thread assigns its own element with no lock and no reallocation.
  std::vector<std::future<Completion>> sends(kThreads);
  std::vector<std::thread> threads;
  for (int i = 0; i < kThreads; ++i) {
    // The index is captured by value, since the loop changes it while the threads run; thread 0
    // sends only "a", thread 1 only "b".
    threads.emplace_back([&, i] { sends[i] = Send(socket, std::string(kSize, char('a' + i))); });
  }
  for (auto& t : threads) t.join();
  // Read before waiting for the sends: together they are 4 x 65536 = 262144 bytes, and sends
  // larger than the socket buffers cannot finish until the peer drains them.
  const std::string all = server.Read(kSize * kThreads);
  ASSERT_EQ(all.size(), kSize * kThreads);
  for (std::size_t block = 0; block < kThreads; ++block) {
    const std::string part = all.substr(block * kSize, kSize);
    // The order of the threads is open, so each block is compared with its own first letter. Block
    // 1 covers bytes 65536 to 131071, and a single foreign byte in it fails the check.
    EXPECT_EQ(part, std::string(kSize, part[0])) << "block " << block;
  }
  for (auto& s : sends) {
    ASSERT_TRUE(Ready(s));
    EXPECT_EQ(s.get().error, SocketError::Success);
  }
}

TEST_F(TcpSocketTest, ResolvesByAddressFamilyOffTheMainThreadAndConnectsToAnAddress) {
  struct Resolved {
    SocketError error;
    std::vector<platform::IpAddress> addresses;
    std::thread::id thread;
  };
  // Makes the lookup synchronous for the test. It uses EXPECT because a fatal assertion returns
  // without a value and would not compile in a function that returns one.
  auto resolve = [&](const std::string& host, AddressFamily family) {
    auto promise = std::make_shared<std::promise<Resolved>>();
    socket.ResolveAsync(host, family, [promise](SocketError e, std::vector<platform::IpAddress> a) {
      promise->set_value({e, std::move(a), std::this_thread::get_id()});
    });
    auto f = promise->get_future();
    EXPECT_TRUE(Ready(f));
    return f.get();
  };
  const Resolved v4 = resolve("127.0.0.1", AddressFamily::InterNetwork);
  EXPECT_EQ(v4.error, SocketError::Success);
  EXPECT_NE(v4.thread, std::this_thread::get_id());
  ASSERT_EQ(v4.addresses.size(), 1u);
  EXPECT_EQ(v4.addresses[0].text, "127.0.0.1");
  EXPECT_EQ(platform::AddressFamilyName(v4.addresses[0].family), "InterNetwork");

  const Resolved v6 = resolve("::1", AddressFamily::InterNetworkV6);
  ASSERT_EQ(v6.addresses.size(), 1u);
  EXPECT_EQ(v6.addresses[0].text, "::1");
  EXPECT_EQ(platform::AddressFamilyName(v6.addresses[0].family), "InterNetworkV6");
  // The family acts as a filter: an IPv6 literal asked for as IPv4 gives no address.
  EXPECT_TRUE(resolve("::1", AddressFamily::InterNetwork).addresses.empty());

  auto promise = std::make_shared<std::promise<SocketError>>();
  // Uses the overload that takes an address already resolved, fed with the first result from
  // above.
  socket.ConnectAsync(v4.addresses[0], server.port(), [promise](SocketError e) { promise->set_value(e); });
  auto connected = promise->get_future();
  ASSERT_TRUE(server.Accept());
  ASSERT_TRUE(Ready(connected));
  EXPECT_EQ(connected.get(), SocketError::Success);
  EXPECT_EQ(socket.SetReceiveBufferSize(8192), SocketError::Success);
}

TEST_F(TcpSocketTest, AnAddressThatIsNotOneIsAnInvalidArgument) {
  auto promise = std::make_shared<std::promise<SocketError>>();
  socket.ConnectAsync(platform::IpAddress{AddressFamily::InterNetwork, "not-an-address"}, server.port(),
                      [promise](SocketError e) { promise->set_value(e); });
  auto connected = promise->get_future();
  ASSERT_TRUE(Ready(connected));
  // Bad text in an address is reported through the callback like any other failure, so callers
  // need only one error path.
  EXPECT_EQ(connected.get(), SocketError::InvalidArgument);
}

TEST(SocketErrorTest, CodesKeepTheirNumbersAndNames) {
  struct Case {
    SocketError error;
    int number;
    const char* name;
  };
  // Apart from 0 and -1 the numbers follow the Windows error codes, not the local errno values, so
  // they must stay fixed whatever the platform uses itself.
  const Case cases[] = {
      {SocketError::Success, 0, "Success"},
      {SocketError::SocketError, -1, "SocketError"},
      {SocketError::OperationAborted, 995, "OperationAborted"},
      {SocketError::WouldBlock, 10035, "WouldBlock"},
      {SocketError::AddressNotAvailable, 10049, "AddressNotAvailable"},
      {SocketError::NetworkUnreachable, 10051, "NetworkUnreachable"},
      {SocketError::ConnectionAborted, 10053, "ConnectionAborted"},
      {SocketError::ConnectionReset, 10054, "ConnectionReset"},
      {SocketError::NotConnected, 10057, "NotConnected"},
      {SocketError::Shutdown, 10058, "Shutdown"},
      {SocketError::TimedOut, 10060, "TimedOut"},
      {SocketError::ConnectionRefused, 10061, "ConnectionRefused"},
      {SocketError::HostNotFound, 11001, "HostNotFound"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(static_cast<int>(c.error), c.number) << c.name;
    EXPECT_EQ(platform::SocketErrorName(c.error), c.name);
  }
  // A value outside the list still gets a name, so logging an unexpected code works.
  EXPECT_EQ(platform::SocketErrorName(static_cast<SocketError>(12345)), "Unknown");
}

}  // namespace

// A TCP client socket on Asio with one I/O thread of its own.
//
// Resolution, connect, receive and send are asynchronous and their completion callbacks run on
// the socket's I/O thread, never on the main thread: a handler that touches the scene must post
// to the main thread. Sends from any thread are queued and written one after another, so their
// bytes never interleave. A receive that completes with Success and no bytes means the peer
// closed the connection. Do not destroy a socket from inside one of its own callbacks.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

// Numbered as the game logs them.
enum class SocketError : int {
  Success = 0,
  SocketError = -1,
  OperationAborted = 995,
  Interrupted = 10004,
  AccessDenied = 10013,
  Fault = 10014,
  InvalidArgument = 10022,
  TooManyOpenSockets = 10024,
  WouldBlock = 10035,
  InProgress = 10036,
  AlreadyInProgress = 10037,
  NotSocket = 10038,
  MessageSize = 10040,
  AddressAlreadyInUse = 10048,
  AddressNotAvailable = 10049,
  NetworkDown = 10050,
  NetworkUnreachable = 10051,
  NetworkReset = 10052,
  ConnectionAborted = 10053,
  ConnectionReset = 10054,
  NoBufferSpaceAvailable = 10055,
  IsConnected = 10056,
  NotConnected = 10057,
  Shutdown = 10058,
  TimedOut = 10060,
  ConnectionRefused = 10061,
  HostDown = 10064,
  HostUnreachable = 10065,
  HostNotFound = 11001,
  TryAgain = 11002,
  NoRecovery = 11003,
  NoData = 11004,
};

// "ConnectionRefused" for SocketError::ConnectionRefused; "Unknown" for a number not in the table.
std::string_view SocketErrorName(SocketError error);

enum class AddressFamily { Any, InterNetwork, InterNetworkV6 };
// "InterNetwork", "InterNetworkV6" or "Any".
std::string_view AddressFamilyName(AddressFamily family);

struct IpAddress {
  AddressFamily family = AddressFamily::InterNetwork;
  std::string text;  // "127.0.0.1", "::1"
};
enum class SocketShutdown { Receive, Send, Both };

class TcpSocket {
 public:
  using ConnectHandler = std::function<void(SocketError)>;
  using ReceiveHandler = std::function<void(SocketError, std::string data)>;
  using SendHandler = std::function<void(SocketError, std::size_t bytesSent)>;
  using ResolveHandler = std::function<void(SocketError, std::vector<IpAddress>)>;

  TcpSocket();
  ~TcpSocket();
  TcpSocket(const TcpSocket&) = delete;
  TcpSocket& operator=(const TcpSocket&) = delete;

  // Looks `host` up in `family` on the I/O thread; addresses in the resolver's order, without
  // repeats.
  void ResolveAsync(std::string host, AddressFamily family, ResolveHandler onDone);
  // Resolves `host` in `family` off the main thread, then connects to the first address that
  // accepts.
  void ConnectAsync(std::string host, std::uint16_t port, AddressFamily family, ConnectHandler onDone);
  // Connects to one resolved address.
  void ConnectAsync(IpAddress address, std::uint16_t port, ConnectHandler onDone);
  // Completes with up to `maxBytes` bytes as soon as some arrive.
  void ReceiveAsync(std::size_t maxBytes, ReceiveHandler onDone);
  // Safe from any thread.
  void SendAsync(std::string data, SendHandler onDone);

  SocketError SetNoDelay(bool enabled);
  SocketError SetKeepAlive(bool enabled);
  SocketError SetReceiveBufferSize(int bytes);
  SocketError Shutdown(SocketShutdown how);
  // Pending operations complete with OperationAborted.
  void Close();

  bool connected() const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace platform

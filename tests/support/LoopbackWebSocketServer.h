// A loopback websocket server for tests, on Beast: it listens on a free port of 127.0.0.1 on its
// own thread, echoes what it receives (unless told not to), records messages, pings, handshake
// targets, requested subprotocols and close frames, and can push messages, pings and closes to
// every open connection or cut them without a close frame. The TLS variant makes a self-signed
// certificate for "localhost" when it starts.
#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace testing_support {

struct LoopbackWebSocketOptions {
  bool tls = false;
  bool echo = true;
  // A server that never reads after the handshake: it answers no ping and sees no close, until
  // Hear() is called.
  bool deaf = false;
  std::string acceptProtocol;  // answered in the handshake when not empty
  // The loopback port to listen on; 0 takes a free one.
  std::uint16_t port = 0;

  // A server that echoes nothing, and one that never reads.
  static LoopbackWebSocketOptions Silent() {
    LoopbackWebSocketOptions options;
    options.echo = false;
    return options;
  }
  static LoopbackWebSocketOptions Deaf() {
    LoopbackWebSocketOptions options;
    options.deaf = true;
    return options;
  }
};

struct ServerReceived {
  bool text = true;
  std::string data;
};

struct ServerClose {
  int code = 0;  // 0 when the frame had none
  std::string reason;
};

class LoopbackWebSocketServer {
 public:
  explicit LoopbackWebSocketServer(LoopbackWebSocketOptions options = {});
  ~LoopbackWebSocketServer();
  LoopbackWebSocketServer(const LoopbackWebSocketServer&) = delete;
  LoopbackWebSocketServer& operator=(const LoopbackWebSocketServer&) = delete;

  int port() const;
  // "ws://127.0.0.1:PORT" + target, or "wss://localhost:PORT" + target for the TLS variant.
  std::string Url(const std::string& target = "/") const;
  std::string CertificatePem() const;

  std::vector<ServerReceived> Messages() const;
  std::vector<std::string> Pings() const;
  std::vector<std::string> Targets() const;    // one per accepted handshake
  std::vector<std::string> Protocols() const;  // the requested Sec-WebSocket-Protocol, per handshake
  std::vector<ServerClose> Closes() const;
  int OpenConnections() const;

  // Each waits up to `bound` for the count to be reached.
  bool WaitForMessages(std::size_t count, std::chrono::milliseconds bound = std::chrono::seconds(5)) const;
  bool WaitForPings(std::size_t count, std::chrono::milliseconds bound = std::chrono::seconds(5)) const;
  bool WaitForHandshakes(std::size_t count, std::chrono::milliseconds bound = std::chrono::seconds(5)) const;
  bool WaitForCloses(std::size_t count, std::chrono::milliseconds bound = std::chrono::seconds(5)) const;

  void Send(const std::string& text);
  void SendPing(const std::string& payload);
  void Close(std::uint16_t code, const std::string& reason);
  // Closes the TCP connections without a close frame.
  void Drop();
  // A deaf server's open connections start reading: what waited is answered, in order.
  void Hear();

  struct Impl;

 private:
  std::unique_ptr<Impl> impl_;
};

}  // namespace testing_support

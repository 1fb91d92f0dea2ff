// A websocket client on Beast with one I/O thread of its own.
//
// "wss://" verifies the server's certificate against the system's roots and its host name;
// plain "ws://" is for loopback and test servers. Every event is raised on the I/O thread, never
// on the main thread: a subscriber that touches the scene must hand over to the main thread.
// Sends, pings and closes are safe from any thread and go out one after another. Nothing here
// waits on the main thread except Close() with its bound and the destructor's short close.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/engine/Event.h"

namespace platform {

enum class WebSocketState { Connecting, Open, Closing, Closed };
std::string_view WebSocketStateName(WebSocketState state);

enum class WebSocketMessageKind { Text, Binary, Ping };

struct WebSocketMessage {
  WebSocketMessageKind kind = WebSocketMessageKind::Text;
  std::string data;

  bool isText() const { return kind == WebSocketMessageKind::Text; }
  bool isBinary() const { return kind == WebSocketMessageKind::Binary; }
  bool isPing() const { return kind == WebSocketMessageKind::Ping; }
};

// The close codes of the websocket protocol. NoStatus and Abnormal never go on the wire: closing
// with NoStatus sends a close frame without a code, and Abnormal reports a connection that ended
// without a close frame.
enum class WebSocketCloseCode : std::uint16_t {
  Normal = 1000,
  Away = 1001,
  ProtocolError = 1002,
  UnsupportedData = 1003,
  Undefined = 1004,
  NoStatus = 1005,
  Abnormal = 1006,
  InvalidData = 1007,
  PolicyViolation = 1008,
  TooBig = 1009,
  MandatoryExtension = 1010,
  ServerError = 1011,
  TlsHandshakeFailure = 1015,
};
// "Normal" for 1000; the number as text for a code not in the table.
std::string WebSocketCloseCodeName(std::uint16_t code);

struct WebSocketOptions {
  std::vector<std::string> subprotocols;
  std::map<std::string, std::string> headers;  // extra handshake headers
  // Received pings also raise onMessage with kind Ping (they are answered either way).
  bool reportPings = false;
  // A private certificate authority (PEM) trusted besides the system's roots.
  std::string extraCaPem;
  // Resolution, TCP connect and both handshakes together.
  std::chrono::milliseconds connectTimeout{15000};
  // A ping unanswered for longer than this makes the connection not alive.
  std::chrono::milliseconds pongTimeout{10000};
  // How long the destructor lets an open connection say goodbye before cutting it.
  std::chrono::milliseconds closeOnDestroy{1000};
  // The clock of the liveness test; the steady clock when empty.
  std::function<std::chrono::steady_clock::time_point()> now;
};

class WebSocket {
 public:
  explicit WebSocket(std::string url, WebSocketOptions options = {});
  ~WebSocket();
  WebSocket(const WebSocket&) = delete;
  WebSocket& operator=(const WebSocket&) = delete;

  Event<> onOpen;
  Event<std::uint16_t, const std::string&> onClose;  // code and reason, once per connect
  Event<const std::string&> onError;                 // raised before the close it causes
  Event<const WebSocketMessage&> onMessage;

  const std::string& url() const;
  WebSocketState state() const;

  // From Closed only (a new connect after a close is allowed); otherwise ignored.
  void ConnectAsync();

  // Dropped, with a log line, unless the connection is open.
  void SendAsync(std::string text);
  void SendBinaryAsync(std::string bytes);

  // Fails when the connection is not open, or when the previous ping went unanswered for longer
  // than the pong time-out. Never waits for the pong.
  bool Ping(std::string payload = {});
  // Open, and no ping has waited for its pong longer than the pong time-out.
  bool IsAlive() const;

  void CloseAsync(std::uint16_t code = 1000, std::string reason = {});
  // Waits up to `bound` for the close to finish; true when the connection is closed. Called on the
  // I/O thread (from an event) it does not wait.
  bool Close(std::uint16_t code, std::string reason, std::chrono::milliseconds bound);

  struct Impl;  // named by the implementation's helpers

 private:
  std::unique_ptr<Impl> impl_;
};

}  // namespace platform

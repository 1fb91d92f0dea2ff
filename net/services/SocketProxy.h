// The services websocket as the main thread sees it. The client reports opening, closing, errors
// and messages on its own I/O thread; each report is queued here and delivered on the main thread
// on the next frame, in the order it came. A ping thread notices a dead connection, which is then
// closed with 1005, and an unexpected close reconnects every 5 s of game time.
//
// Every log line shows the address masked: the service token stands in its query.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/engine/Component.h"
#include "platform/engine/Event.h"
#include "platform/engine/Routine.h"
#include "platform/net/WebSocket.h"

class SocketProxy : public platform::Component {
 public:
  static constexpr int _reconnectInterval = 5;
  // Closes in a row without an open after which a close no longer starts a reconnection.
  static constexpr int _maxReconnectAttempts = 3;

  // What the ping thread waits on between pings, and the clock a ping's answer is timed by. The
  // default sleeps in real time on the steady clock; a test fires each ping itself.
  class PingTimer {
   public:
    virtual ~PingTimer() = default;
    // True when the next ping is due; false, at once, once Stop was called.
    virtual bool WaitForNextPing(std::chrono::milliseconds period) = 0;
    virtual void Stop() = 0;
    virtual std::chrono::steady_clock::time_point Now() const { return std::chrono::steady_clock::now(); }
  };

  // Where a close was asked for, taken at the caller's line: it stands in the close line for a
  // stack trace (std::source_location is not there with this toolchain's clang).
  struct CallSite {
    CallSite(const char* inFile = __builtin_FILE(), int atLine = __builtin_LINE(),
             const char* inFunction = __builtin_FUNCTION())
        : file(inFile), line(atLine), function(inFunction) {}
    const char* file;
    int line;
    const char* function;
  };

  SocketProxy();
  ~SocketProxy() override;

  // Before the first frame. A disconnectTimeout above 0 replaces the 5 s ping period.
  void Initialize(std::string url, int disconnectTimeout);
  // Ends once the client is no longer connecting; the open or close event tells how it went.
  platform::Routine Connect();
  // Dropped when there is no client.
  void Send(std::string text);
  // A requested close: no reconnection follows, code 1000.
  void Close(bool async, CallSite caller = {});
  void Close(bool async, std::uint16_t code, CallSite caller = {});
  // Never blocks: the client's liveness test does not wait for a pong.
  bool IsConnected() const;

  const std::string& Url() const { return _url; }
  // Set on the main thread when the error is delivered, before OnError is raised.
  const std::string& LastError() const { return _errorText; }
  // The current client, or null; main thread.
  platform::WebSocket* Socket() const { return _socket.load(); }

  // Test seam; before Initialize.
  void SetPingTimer(std::shared_ptr<PingTimer> timer);

  platform::Event<SocketProxy&> OnOpen;
  platform::Event<SocketProxy&, std::uint16_t, const std::string&> OnClose;  // code, reason
  platform::Event<SocketProxy&, const std::string&> OnError;
  platform::Event<SocketProxy&, const platform::WebSocketMessage&> OnMessage;

 protected:
  void Start() override;
  void Update() override;
  void OnDestroy() override;

 private:
  struct Client;

  void InitSocket();
  void StartConnect();
  platform::Routine ReconnectRoutine(int interval);
  void PingLoop(const std::shared_ptr<PingTimer>& timer, std::chrono::milliseconds period, float failed);

  // Library threads.
  void Queue(std::function<void()> action);
  void HandleOpen();
  void HandleClose(Client* client, platform::WebSocket* socket, std::uint16_t code, std::string reason);
  void HandleError(std::string message);
  void HandleMessage(const platform::WebSocketMessage& message);

  // Main thread.
  void Closed(Client* client, std::uint16_t code, const std::string& reason);
  Client* Find(const platform::WebSocket* socket) const;
  bool Owns(const Client* client) const;
  void Detach(Client& client);
  void Release(Client* client);
  void Shutdown(bool stopRoutine);
  void Log(const std::string& text) const;
  void LogHandlerFailure(const char* event, const std::exception* failure) const;

  std::string _url;
  std::string _loggableUrl;
  std::string _errorText;
  // The current client, for every thread; none once it has closed or been closed. The clients
  // themselves belong to `_clients` and are freed on the main thread only.
  std::atomic<platform::WebSocket*> _socket{nullptr};
  int _maxPingTimeout = 5;
  platform::RoutineHandle _reconnectRoutine;
  std::atomic<float> _pingTimeout{0};
  bool _reconnectOnClose = true;
  int _failReconnectCounter = 0;
  std::thread _pingThread;
  // Guards `_updateHandlers`; the ping thread also holds it while it pings, so a client is never
  // freed under a ping.
  std::mutex _updateLock;
  std::vector<std::function<void()>> _updateHandlers;
  bool _noLog = true;

  std::vector<std::unique_ptr<Client>> _clients;
  std::shared_ptr<PingTimer> _pingTimer;
  bool _shutDown = false;
};

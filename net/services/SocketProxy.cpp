#include "net/services/SocketProxy.h"

#include <algorithm>
#include <condition_variable>
#include <exception>
#include <string_view>
#include <utility>

#include "net/rest/NetworkManager.h"
#include "platform/engine/Console.h"
#include "platform/engine/MainThread.h"
#include "services/LogManager.h"

using platform::WebSocket;
using platform::WebSocketMessage;
using platform::WebSocketState;

namespace {

constexpr std::uint16_t kNormal = static_cast<std::uint16_t>(platform::WebSocketCloseCode::Normal);
constexpr std::uint16_t kNoStatus = static_cast<std::uint16_t>(platform::WebSocketCloseCode::NoStatus);
// How long a waiting close lets the peer answer.
constexpr std::chrono::milliseconds kCloseWait{1000};

class SleepingPingTimer final : public SocketProxy::PingTimer {
 public:
  bool WaitForNextPing(std::chrono::milliseconds period) override {
    std::unique_lock lock(mutex_);
    return !stopped_signal_.wait_for(lock, period, [this] { return stopped_; });
  }
  void Stop() override {
    {
      std::lock_guard lock(mutex_);
      stopped_ = true;
    }
    stopped_signal_.notify_all();
  }

 private:
  std::mutex mutex_;
  std::condition_variable stopped_signal_;
  bool stopped_ = false;
};

std::string CallerContext(const SocketProxy::CallSite& caller) {
  std::string_view file = caller.file;
  if (const auto slash = file.rfind('/'); slash != std::string_view::npos) file.remove_prefix(slash + 1);
  return std::string("at ") + caller.function + " (" + std::string(file) + ":" + std::to_string(caller.line) +
         ")";
}

}  // namespace

struct SocketProxy::Client {
  std::unique_ptr<WebSocket> socket;
  platform::EventToken open = 0;
  platform::EventToken close = 0;
  platform::EventToken error = 0;
  platform::EventToken message = 0;
  bool attached = false;
  // A client whose connect began reports exactly one close; one that never connected reports
  // nothing and is freed as soon as it is let go.
  bool connectStarted = false;
};

SocketProxy::SocketProxy() : _pingTimer(std::make_shared<SleepingPingTimer>()) {}

SocketProxy::~SocketProxy() {
  // The engine stops the routines of a destroyed component itself.
  Shutdown(false);
}

void SocketProxy::SetPingTimer(std::shared_ptr<PingTimer> timer) {
  if (timer) _pingTimer = std::move(timer);
}

void SocketProxy::Initialize(std::string url, int disconnectTimeout) {
  KOLVISA_MAIN_THREAD_ONLY("SocketProxy::Initialize");
  _url = std::move(url);
  _loggableUrl = NetworkManager::LoggableAddress(_url, ParseManager::ParserType::None);
  if (disconnectTimeout > 0) _maxPingTimeout = disconnectTimeout;
  InitSocket();
}

void SocketProxy::InitSocket() {
  // A client replaced by a new one goes without reporting: its close is no news to anyone. Freeing
  // it lets an open connection say goodbye (bounded).
  if (WebSocket* old = _socket.exchange(nullptr)) Release(Find(old));
  platform::WebSocketOptions options;
  options.reportPings = true;
  // A ping still unanswered when the next one is due marks the connection dead.
  options.pongTimeout = std::chrono::seconds(_maxPingTimeout);
  options.now = [timer = _pingTimer] { return timer->Now(); };

  auto client = std::make_unique<Client>();
  client->socket = std::make_unique<WebSocket>(_url, std::move(options));
  Client* c = client.get();
  WebSocket* socket = c->socket.get();
  c->open = socket->onOpen.Add([this] { HandleOpen(); });
  c->close = socket->onClose.Add([this, c, socket](std::uint16_t code, const std::string& reason) {
    HandleClose(c, socket, code, reason);
  });
  c->error = socket->onError.Add([this](const std::string& message) { HandleError(message); });
  c->message = socket->onMessage.Add([this](const WebSocketMessage& message) { HandleMessage(message); });
  c->attached = true;
  {
    std::lock_guard lock(_updateLock);
    _clients.push_back(std::move(client));
  }
  _socket.store(socket);
}

void SocketProxy::StartConnect() {
  WebSocket* socket = _socket.load();
  if (!socket) return;
  if (Client* client = Find(socket)) client->connectStarted = true;
  socket->ConnectAsync();
}

platform::Routine SocketProxy::Connect() {
  // The routine may run on another component than this one, which can go first.
  platform::Ref<SocketProxy> self(this);
  if (!_socket.load()) co_return;
  Log("connecting to " + _loggableUrl);
  StartConnect();
  while (true) {
    co_await platform::Seconds{0.1};
    SocketProxy* proxy = self.get();
    if (!proxy || proxy->IsMarkedForDestroy()) co_return;
    WebSocket* socket = proxy->_socket.load();
    if (!socket || socket->state() != WebSocketState::Connecting) co_return;
  }
}

platform::Routine SocketProxy::ReconnectRoutine(int interval) {
  while (true) {
    if (WebSocket* socket = _socket.load(); socket && socket->IsAlive()) {
      _reconnectRoutine = {};
      co_return;
    }
    co_await platform::Seconds{static_cast<double>(interval)};
    if (!_socket.load()) InitSocket();
    Log("reconnecting to " + _loggableUrl);
    StartConnect();
    while (true) {
      WebSocket* socket = _socket.load();
      if (!socket || socket->state() != WebSocketState::Connecting) break;
      co_await platform::Seconds{1};
    }
  }
}

void SocketProxy::Send(std::string text) {
  KOLVISA_MAIN_THREAD_ONLY("SocketProxy::Send");
  if (WebSocket* socket = _socket.load()) socket->SendAsync(std::move(text));
}

void SocketProxy::Close(bool async, CallSite caller) {
  _reconnectOnClose = false;
  Close(async, kNormal, caller);
}

void SocketProxy::Close(bool async, std::uint16_t code, CallSite caller) {
  KOLVISA_MAIN_THREAD_ONLY("SocketProxy::Close");
  if (!_noLog)
    Log("Closing, reason: " + platform::WebSocketCloseCodeName(code) + "\n" + CallerContext(caller));
  if (_reconnectRoutine.valid()) {
    if (!_reconnectRoutine.done() && !_shutDown) StopRoutine(_reconnectRoutine);
    _reconnectRoutine = {};
  }
  WebSocket* socket = _socket.exchange(nullptr);
  if (!socket) return;
  Client* client = Find(socket);
  if (client && !client->connectStarted) {
    Release(client);
  } else if (async) {
    socket->CloseAsync(code);
  } else {
    socket->Close(code, {}, kCloseWait);
  }
  _pingTimeout = 0;
}

bool SocketProxy::IsConnected() const {
  const WebSocket* socket = _socket.load();
  return socket && socket->IsAlive();
}

void SocketProxy::Start() {
  _noLog = false;
  _pingThread = std::thread(&SocketProxy::PingLoop, this, _pingTimer,
                            std::chrono::milliseconds(std::chrono::seconds(_maxPingTimeout)),
                            static_cast<float>(_maxPingTimeout + 1));
}

void SocketProxy::PingLoop(const std::shared_ptr<PingTimer>& timer, std::chrono::milliseconds period,
                           float failed) {
  while (timer->WaitForNextPing(period)) {
    std::lock_guard lock(_updateLock);
    WebSocket* socket = _socket.load();
    // Only an open connection is pinged: a failure counted while connecting would close the
    // connection as soon as it opened.
    if (socket && socket->state() == WebSocketState::Open && !socket->Ping()) _pingTimeout = failed;
  }
}

void SocketProxy::Update() {
  std::vector<std::function<void()>> batch;
  {
    std::lock_guard lock(_updateLock);
    batch.swap(_updateHandlers);
  }
  // Run outside the lock, so that a client reporting meanwhile never waits for a subscriber;
  // what it reports is delivered on the next frame, in order. A failing action is logged and the
  // rest still run: dropping them would lose the messages behind it.
  for (auto& action : batch) {
    if (_shutDown) break;
    try {
      action();
    } catch (const std::exception& failure) {
      LogHandlerFailure("event", &failure);
    } catch (...) {
      LogHandlerFailure("event", nullptr);
    }
  }

  WebSocket* socket = _socket.load();
  if (socket && socket->state() == WebSocketState::Open &&
      _pingTimeout.load() > static_cast<float>(_maxPingTimeout)) {
    Log("connection timed out, closing url " + _loggableUrl);
    // Not a requested close: `_reconnectOnClose` stays as it is, so a reconnection follows.
    Close(true, kNoStatus);
  }
}

void SocketProxy::OnDestroy() {
  Shutdown(true);
}

void SocketProxy::Shutdown(bool stopRoutine) {
  if (_shutDown) return;
  for (auto& client : _clients) Detach(*client);
  _noLog = true;
  _reconnectOnClose = false;
  if (!stopRoutine) _reconnectRoutine = {};
  Close(true, kNormal);
  _shutDown = true;
  _pingTimer->Stop();
  if (_pingThread.joinable()) _pingThread.join();
  std::vector<std::unique_ptr<Client>> clients;
  {
    std::lock_guard lock(_updateLock);
    clients.swap(_clients);
    _updateHandlers.clear();
  }
  // Each joins its I/O thread; with the handlers detached nothing reaches this proxy any more.
  clients.clear();
}

void SocketProxy::Queue(std::function<void()> action) {
  {
    std::lock_guard lock(_updateLock);
    _updateHandlers.push_back(std::move(action));
  }
  platform::MainThread::Wake();
}

void SocketProxy::HandleOpen() {
  // A ping that failed while the connection was down says nothing about this one.
  _pingTimeout = 0;
  Queue([this] {
    _failReconnectCounter = 0;
    Log("connection has been opened for " + _loggableUrl);
    OnOpen.RaiseEach([this](const std::string&, const std::exception* e) { LogHandlerFailure("OnOpen", e); },
                     *this);
  });
}

void SocketProxy::HandleClose(Client* client, WebSocket* socket, std::uint16_t code, std::string reason) {
  WebSocket* current = socket;
  if (_socket.compare_exchange_strong(current, nullptr)) _pingTimeout = 0;
  Queue([this, client, code, reason = std::move(reason)] { Closed(client, code, reason); });
}

void SocketProxy::HandleError(std::string message) {
  Queue([this, message = std::move(message)] {
    _errorText = message;
    Log("connection error for URL " + _loggableUrl + " with message '" + message + "'");
    OnError.RaiseEach(
        [this](const std::string&, const std::exception* e) { LogHandlerFailure("OnError", e); }, *this,
        _errorText);
  });
}

void SocketProxy::HandleMessage(const WebSocketMessage& message) {
  // Any frame proves the connection alive.
  _pingTimeout = 0;
  if (message.isPing()) return;
  Queue([this, message] {
    // Pushed messages may carry credentials; they reach the in-app log masked like replies.
    Log("RAW received: " + NetworkManager::LoggableBody(message.data, ParseManager::ParserType::None));
    OnMessage.RaiseEach(
        [this](const std::string&, const std::exception* e) { LogHandlerFailure("OnMessage", e); }, *this,
        message);
  });
}

void SocketProxy::Closed(Client* client, std::uint16_t code, const std::string& reason) {
  const bool owned = Owns(client);
  if (owned) Detach(*client);
  Log(std::string(code == kNormal ? "connection has been closed for URL "
                                  : "connection has been closed unexpectedly for URL ") +
      _loggableUrl + " with code " + std::to_string(code) + " (" + reason + ")");
  ++_failReconnectCounter;
  if (_failReconnectCounter > _maxReconnectAttempts) {
    _reconnectOnClose = false;
  } else if (_reconnectRoutine.done() && _reconnectOnClose) {
    _reconnectRoutine = StartRoutine(ReconnectRoutine(_reconnectInterval));
  }
  // Released here, on the main thread: a client cannot be freed on its own I/O thread.
  if (owned) Release(client);
  OnClose.RaiseEach([this](const std::string&, const std::exception* e) { LogHandlerFailure("OnClose", e); },
                    *this, code, reason);
}

SocketProxy::Client* SocketProxy::Find(const WebSocket* socket) const {
  for (const auto& client : _clients)
    if (client->socket.get() == socket) return client.get();
  return nullptr;
}

bool SocketProxy::Owns(const Client* client) const {
  return std::any_of(_clients.begin(), _clients.end(), [client](const auto& c) { return c.get() == client; });
}

void SocketProxy::Detach(Client& client) {
  if (!client.attached) return;
  client.attached = false;
  client.socket->onOpen.Remove(client.open);
  client.socket->onClose.Remove(client.close);
  client.socket->onError.Remove(client.error);
  client.socket->onMessage.Remove(client.message);
}

void SocketProxy::Release(Client* client) {
  if (!client) return;
  std::unique_ptr<Client> freed;
  {
    // The ping thread pings under this lock; once it is released here the client is out of reach.
    std::lock_guard lock(_updateLock);
    auto it =
        std::find_if(_clients.begin(), _clients.end(), [client](const auto& c) { return c.get() == client; });
    if (it == _clients.end()) return;
    freed = std::move(*it);
    _clients.erase(it);
  }
  Detach(*freed);
}

void SocketProxy::Log(const std::string& text) const {
  LogManager::LogWebsocketStatus(text);
}

void SocketProxy::LogHandlerFailure(const char* event, const std::exception* failure) const {
  const std::string text =
      std::string(event) + " handler failed: " + (failure ? failure->what() : "an exception of unknown type");
  platform::Console::Error("SocketProxy: " + text);
  Log(text);
}

/*
 * Links the public calls to a session that lives on one I/O thread. The constructor parses the
 * address and starts that thread; ConnectAsync claims the Closed state and posts the start of a
 * session. Sends, pings and closes check the atomic state on the caller's thread and post the
 * rest, so the session pointer is touched only in posted work and needs no lock. Close also blocks
 * until the state is Closed. The destructor posts a silent abort, lets the thread run out of work
 * and joins it.
 */
#include "platform/net/WebSocket.h"

#include "platform/net/WebSocketSession.h"

namespace platform {

using namespace websocket_detail;

namespace {

// Searched front to back by WebSocketCloseCodeName; an enum value without a row here is shown as
// its number.
constexpr std::pair<WebSocketCloseCode, std::string_view> kCloseNames[] = {
    {WebSocketCloseCode::Normal, "Normal"},
    {WebSocketCloseCode::Away, "Away"},
    {WebSocketCloseCode::ProtocolError, "ProtocolError"},
    {WebSocketCloseCode::UnsupportedData, "UnsupportedData"},
    {WebSocketCloseCode::Undefined, "Undefined"},
    {WebSocketCloseCode::NoStatus, "NoStatus"},
    {WebSocketCloseCode::Abnormal, "Abnormal"},
    {WebSocketCloseCode::InvalidData, "InvalidData"},
    {WebSocketCloseCode::PolicyViolation, "PolicyViolation"},
    {WebSocketCloseCode::TooBig, "TooBig"},
    {WebSocketCloseCode::MandatoryExtension, "MandatoryExtension"},
    {WebSocketCloseCode::ServerError, "ServerError"},
    {WebSocketCloseCode::TlsHandshakeFailure, "TlsHandshakeFailure"},
};

}  // namespace

std::optional<Address> websocket_detail::ParseAddress(std::string_view url) {
  Address a;
  if (url.starts_with("wss://")) {
    a.secure = true;
    url.remove_prefix(6);
  } else if (url.starts_with("ws://")) {
    url.remove_prefix(5);
  } else {
    return std::nullopt;
  }
  const std::size_t slash = url.find_first_of("/?");
  std::string_view authority = url.substr(0, slash);
  a.target = slash == std::string_view::npos ? "/" : std::string(url.substr(slash));
  // A query straight after the host still needs a path: "?x=1" becomes "/?x=1".
  if (a.target.front() == '?') a.target.insert(0, "/");
  if (authority.find('@') != std::string_view::npos) return std::nullopt;
  std::string_view port;
  if (authority.starts_with('[')) {
    const std::size_t close = authority.find(']');
    if (close == std::string_view::npos) return std::nullopt;
    // The brackets are dropped because the resolver wants the bare address; for "[::1]" the
    // closing bracket is at 4, so three characters are taken.
    a.host = std::string(authority.substr(1, close - 1));
    std::string_view rest = authority.substr(close + 1);
    if (!rest.empty()) {
      if (rest.front() != ':') return std::nullopt;
      port = rest.substr(1);
    }
  } else {
    const std::size_t colon = authority.rfind(':');
    a.host = std::string(authority.substr(0, colon));
    if (colon != std::string_view::npos) port = authority.substr(colon + 1);
  }
  if (a.host.empty()) return std::nullopt;
  // "host:" with nothing after the colon also lands here and gets the scheme's default.
  if (port.empty()) {
    a.port = a.secure ? "443" : "80";
  } else {
    // At most five digits keeps std::stoi from overflowing; "99999" passes this test and fails the
    // range test below.
    if (port.size() > 5 || port.find_first_not_of("0123456789") != std::string_view::npos)
      return std::nullopt;
    if (std::stoi(std::string(port)) > 65535) return std::nullopt;
    a.port = std::string(port);
  }
  return a;
}

std::string_view WebSocketStateName(WebSocketState state) {
  switch (state) {
    case WebSocketState::Connecting:
      return "Connecting";
    case WebSocketState::Open:
      return "Open";
    case WebSocketState::Closing:
      return "Closing";
    case WebSocketState::Closed:
      return "Closed";
  }
  return "Unknown";
}

std::string WebSocketCloseCodeName(std::uint16_t code) {
  for (const auto& [value, name] : kCloseNames) {
    if (static_cast<std::uint16_t>(value) == code) return std::string(name);
  }
  return std::to_string(code);
}

// Runs on the I/O thread, with `address` already known to hold a value. The session must be owned
// by a shared_ptr before Start, which calls shared_from_this.
void WebSocket::Impl::StartSession() {
  session = address->secure ? MakeTlsSession(*this, owner) : MakePlainSession(*this, owner);
  session->Start();
}

WebSocket::WebSocket(std::string url, WebSocketOptions options)
    : impl_(std::make_unique<Impl>(*this, std::move(url), std::move(options))) {
  impl_->thread = std::thread([io = &impl_->io] { io->run(); });
}

WebSocket::~WebSocket() {
  onOpen.Clear();
  onClose.Clear();
  onError.Clear();
  onMessage.Clear();
  if (state() == WebSocketState::Open || state() == WebSocketState::Closing) {
    Close(static_cast<std::uint16_t>(WebSocketCloseCode::Normal), {}, impl_->options.closeOnDestroy);
  }
  // Covers a connection still being made and one that outlasted its bound. The raw pointer stays
  // valid because the join below comes before impl_ is destroyed.
  asio::post(impl_->io, [impl = impl_.get()] {
    if (impl->session) impl->session->Abort(kAbnormal, {}, false);
    impl->session.reset();
  });
  // Without this run() would wait for more work and the join would not return. The join also means
  // the destructor must not run on the I/O thread.
  impl_->guard.reset();
  impl_->thread.join();
}

const std::string& WebSocket::url() const {
  return impl_->url;
}

WebSocketState WebSocket::state() const {
  return impl_->state.load();
}

void WebSocket::ConnectAsync() {
  WebSocketState expected = WebSocketState::Closed;
  // One atomic step, so of two threads connecting at once just one starts a session. On failure
  // `expected` receives the actual state, which the warning prints.
  if (!impl_->state.compare_exchange_strong(expected, WebSocketState::Connecting)) {
    Console::Warning("websocket: connect ignored while " + std::string(WebSocketStateName(expected)));
    return;
  }
  asio::post(impl_->io, [this] {
    if (!impl_->address) {
      // Closed is set before the events, so a subscriber can already call ConnectAsync again.
      impl_->SetClosed();
      // Without the address: its query may carry a credential, and the message reaches logs.
      onError.Raise("not a websocket address");
      onClose.Raise(kAbnormal, std::string());
      return;
    }
    impl_->StartSession();
  });
}

namespace {

// Takes the address of the session pointer, not a copy, so it is read when the work runs on the
// I/O thread. Work that finds no session or a finished one is dropped.
void Post(asio::io_context& io, const std::shared_ptr<Session>* session, Outgoing out) {
  asio::post(io, [session, out = std::move(out)]() mutable {
    if (*session && !(*session)->finished()) (*session)->Queue(std::move(out));
  });
}

}  // namespace

void WebSocket::SendAsync(std::string text) {
  if (state() != WebSocketState::Open) {
    Console::Warning("websocket: message dropped, the connection is not open");
    return;
  }
  Post(impl_->io, &impl_->session, {Outgoing::Kind::Text, std::move(text), 0});
}

void WebSocket::SendBinaryAsync(std::string bytes) {
  if (state() != WebSocketState::Open) {
    Console::Warning("websocket: message dropped, the connection is not open");
    return;
  }
  Post(impl_->io, &impl_->session, {Outgoing::Kind::Binary, std::move(bytes), 0});
}

bool WebSocket::Ping(std::string payload) {
  if (state() != WebSocketState::Open || impl_->PingOverdue()) return false;
  // An unanswered ping keeps its time, so pinging again does not hide a dead connection.
  if (!impl_->pingPending.exchange(true)) impl_->pingSentAt = impl_->Now().time_since_epoch().count();
  Post(impl_->io, &impl_->session, {Outgoing::Kind::Ping, std::move(payload), 0});
  return true;
}

bool WebSocket::IsAlive() const {
  return state() == WebSocketState::Open && !impl_->PingOverdue();
}

void WebSocket::CloseAsync(std::uint16_t code, std::string reason) {
  WebSocketState expected = WebSocketState::Open;
  impl_->state.compare_exchange_strong(expected, WebSocketState::Closing);
  // After a failed exchange `expected` holds the real state. Connecting goes on, and the session
  // turns the close into an abort; Closing goes on too, but a second close frame is not sent, as
  // the first one's end clears the queue.
  if (expected == WebSocketState::Closed) return;
  asio::post(impl_->io, [impl = impl_.get(), code, reason = std::move(reason)]() mutable {
    if (impl->session && !impl->session->finished()) {
      impl->session->Queue({Outgoing::Kind::Close, std::move(reason), code});
    }
  });
}

bool WebSocket::Close(std::uint16_t code, std::string reason, std::chrono::milliseconds bound) {
  CloseAsync(code, std::move(reason));
  // The I/O thread is the one that finishes the close, so waiting here would only use up the
  // bound.
  if (impl_->OnIoThread()) return state() == WebSocketState::Closed;
  std::unique_lock lock(impl_->closedMutex);
  // The state is tested before sleeping, so an already closed connection returns at once; on
  // time-out the result is the state at that moment.
  return impl_->closedSignal.wait_for(lock, bound, [this] { return state() == WebSocketState::Closed; });
}

}  // namespace platform

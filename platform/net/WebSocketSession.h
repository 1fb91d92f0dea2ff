// The insides of the websocket client, shared by its translation units: the plain and the TLS
// sessions are instantiated in files of their own because Beast is slow to compile.
#pragma once

#include <openssl/ssl.h>

// Boost 1.74's Asio uses std::exchange without including <utility>.
#include <utility>

#include <atomic>
#include <boost/asio.hpp>
#include <boost/asio/ssl.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/ssl.hpp>
#include <boost/beast/websocket.hpp>
#include <boost/beast/websocket/ssl.hpp>
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <utility>

#include "platform/engine/Console.h"
#include "platform/net/WebSocket.h"

namespace platform::websocket_detail {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace ssl = asio::ssl;
namespace websocket = beast::websocket;
using tcp = asio::ip::tcp;
using error_code = boost::system::error_code;

// The host is kept without IPv6 brackets, which Upgrade puts back for the handshake. The port
// stays text, as the resolver takes it, and is filled in even when the URL names none.
struct Address {
  bool secure = false;
  std::string host;
  std::string port;
  std::string target;  // path and query, at least "/"
};

std::optional<Address> ParseAddress(std::string_view url);

inline bool IsIpLiteral(const std::string& host) {
  error_code ec;
  asio::ip::make_address(host, ec);
  return !ec;
}

constexpr auto kAbnormal = static_cast<std::uint16_t>(WebSocketCloseCode::Abnormal);
constexpr auto kNoStatus = static_cast<std::uint16_t>(WebSocketCloseCode::NoStatus);

// `code` matters for Close alone; the other kinds leave it 0.
struct Outgoing {
  enum class Kind { Text, Binary, Ping, Close } kind;
  std::string data;  // message, ping payload or close reason
  std::uint16_t code = 0;
};

// One connection attempt and its life; a new connect makes a new session, so completions of an
// old one can never touch the next.
class Session {
 public:
  virtual ~Session() = default;
  virtual void Start() = 0;
  virtual void Queue(Outgoing out) = 0;
  // Ends at once: with `code` and `reason` as the reported close, or silently when `report` is
  // false.
  virtual void Abort(std::uint16_t code, std::string reason, bool report) = 0;
  virtual bool finished() const = 0;
};

std::shared_ptr<Session> MakePlainSession(WebSocket::Impl& impl, WebSocket& owner);
std::shared_ptr<Session> MakeTlsSession(WebSocket::Impl& impl, WebSocket& owner);

}  // namespace platform::websocket_detail

namespace platform {

// State shared by the public object and its sessions. Callers on other threads touch the atomics
// and the mutex pair; the session and its stream belong to the I/O thread.
struct WebSocket::Impl {
  using Address = websocket_detail::Address;
  using Session = websocket_detail::Session;
  WebSocket& owner;
  std::string url;
  WebSocketOptions options;
  // Must stay declared after `url`: members are initialised in declaration order, and the parser
  // reads the stored string.
  std::optional<Address> address;

  boost::asio::io_context io;
  // Keeps run() from returning while nothing is connected, so the same thread serves later
  // connects.
  boost::asio::executor_work_guard<boost::asio::io_context::executor_type> guard{io.get_executor()};
  boost::asio::ssl::context tls{boost::asio::ssl::context::tls_client};
  std::thread thread;
  std::shared_ptr<Session> session;  // I/O thread only

  std::atomic<WebSocketState> state{WebSocketState::Closed};
  std::atomic<bool> pingPending{false};
  // Ticks of the steady clock's epoch, because an atomic integer is simple to share. Read only
  // while pingPending is true.
  std::atomic<std::chrono::steady_clock::rep> pingSentAt{0};

  std::mutex closedMutex;
  std::condition_variable closedSignal;

  Impl(WebSocket& o, std::string u, WebSocketOptions opts)
      : owner(o), url(std::move(u)), options(std::move(opts)), address(websocket_detail::ParseAddress(url)) {
    // Plain and unparsable addresses leave the TLS context unconfigured, since no TLS session is
    // made for them.
    if (!address || !address->secure) return;
    tls.set_default_verify_paths();
    // Makes the handshake fail when the certificate chain can't be verified. The host name is
    // checked separately, in OnConnected.
    tls.set_verify_mode(boost::asio::ssl::verify_peer);
    if (!options.extraCaPem.empty()) {
      boost::system::error_code ec;
      // A rejected PEM is logged and not thrown, so connecting goes on with the system's roots
      // alone.
      tls.add_certificate_authority(boost::asio::buffer(options.extraCaPem), ec);
      if (ec) Console::Error("websocket: the extra certificate authority was not accepted: " + ec.message());
    }
  }

  bool OnIoThread() const { return std::this_thread::get_id() == thread.get_id(); }

  std::chrono::steady_clock::time_point Now() const {
    // A supplied clock is called on whichever thread calls Ping or IsAlive.
    return options.now ? options.now() : std::chrono::steady_clock::now();
  }

  bool PingOverdue() const {
    if (!pingPending.load()) return false;
    const auto sent =
        std::chrono::steady_clock::time_point(std::chrono::steady_clock::duration(pingSentAt.load()));
    // Strictly greater: with a 10000 ms limit, a ping sent at 5 s is not overdue at 15 s, but is
    // at 15.001 s.
    return Now() - sent > options.pongTimeout;
  }

  void SetClosed() {
    {
      // Although the state is atomic, it changes under the mutex. Otherwise the change could fall
      // between Close's test and its sleep, and the wake-up would be lost.
      std::lock_guard lock(closedMutex);
      state = WebSocketState::Closed;
      // The next connection must not inherit an unanswered ping.
      pingPending = false;
    }
    // Notified after unlocking, so the woken thread doesn't run straight into a held mutex.
    closedSignal.notify_all();
  }

  void StartSession();
};

}  // namespace platform

namespace platform::websocket_detail {

// One implementation for both streams. Control runs from Start through OnConnected and Upgrade to
// OnOpened, then as a read loop beside a write queue, and every ending goes through Finish. Each
// pending operation holds a shared_ptr to the session, so it outlives its replacement in Impl
// until the last completion has run.
template <typename Stream>
class StreamSession final : public Session, public std::enable_shared_from_this<StreamSession<Stream>> {
 public:
  // The trailing arguments build the stream: the I/O context alone for TCP, the context and the
  // TLS settings for TLS.
  template <typename... StreamArgs>
  StreamSession(WebSocket::Impl& impl, WebSocket& owner, StreamArgs&&... args)
      : impl_(impl),
        owner_(owner),
        resolver_(impl.io),
        deadline_(impl.io),
        ws_(std::forward<StreamArgs>(args)...) {}

  void Start() override {
    auto self = this->shared_from_this();
    // One timer spans every step up to OnOpened, so slow steps share the limit and don't each get
    // a fresh one.
    deadline_.expires_after(impl_.options.connectTimeout);
    deadline_.async_wait([self](const error_code& ec) {
      // Cancelling gives an error code and is ignored. `opened_` is tested too, because the timer
      // may have expired with its handler already queued when the handshake succeeded.
      if (!ec && !self->opened_) self->Fail("connect timed out");
    });
    const Address& a = *impl_.address;
    resolver_.async_resolve(
        a.host, a.port, [self](const error_code& ec, tcp::resolver::results_type results) {
          // A close or time-out may have ended the session while the lookup ran; going on would
          // open a socket after the close was reported.
          if (self->finished_) return;
          if (ec) return self->Fail(ec.message());
          // Given the whole result list, the connect tries the endpoints in turn until one
          // accepts.
          beast::get_lowest_layer(self->ws_).async_connect(
              results, [self](const error_code& cec, const tcp::endpoint&) { self->OnConnected(cec); });
        });
  }

  void Queue(Outgoing out) override {
    if (finished_) return;
    if (out.kind == Outgoing::Kind::Close && !opened_) {
      // Nothing to say goodbye to yet.
      return Abort(out.code, std::move(out.data), true);
    }
    // Queued even while a write is running; Pump then returns at once and OnWritten picks the
    // entry up later.
    outgoing_.push_back(std::move(out));
    Pump();
  }

  void Abort(std::uint16_t code, std::string reason, bool report) override {
    if (finished_) return;
    // Set before Finish, which reads it to decide whether to raise onClose.
    if (!report) silent_ = true;
    Finish(code, reason);
  }

  bool finished() const override { return finished_; }

 private:
  // Any stream type other than the bare TCP stream counts as TLS.
  static constexpr bool kSecure = !std::is_same_v<Stream, beast::tcp_stream>;

  void OnConnected(const error_code& ec) {
    if (finished_) return;
    if (ec) return Fail(ec.message());
    const Address& a = *impl_.address;
    if constexpr (kSecure) {
      auto& tls = ws_.next_layer();
      // Server name indication carries host names only, so an IP literal is left out. It has to be
      // set before the handshake, whose first message contains it.
      if (!IsIpLiteral(a.host))
        SSL_set_tlsext_host_name(tls.native_handle(), const_cast<char*>(a.host.c_str()));
      // Chain verification alone would accept a valid certificate issued for some other host; this
      // ties it to the one in the URL.
      tls.set_verify_callback(ssl::host_name_verification(a.host));
      auto self = this->shared_from_this();
      tls.async_handshake(ssl::stream_base::client, [self](const error_code& hec) {
        if (self->finished_) return;
        if (hec) return self->Fail(hec.message());
        self->Upgrade();
      });
    } else {
      Upgrade();
    }
  }

  void Upgrade() {
    const Address& a = *impl_.address;
    const bool defaultPort = a.port == (kSecure ? "443" : "80");
    // IPv6 hosts get their brackets back and a default port is left out: "::1" with "8080" gives
    // "[::1]:8080", while "example.com" with "443" over TLS stays "example.com".
    const std::string host = (a.host.find(':') != std::string::npos ? "[" + a.host + "]" : a.host) +
                             (defaultPort ? std::string() : ":" + a.port);
    std::string protocols;
    // Joins the list for a single header: "a" and "b" become "a, b".
    for (const std::string& p : impl_.options.subprotocols) protocols += (protocols.empty() ? "" : ", ") + p;
    // Bounds the closing handshake too; the opening one is under the connect deadline.
    websocket::stream_base::timeout timeouts{};
    timeouts.handshake_timeout = impl_.options.connectTimeout;
    // Silence alone does not end an open connection; liveness is left to Ping and IsAlive.
    timeouts.idle_timeout = websocket::stream_base::none();
    timeouts.keep_alive_pings = false;
    ws_.set_option(timeouts);
    ws_.set_option(websocket::stream_base::decorator(
        [protocols, headers = impl_.options.headers](websocket::request_type& request) {
          request.set(beast::http::field::user_agent, "Kolvisa");
          if (!protocols.empty()) request.set(beast::http::field::sec_websocket_protocol, protocols);
          // Applied last, and set() replaces, so a caller's header wins over the ones above.
          for (const auto& [name, value] : headers) request.set(name, value);
        }));
    // Captures `this`, not a shared_ptr: the stream stores the callback and the session owns the
    // stream, so a shared_ptr would form a cycle and the session would not be freed.
    ws_.control_callback([this](websocket::frame_type kind, beast::string_view payload) {
      if (kind == websocket::frame_type::pong) {
        // The payload is not compared, so one pong settles all pings sent so far.
        impl_.pingPending = false;
      } else if (kind == websocket::frame_type::ping && impl_.options.reportPings && !silent_) {
        owner_.onMessage.Raise(WebSocketMessage{WebSocketMessageKind::Ping, std::string(payload)});
      }
    });
    auto self = this->shared_from_this();
    ws_.async_handshake(response_, host, a.target, [self](const error_code& ec) {
      if (self->finished_) return;
      if (ec) return self->Fail(ec.message());
      self->OnOpened();
    });
  }

  // The state is Open before onOpen is raised, so a subscriber can send from inside the event. The
  // timer is cancelled first, since the connect limit no longer applies.
  void OnOpened() {
    opened_ = true;
    deadline_.cancel();
    WebSocketState expected = WebSocketState::Connecting;
    impl_.state.compare_exchange_strong(expected, WebSocketState::Open);
    if (!silent_) owner_.onOpen.Raise();
    Read();
    Pump();
  }

  void Read() {
    auto self = this->shared_from_this();
    ws_.async_read(buffer_, [self](const error_code& ec, std::size_t) { self->OnRead(ec); });
  }

  void OnRead(const error_code& ec) {
    if (finished_) return;
    // The peer's close frame has arrived. If we began the close, OnCloseSent reports it with our
    // own code.
    if (ec == websocket::error::closed) {
      // Our own close finishes when its handshake does.
      if (localClose_) return;
      const websocket::close_reason& r = ws_.reason();
      // A close frame without a code is reported as NoStatus, 1005.
      return Finish(r.code == websocket::close_code::none ? kNoStatus : r.code,
                    std::string(r.reason.data(), r.reason.size()));
    }
    if (ec) return Fail(ec.message());
    // One read delivers a whole message, and got_text describes that message, so both are taken
    // before the next read starts.
    WebSocketMessage message{ws_.got_text() ? WebSocketMessageKind::Text : WebSocketMessageKind::Binary,
                             beast::buffers_to_string(buffer_.data())};
    // Without this the next message would be appended to the bytes of this one.
    buffer_.consume(buffer_.size());
    if (!silent_) owner_.onMessage.Raise(message);
    // Once our close has begun, its own reading waits for the peer's close frame; a second read
    // started beside it could take that frame from it and leave the close waiting for ever.
    if (!finished_ && !localClose_) Read();
  }

  // One outgoing frame at a time, in the order they were asked for.
  void Pump() {
    // The stream allows one write at a time; `writing_` enforces that and OnWritten calls back
    // here for the next entry.
    if (writing_ || outgoing_.empty() || !opened_ || finished_) return;
    writing_ = true;
    // The write refers to these bytes without copying them, so they stay in a member until it
    // completes.
    current_ = std::move(outgoing_.front());
    outgoing_.pop_front();
    auto self = this->shared_from_this();
    // The default argument lets one handler serve both writes, which report a size, and pings,
    // which don't.
    auto written = [self](const error_code& ec, std::size_t = 0) { self->OnWritten(ec); };
    switch (current_.kind) {
      case Outgoing::Kind::Text:
      case Outgoing::Kind::Binary:
        ws_.text(current_.kind == Outgoing::Kind::Text);
        ws_.async_write(asio::buffer(current_.data), written);
        break;
      case Outgoing::Kind::Ping:
        // The protocol limits control frame payloads to 125 bytes; of a 200-byte payload the first
        // 125 are sent.
        ws_.async_ping(websocket::ping_data(beast::string_view(current_.data).substr(0, 125)), written);
        break;
      case Outgoing::Kind::Close: {
        // Serves twice: its presence stops the read loop, and its code and reason are what
        // OnCloseSent reports.
        localClose_ = current_;
        // "No status" is a close frame without a code; it may not go on the wire as a number.
        websocket::close_reason reason;
        if (current_.code != kNoStatus)
          reason = websocket::close_reason(static_cast<websocket::close_code>(current_.code), current_.data);
        // Completes after the peer's close frame has arrived or the attempt has failed, not merely
        // when ours is written.
        ws_.async_close(reason, [self](const error_code& ec) { self->OnCloseSent(ec); });
        break;
      }
    }
  }

  void OnWritten(const error_code& ec) {
    // Cleared before Pump, which would otherwise return without sending.
    writing_ = false;
    if (finished_) return;
    if (ec) return Fail(ec.message());
    Pump();
  }

  void OnCloseSent(const error_code& ec) {
    writing_ = false;
    if (finished_) return;
    // A connection already closed or an aborted operation counts as a finished close. Other errors
    // raise onError first, yet onClose still carries the code and reason that were asked for.
    if (ec && ec != websocket::error::closed && ec != asio::error::operation_aborted) {
      return Fail(ec.message(), localClose_->code, localClose_->data);
    }
    Finish(localClose_->code, localClose_->data);
  }

  // Reports 1006 unless the caller passes a code, as a failed close does.
  void Fail(const std::string& message, std::uint16_t code = kAbnormal, const std::string& reason = {}) {
    if (finished_) return;
    if (!silent_) owner_.onError.Raise(message);
    Finish(code, reason);
  }

  void Finish(std::uint16_t code, const std::string& reason) {
    if (finished_) return;
    // Set first, so the close is reported once and the completions that the cancellations below
    // set off return early.
    finished_ = true;
    deadline_.cancel();
    resolver_.cancel();
    error_code ignored;
    // Ends pending reads and writes, whose handlers then let go of the session. An error is of no
    // use here, as the socket may not have been opened yet.
    beast::get_lowest_layer(ws_).socket().close(ignored);
    outgoing_.clear();
    // Comes before onClose so that a subscriber may reconnect from the event. A thread waiting in
    // Close can therefore return before onClose has been raised.
    impl_.SetClosed();
    if (!silent_) owner_.onClose.Raise(code, reason);
  }

  WebSocket::Impl& impl_;
  WebSocket& owner_;
  tcp::resolver resolver_;
  asio::steady_timer deadline_;
  websocket::stream<Stream> ws_;
  // A member because the handshake fills it in after Upgrade has returned.
  websocket::response_type response_;
  beast::flat_buffer buffer_;
  std::deque<Outgoing> outgoing_;
  Outgoing current_{Outgoing::Kind::Text, {}, 0};
  // Empty until our close frame is started, not merely queued.
  std::optional<Outgoing> localClose_;
  bool writing_ = false;
  bool opened_ = false;
  bool finished_ = false;
  bool silent_ = false;
};

}  // namespace platform::websocket_detail

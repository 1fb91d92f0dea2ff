/*
 * Runs an acceptor and its websocket sessions on one io_context driven by a single thread, so
 * session state needs no lock. An accepted socket becomes a session that goes through the TLS
 * handshake if there is one, the HTTP upgrade and then a read loop, while outgoing frames pass
 * through a queue that writes one at a time. What the sessions observe goes into lists under a
 * mutex, which the test thread copies or waits on. Calls that touch the sessions are posted to the
 * I/O thread and waited for, so making them from that thread would deadlock.
 */
#include "tests/support/LoopbackWebSocketServer.h"

// Boost 1.74's Asio uses std::exchange without including <utility>.
#include <utility>

#include <boost/asio.hpp>
#include <boost/asio/ssl.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <boost/beast/ssl.hpp>
#include <boost/beast/websocket.hpp>
#include <boost/beast/websocket/ssl.hpp>
#include <condition_variable>
#include <deque>
#include <functional>
#include <future>
#include <mutex>
#include <thread>

#include "tests/support/TestCertificate.h"

namespace testing_support {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
namespace ssl = asio::ssl;
namespace websocket = beast::websocket;
using tcp = asio::ip::tcp;
using error_code = boost::system::error_code;

namespace {

// Hides the stream type, so that plain and TLS sessions, two different template instances, fit in
// one vector. Its methods run on the I/O thread.
class ServerSession {
 public:
  virtual ~ServerSession() = default;
  virtual void Start() = 0;
  virtual void Send(std::string text) = 0;
  virtual void Ping(std::string payload) = 0;
  virtual void Close(std::uint16_t code, std::string reason) = 0;
  virtual void Drop() = 0;
  virtual void Hear() = 0;
  virtual bool open() const = 0;
};

}  // namespace

struct LoopbackWebSocketServer::Impl {
  LoopbackWebSocketOptions options;
  asio::io_context io;
  tcp::acceptor acceptor{io};
  ssl::context tls{ssl::context::tls_server};
  // Null unless options.tls is set.
  std::unique_ptr<TestCertificate> certificate;
  std::thread thread;
  // Written before the I/O thread starts and not changed afterwards, so it is read without the
  // mutex.
  int port = 0;
  std::vector<std::shared_ptr<ServerSession>> sessions;  // I/O thread only

  // Guards the five lists below; mutable so that the const readers can lock it.
  mutable std::mutex mutex;
  mutable std::condition_variable changed;
  std::vector<ServerReceived> messages;
  std::vector<std::string> pings;
  std::vector<std::string> targets;
  std::vector<std::string> protocols;
  std::vector<ServerClose> closes;

  template <typename F>
  void Record(F change) {
    {
      std::lock_guard lock(mutex);
      change();
    }
    // Notified after the lock is released, so a woken waiter does not block on it at once.
    changed.notify_all();
  }

  // `done` runs with the mutex held: it may read the lists directly, but calling Messages() or its
  // like from it would lock the same mutex twice. A condition that already holds returns true at
  // once.
  template <typename F>
  bool Wait(std::chrono::milliseconds bound, F done) const {
    std::unique_lock lock(mutex);
    return changed.wait_for(lock, bound, done);
  }

  // Runs `fn` on the I/O thread and waits for it, so a test's next step sees its effect.
  template <typename F>
  void RunOnIo(F fn) {
    std::promise<void> ran;
    // Capturing locals by reference works because this frame blocks until the posted handler has
    // run.
    asio::post(io, [&] {
      fn();
      ran.set_value();
    });
    ran.get_future().wait();
  }

  void Accept();
};

namespace {

// Stream is a tcp_stream or an ssl_stream over one. Pending handlers hold a shared_ptr to the
// session, which keeps it alive until they finish, even once it has left the server's list.
template <typename Stream>
class StreamServerSession final : public ServerSession,
                                  public std::enable_shared_from_this<StreamServerSession<Stream>> {
 public:
  template <typename... Args>
  StreamServerSession(LoopbackWebSocketServer::Impl& server, Args&&... args)
      : server_(server), ws_(std::forward<Args>(args)...) {}

  void Start() override {
    auto self = this->shared_from_this();
    // A compile-time branch, because tcp_stream has no async_handshake. After a failed TLS
    // handshake the session stays in the list but never opens.
    if constexpr (kSecure) {
      ws_.next_layer().async_handshake(ssl::stream_base::server, [self](const error_code& ec) {
        if (!ec) self->ReadUpgrade();
      });
    } else {
      ReadUpgrade();
    }
  }

  void Send(std::string text) override { Queue({Kind::Text, std::move(text), 0}); }
  void Ping(std::string payload) override { Queue({Kind::Ping, std::move(payload), 0}); }
  void Close(std::uint16_t code, std::string reason) override {
    Queue({Kind::Close, std::move(reason), code});
  }
  // Closes the socket beneath the websocket and TLS layers, so the peer gets no close frame. A
  // pending read then ends with an error, and nothing is added to `closes`.
  void Drop() override {
    error_code ignored;
    beast::get_lowest_layer(ws_).socket().close(ignored);
    open_ = false;
  }
  // reading_ stays set once the read loop has begun, so a repeated call cannot start a second
  // read; a stream takes only one at a time.
  void Hear() override {
    if (!open_ || reading_) return;
    Read();
  }
  bool open() const override { return open_; }

 private:
  static constexpr bool kSecure = !std::is_same_v<Stream, beast::tcp_stream>;
  enum class Kind { Text, Ping, Close };
  struct Out {
    Kind kind;
    std::string data;
    std::uint16_t code;
  };

  // Reads from the layer below the websocket, since the upgrade is still plain HTTP. A request
  // that is no upgrade ends the chain unanswered.
  void ReadUpgrade() {
    auto self = this->shared_from_this();
    http::async_read(ws_.next_layer(), buffer_, request_, [self](const error_code& ec, std::size_t) {
      if (ec || !websocket::is_upgrade(self->request_)) return;
      self->Accept();
    });
  }

  void Accept() {
    const std::string target(request_.target());
    const std::string protocol(request_[http::field::sec_websocket_protocol]);
    // Recorded before the response is sent, so WaitForHandshakes() can return while open_ is still
    // false. A missing protocol header is stored as an empty string, which keeps both lists
    // aligned by index.
    server_.Record([&] {
      server_.targets.push_back(target);
      server_.protocols.push_back(protocol);
    });
    ws_.set_option(websocket::stream_base::decorator(
        [accept = server_.options.acceptProtocol](websocket::response_type& response) {
          if (!accept.empty()) response.set(http::field::sec_websocket_protocol, accept);
        }));
    // The callback lives inside ws_, so a plain `this` suffices; a shared_ptr would make the
    // session own itself. It fires only while a read is running, which is why a deaf session
    // records no pings.
    ws_.control_callback([this](websocket::frame_type kind, beast::string_view payload) {
      if (kind == websocket::frame_type::ping) server_.Record([&] { server_.pings.emplace_back(payload); });
    });
    auto self = this->shared_from_this();
    ws_.async_accept(request_, [self](const error_code& ec) {
      if (ec) return;
      self->open_ = true;
      // Read() takes the whole buffer as one message, so it must start empty.
      self->buffer_.consume(self->buffer_.size());
      if (!self->server_.options.deaf) self->Read();
      // Sends what was queued before the connection opened.
      self->Pump();
    });
  }

  void Read() {
    reading_ = true;
    auto self = this->shared_from_this();
    ws_.async_read(buffer_, [self](const error_code& ec, std::size_t) {
      // Only a close frame leads here and is recorded; a cut connection takes the branch below and
      // merely stops being open.
      if (ec == websocket::error::closed) {
        self->open_ = false;
        const auto& r = self->ws_.reason();
        self->server_.Record([&] {
          self->server_.closes.push_back({r.code, std::string(r.reason.data(), r.reason.size())});
        });
        return;
      }
      if (ec) {
        self->open_ = false;
        return;
      }
      ServerReceived message{self->ws_.got_text(), beast::buffers_to_string(self->buffer_.data())};
      // The next read appends to the buffer: without this, "a" followed by "b" would be recorded
      // as "a" and "ab".
      self->buffer_.consume(self->buffer_.size());
      self->server_.Record([&] { self->server_.messages.push_back(message); });
      // The message is recorded first, so a client that has its echo also finds it in Messages().
      // The echo goes out as text even when the message was binary.
      if (self->server_.options.echo) {
        self->Queue({Kind::Text, message.data, 0});
      }
      self->Read();
    });
  }

  void Queue(Out out) {
    out_.push_back(std::move(out));
    Pump();
  }

  // Starts a write only when none is running, as the stream allows one at a time. Each completion
  // pumps again: with "a" in flight, a queued "b" waits for it, so frames leave in queue order.
  void Pump() {
    if (writing_ || out_.empty() || !open_) return;
    writing_ = true;
    // Kept in a member because asio::buffer only points at the text, which must last until the
    // write completes.
    current_ = std::move(out_.front());
    out_.pop_front();
    auto self = this->shared_from_this();
    // The size has a default because async_ping completes with an error code alone, while
    // async_write also passes a byte count.
    auto done = [self](const error_code& ec, std::size_t = 0) {
      self->writing_ = false;
      if (ec) {
        self->open_ = false;
        return;
      }
      self->Pump();
    };
    switch (current_.kind) {
      case Kind::Text:
        ws_.text(true);
        ws_.async_write(asio::buffer(current_.data), done);
        break;
      case Kind::Ping:
        ws_.async_ping(websocket::ping_data(beast::string_view(current_.data)), done);
        break;
      case Kind::Close:
        // Does not pump again: frames queued behind a close stay unsent.
        ws_.async_close(
            websocket::close_reason(static_cast<websocket::close_code>(current_.code), current_.data),
            [self](const error_code&) {
              self->writing_ = false;
              self->open_ = false;
            });
        break;
    }
  }

  LoopbackWebSocketServer::Impl& server_;
  websocket::stream<Stream> ws_;
  beast::flat_buffer buffer_;
  http::request<http::string_body> request_;
  std::deque<Out> out_;
  Out current_{Kind::Text, {}, 0};
  bool writing_ = false;
  bool open_ = false;
  bool reading_ = false;
};

}  // namespace

// Takes one connection and re-arms itself; an error, such as the acceptor being closed by the
// destructor, ends the chain.
void LoopbackWebSocketServer::Impl::Accept() {
  acceptor.async_accept([this](const error_code& ec, tcp::socket socket) {
    if (ec) return;
    std::shared_ptr<ServerSession> session;
    if (options.tls) {
      session = std::make_shared<StreamServerSession<beast::ssl_stream<beast::tcp_stream>>>(
          *this, beast::tcp_stream(std::move(socket)), tls);
    } else {
      session = std::make_shared<StreamServerSession<beast::tcp_stream>>(
          *this, beast::tcp_stream(std::move(socket)));
    }
    sessions.push_back(session);
    session->Start();
    Accept();
  });
}

LoopbackWebSocketServer::LoopbackWebSocketServer(LoopbackWebSocketOptions options)
    : impl_(std::make_unique<Impl>()) {
  impl_->options = std::move(options);
  if (impl_->options.tls) {
    impl_->certificate = std::make_unique<TestCertificate>();
    const std::string cert = impl_->certificate->CertificatePem();
    const std::string key = impl_->certificate->KeyPem();
    impl_->tls.use_certificate_chain(asio::buffer(cert));
    impl_->tls.use_private_key(asio::buffer(key), ssl::context::pem);
  }
  const tcp::endpoint endpoint(asio::ip::make_address("127.0.0.1"), impl_->options.port);
  impl_->acceptor.open(endpoint.protocol());
  impl_->acceptor.set_option(asio::socket_base::reuse_address(true));
  // Throws when the port cannot be bound, at a point where no thread has been started yet.
  impl_->acceptor.bind(endpoint);
  impl_->acceptor.listen();
  // With port 0 the system picks one, known only after the bind.
  impl_->port = impl_->acceptor.local_endpoint().port();
  // Must come before the thread starts, because io.run() returns at once when no work is pending.
  impl_->Accept();
  impl_->thread = std::thread([io = &impl_->io] { io->run(); });
}

LoopbackWebSocketServer::~LoopbackWebSocketServer() {
  impl_->RunOnIo([impl = impl_.get()] {
    error_code ignored;
    impl->acceptor.close(ignored);
    for (auto& s : impl->sessions) s->Drop();
    impl->sessions.clear();
  });
  // Makes run() return even with handlers left over; the join then ensures nothing uses Impl when
  // it is destroyed.
  impl_->io.stop();
  impl_->thread.join();
}

int LoopbackWebSocketServer::port() const {
  return impl_->port;
}

std::string LoopbackWebSocketServer::Url(const std::string& target) const {
  // The TLS form uses the name the certificate is issued to, so that a host name check can match.
  return (impl_->options.tls ? "wss://localhost:" : "ws://127.0.0.1:") + std::to_string(impl_->port) + target;
}

std::string LoopbackWebSocketServer::CertificatePem() const {
  return impl_->certificate ? impl_->certificate->CertificatePem() : std::string();
}

// Returns a copy taken under the lock, so later traffic does not change it.
std::vector<ServerReceived> LoopbackWebSocketServer::Messages() const {
  std::lock_guard lock(impl_->mutex);
  return impl_->messages;
}

std::vector<std::string> LoopbackWebSocketServer::Pings() const {
  std::lock_guard lock(impl_->mutex);
  return impl_->pings;
}

std::vector<std::string> LoopbackWebSocketServer::Targets() const {
  std::lock_guard lock(impl_->mutex);
  return impl_->targets;
}

std::vector<std::string> LoopbackWebSocketServer::Protocols() const {
  std::lock_guard lock(impl_->mutex);
  return impl_->protocols;
}

std::vector<ServerClose> LoopbackWebSocketServer::Closes() const {
  std::lock_guard lock(impl_->mutex);
  return impl_->closes;
}

int LoopbackWebSocketServer::OpenConnections() const {
  int count = 0;
  impl_->RunOnIo([&] {
    // Ended sessions stay in the list, hence the test of each.
    for (auto& s : impl_->sessions) count += s->open() ? 1 : 0;
  });
  return count;
}

// `count` is the total since the server started: after two messages, waiting for one more means
// passing 3.
bool LoopbackWebSocketServer::WaitForMessages(std::size_t count, std::chrono::milliseconds bound) const {
  return impl_->Wait(bound, [&] { return impl_->messages.size() >= count; });
}

bool LoopbackWebSocketServer::WaitForPings(std::size_t count, std::chrono::milliseconds bound) const {
  return impl_->Wait(bound, [&] { return impl_->pings.size() >= count; });
}

bool LoopbackWebSocketServer::WaitForHandshakes(std::size_t count, std::chrono::milliseconds bound) const {
  return impl_->Wait(bound, [&] { return impl_->targets.size() >= count; });
}

bool LoopbackWebSocketServer::WaitForCloses(std::size_t count, std::chrono::milliseconds bound) const {
  return impl_->Wait(bound, [&] { return impl_->closes.size() >= count; });
}

// Returns once the text is queued, not once it is written. Sessions still in their handshake send
// it after opening.
void LoopbackWebSocketServer::Send(const std::string& text) {
  impl_->RunOnIo([&] {
    for (auto& s : impl_->sessions) s->Send(text);
  });
}

void LoopbackWebSocketServer::SendPing(const std::string& payload) {
  impl_->RunOnIo([&] {
    for (auto& s : impl_->sessions) s->Ping(payload);
  });
}

void LoopbackWebSocketServer::Close(std::uint16_t code, const std::string& reason) {
  impl_->RunOnIo([&] {
    for (auto& s : impl_->sessions) s->Close(code, reason);
  });
}

void LoopbackWebSocketServer::Hear() {
  impl_->RunOnIo([&] {
    for (auto& s : impl_->sessions) s->Hear();
  });
}

// The acceptor keeps listening, so a client can connect again afterwards.
void LoopbackWebSocketServer::Drop() {
  impl_->RunOnIo([&] {
    for (auto& s : impl_->sessions) s->Drop();
  });
}

}  // namespace testing_support

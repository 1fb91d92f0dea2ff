// A websocket client for the development server's tests, on Beast: every call runs its own I/O
// until what it waits for has happened or its time is up, so no wait is unbounded. What the
// server sends while the test waits for something else is kept for the next Next().
#pragma once

// Boost 1.74's Asio uses std::exchange without including <utility>.
#include <utility>

#include <boost/asio.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <boost/beast/websocket.hpp>
#include <chrono>
#include <deque>
#include <functional>
#include <optional>
#include <string>

namespace devserver_test {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
namespace websocket = beast::websocket;

class WebSocketClient {
 public:
  using Clock = std::chrono::steady_clock;
  static constexpr std::chrono::milliseconds kBound{5000};

  struct Message {
    bool text = true;
    std::string data;
  };
  struct Closed {
    int code = 0;  // 0: the connection ended without a close frame
    std::string reason;
  };

  WebSocketClient() = default;
  ~WebSocketClient() {
    boost::system::error_code ignored;
    beast::get_lowest_layer(ws_).socket().close(ignored);
    io_.restart();
    io_.poll();
  }
  WebSocketClient(const WebSocketClient&) = delete;
  WebSocketClient& operator=(const WebSocketClient&) = delete;

  // The handshake for `target` on the loopback port: the HTTP status of the answer (101 when the
  // websocket opened), 0 when none came.
  int Open(int port, const std::string& target) {
    boost::system::error_code ec;
    beast::get_lowest_layer(ws_).socket().connect(
        {asio::ip::make_address_v4("127.0.0.1"), static_cast<unsigned short>(port)}, ec);
    if (ec) return 0;
    // A frame and the ping after it go out at once, not a delayed acknowledgement later.
    beast::get_lowest_layer(ws_).socket().set_option(asio::ip::tcp::no_delay(true), ec);
    bool done = false;
    ws_.async_handshake(response_, "127.0.0.1:" + std::to_string(port), target,
                        [&](const boost::system::error_code& e) {
                          done = true;
                          ec = e;
                        });
    if (!RunUntil([&] { return done; })) return 0;
    if (ec == websocket::error::upgrade_declined) return static_cast<int>(response_.result_int());
    if (ec) return 0;
    open_ = true;
    ws_.control_callback([this](websocket::frame_type kind, beast::string_view) {
      if (kind == websocket::frame_type::pong) ++pongs_;
    });
    Read();
    return 101;
  }

  bool Send(const std::string& text, bool binary = false) {
    if (!open_) return false;
    bool done = false;
    boost::system::error_code ec;
    ws_.binary(binary);
    ws_.async_write(asio::buffer(text), [&](const boost::system::error_code& e, std::size_t) {
      done = true;
      ec = e;
    });
    return RunUntil([&] { return done; }) && !ec;
  }

  // A websocket ping; true once its pong came back.
  bool Ping() {
    if (!open_) return false;
    const int before = pongs_;
    bool sent = false;
    ws_.async_ping({}, [&](const boost::system::error_code&) { sent = true; });
    return RunUntil([&] { return sent && pongs_ > before; });
  }

  // The next message of the server; none when none comes in time or the connection ends.
  std::optional<Message> Next(std::chrono::milliseconds bound = kBound) {
    if (!RunUntil([&] { return !received_.empty() || closed_; }, bound) || received_.empty())
      return std::nullopt;
    Message message = std::move(received_.front());
    received_.pop_front();
    return message;
  }

  // How the connection ended, reading and dropping what comes first; none when it stays open.
  std::optional<Closed> UntilClosed(std::chrono::milliseconds bound = kBound) {
    if (!RunUntil([&] { return closed_.has_value(); }, bound)) return std::nullopt;
    return closed_;
  }

  bool open() const { return open_; }

 private:
  void Read() {
    ws_.async_read(buffer_, [this](const boost::system::error_code& ec, std::size_t) {
      if (ec) {
        open_ = false;
        closed_ = ec == websocket::error::closed
                      ? Closed{ws_.reason().code,
                               std::string(ws_.reason().reason.data(), ws_.reason().reason.size())}
                      : Closed{};
        return;
      }
      received_.push_back({ws_.got_text(), beast::buffers_to_string(buffer_.data())});
      buffer_.consume(buffer_.size());
      Read();
    });
  }

  bool RunUntil(const std::function<bool()>& done, std::chrono::milliseconds bound = kBound) {
    const Clock::time_point deadline = Clock::now() + bound;
    io_.restart();
    while (!done()) {
      const Clock::time_point now = Clock::now();
      if (now >= deadline) return false;
      // Out of work: nothing that could still happen is pending.
      if (io_.run_one_for(deadline - now) == 0 && io_.stopped()) return done();
    }
    return true;
  }

  asio::io_context io_;
  websocket::stream<beast::tcp_stream> ws_{io_};
  beast::flat_buffer buffer_;
  websocket::response_type response_;
  std::deque<Message> received_;
  std::optional<Closed> closed_;
  int pongs_ = 0;
  bool open_ = false;
};

// One plain HTTP request to the loopback port: the status of its answer, 0 when none came; the
// connection the server closed afterwards sets `closedAfter`.
inline int PlainGet(int port, const std::string& target, bool* closedAfter = nullptr) {
  asio::io_context io;
  beast::tcp_stream stream(io);
  boost::system::error_code ec;
  stream.socket().connect({asio::ip::make_address_v4("127.0.0.1"), static_cast<unsigned short>(port)}, ec);
  if (ec) return 0;
  stream.expires_after(WebSocketClient::kBound);
  http::request<http::empty_body> request(http::verb::get, target, 11);
  request.set(http::field::host, "127.0.0.1");
  http::write(stream, request, ec);
  if (ec) return 0;
  beast::flat_buffer buffer;
  http::response<http::string_body> response;
  int status = 0;
  http::async_read(stream, buffer, response, [&](const boost::system::error_code& e, std::size_t) {
    if (!e) status = response.result_int();
  });
  io.run();
  if (status != 0 && closedAfter) {
    char byte = 0;
    bool ended = false;
    io.restart();
    stream.async_read_some(asio::buffer(&byte, 1), [&](const boost::system::error_code& e, std::size_t) {
      ended = e == asio::error::eof;
    });
    io.run();
    *closedAfter = ended;
  }
  return status;
}

}  // namespace devserver_test

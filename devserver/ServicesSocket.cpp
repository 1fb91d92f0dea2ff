/*
 * Runs a websocket server on one I/O thread, which owns the sessions and does their reads, writes
 * and timers. A connection is read as plain HTTP first, then either refused with a status or
 * upgraded and entered in byMember, where Push, PingAll and CloseExpired find it. Outgoing text
 * and close frames pass through a queue in the session that Pump drains one write at a time. Calls
 * from other threads go through OnIo, which posts the work and blocks for its result, so session
 * state needs no lock. Start must come first; Stop closes the sessions and joins the thread.
 */
#include "devserver/ServicesSocket.h"

// Boost 1.74's Asio uses std::exchange without including <utility>.
#include <utility>

#include <algorithm>
#include <boost/asio.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <boost/beast/websocket.hpp>
#include <cctype>
#include <chrono>
#include <cstdint>
#include <deque>
#include <exception>
#include <future>
#include <map>
#include <mutex>
#include <nlohmann/json.hpp>
#include <optional>
#include <set>
#include <thread>
#include <vector>

#include "devserver/AsioLoop.h"
#include "devserver/Crypto.h"
#include "devserver/Log.h"
#include "devserver/Options.h"
#include "devserver/ServiceTokens.h"

namespace devserver {
namespace {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
namespace websocket = beast::websocket;
using tcp = asio::ip::tcp;
using error_code = boost::system::error_code;
using ordered_json = nlohmann::ordered_json;

constexpr const char* kPath = "/kolvisa/ws";
constexpr std::size_t kMaxMessage = 64 * 1024;
// Text queued for a member that does not read; a message beyond it is dropped.
constexpr std::size_t kMaxUnsent = 1 << 20;
// How long a client has to send its handshake request, and the server to answer a refusal.
constexpr auto kHandshakeTime = std::chrono::seconds(10);
// How long an opening or closing handshake of the websocket itself may take.
constexpr auto kWebSocketHandshakeTime = std::chrono::seconds(5);
// How long Stop waits for the clients to answer its close frames.
constexpr auto kStopGrace = std::chrono::seconds(1);
constexpr auto kExpiryTick = std::chrono::seconds(1);

// A short piece of a client's text, for a log line, cut between UTF-8 characters.
std::string Excerpt(std::string_view text, std::size_t limit = 32) {
  // Text of exactly the limit is kept whole. Otherwise the loop steps back while the byte at the
  // cut is a UTF-8 continuation byte: with a two-byte character at bytes 31 and 32, limit drops
  // from 32 to 31 and the character is left out entirely.
  if (text.size() <= limit) return std::string(text);
  while (limit > 0 && (static_cast<unsigned char>(text[limit]) & 0xC0) == 0x80) --limit;
  return std::string(text.substr(0, limit)) + "...";
}

// JSON text that never throws: a broken UTF-8 sequence is replaced.
std::string Dump(const ordered_json& value) {
  return value.dump(-1, ' ', false, ordered_json::error_handler_t::replace);
}

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Decodes %XX pairs and copies other bytes as they are, a '+' included: "a%2Fb" becomes "a/b". A
// cut or non-hex escape fails the whole text rather than passing through half decoded.
std::optional<std::string> PercentDecode(std::string_view text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '%') {
      out += text[i];
      continue;
    }
    // Both digits must lie inside the text: in "%4" i is 0 and the size 2, so 0 + 2 >= 2 fails it
    // before text[2] is read.
    if (i + 2 >= text.size()) return std::nullopt;
    const int high = HexDigit(text[i + 1]);
    const int low = HexDigit(text[i + 2]);
    if (high < 0 || low < 0) return std::nullopt;
    out += static_cast<char>(high * 16 + low);
    i += 2;
  }
  return out;
}

// The raw value of the first query parameter of that name.
std::optional<std::string_view> QueryValue(std::string_view query, std::string_view name) {
  // The view returned points into the query, so it lasts only as long as the request that holds
  // it. Names are compared undecoded, and both "token" and "token=" give an empty value, unlike an
  // absent name, which gives nullopt.
  while (!query.empty()) {
    const std::size_t amp = query.find('&');
    const std::string_view pair = query.substr(0, amp);
    const std::size_t eq = pair.find('=');
    if (pair.substr(0, eq) == name)
      return eq == std::string_view::npos ? std::string_view() : pair.substr(eq + 1);
    if (amp == std::string_view::npos) break;
    query.remove_prefix(amp + 1);
  }
  return std::nullopt;
}

bool IsGuid(std::string_view text) {
  if (text.size() != 36) return false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const bool dash = i == 8 || i == 13 || i == 18 || i == 23;
    if (dash ? text[i] != '-' : HexDigit(text[i]) < 0) return false;
  }
  return true;
}

// A random (version 4) GUID in its 36-character form.
std::optional<std::string> NewGuid() {
  std::optional<std::string> bytes = RandomBytes(16);
  if (!bytes) return std::nullopt;
  (*bytes)[6] = static_cast<char>((static_cast<unsigned char>((*bytes)[6]) & 0x0f) | 0x40);
  (*bytes)[8] = static_cast<char>((static_cast<unsigned char>((*bytes)[8]) & 0x3f) | 0x80);
  const std::string hex = Hex(*bytes);
  return hex.substr(0, 8) + "-" + hex.substr(8, 4) + "-" + hex.substr(12, 4) + "-" + hex.substr(16, 4) + "-" +
         hex.substr(20);
}

// What is wrong with a control message the client sent, measured against the pong it must send:
// exactly "guid", "service", "timestamp", "data" in that order; empty when it is one.
std::string PongProblem(const ordered_json& message) {
  static const std::vector<std::string> kMembers = {"guid", "service", "timestamp", "data"};
  std::vector<std::string> names;
  for (const auto& item : message.items()) names.push_back(item.key());
  // The names are compared as a list, which catches a missing, extra or misplaced member in one
  // test. ordered_json keeps the order of the text, so the order can be seen at all.
  if (names != kMembers) {
    std::string listed;
    for (std::size_t i = 0; i < names.size() && i < 8; ++i) listed += (i > 0 ? ", " : "") + Excerpt(names[i]);
    if (names.size() > 8) listed += ", ...";
    return "its members are " + (listed.empty() ? std::string("none") : listed) +
           ", not guid, service, timestamp, data";
  }
  const ordered_json& guid = message["guid"];
  if (!guid.is_string() || !IsGuid(guid.get_ref<const std::string&>()))
    return "its guid " + Excerpt(Dump(guid)) + " is not a 36-character GUID";
  if (!message["timestamp"].is_number_integer())
    return "its timestamp " + Excerpt(Dump(message["timestamp"])) + " is not a JSON integer";
  if (message["data"] != "pong") return "its data " + Excerpt(Dump(message["data"])) + " is not \"pong\"";
  return {};
}

std::chrono::steady_clock::duration Span(double seconds) {
  return std::chrono::duration_cast<std::chrono::steady_clock::duration>(
      std::chrono::duration<double>(seconds));
}

// One connection from accept to end. It is held by shared_ptr in the sessions set and in the
// handlers of its pending operations, so the buffers those operations use outlive an End that
// comes first.
struct Session {
  explicit Session(tcp::socket socket) : ws(std::move(socket)) {}

  // A session goes from kHandshake to kRefusing, or through kUpgrading to kOpen; Close moves the
  // latter two to kClosing, and End puts any of them in kDone. byMember holds sessions in
  // kUpgrading or kOpen and no others.
  enum class State { kHandshake, kRefusing, kUpgrading, kOpen, kClosing, kDone };
  struct Out {
    bool close = false;
    std::string text;
    websocket::close_reason reason;
  };

  websocket::stream<beast::tcp_stream> ws;
  beast::flat_buffer buffer;
  std::optional<http::request_parser<http::string_body>> request;
  http::response<http::string_body> refusal;
  std::deque<Out> out;
  // The frame being written. Its text must not move or change until the write completes, so it is
  // taken out of the queue that Close and End clear.
  Out current;
  std::size_t unsent = 0;
  // Set from the start of a write or close until its handler runs; Beast allows one write on a
  // stream at a time.
  bool writing = false;
  bool upgraded = false;  // its own writes may start
  State state = State::kHandshake;
  bool pingOutstanding = false;
  int memberId = 0;
  std::int64_t expireMs = 0;

  // Pending operations on the socket then finish with an error, and their handlers do the cleanup.
  // Errors are ignored, since the peer may have gone already or the socket may be closed.
  void CloseSocket() {
    error_code ignored;
    beast::get_lowest_layer(ws).socket().shutdown(tcp::socket::shutdown_both, ignored);
    beast::get_lowest_layer(ws).socket().close(ignored);
  }
};
using SessionPtr = std::shared_ptr<Session>;

}  // namespace

struct ServicesSocket::Impl {
  Impl(const Options& o, const ServiceTokens& t, Log& l)
      : options(o), tokens(t), log(l), acceptor(io), pingTimer(io), expiryTimer(io), stopTimer(io) {}

  const Options& options;
  const ServiceTokens& tokens;
  Log& log;
  // Declared before the acceptor, the timers and the sessions, so that it is built before them and
  // destroyed after them.
  asio::io_context io;
  tcp::acceptor acceptor;
  asio::steady_timer pingTimer;
  asio::steady_timer expiryTimer;
  asio::steady_timer stopTimer;
  std::thread thread;
  int port = 0;

  // Whether work may still be posted to the I/O thread; guarded by `runMutex`.
  std::mutex runMutex;
  bool running = false;

  // I/O thread only from here on.
  bool stopping = false;
  std::set<SessionPtr> sessions;
  std::map<int, SessionPtr> byMember;  // each member's open websocket

  void Say(const std::string& text) { log.Line("websocket", text); }
  static std::string Member(int id) { return "member " + std::to_string(id); }

  // Runs `fn` on the I/O thread and waits for its result; at once when already there, and
  // `fallback` when the server does not run.
  template <typename R, typename F>
  R OnIo(R fallback, F fn) {
    // Work started on the I/O thread runs in place; posting it and then waiting would block the
    // thread that has to run it.
    if (io.get_executor().running_in_this_thread()) return fn();
    std::promise<R> done;
    std::future<R> result = done.get_future();
    {
      // The post happens under the lock, so Stop cannot queue Shutdown between the check and the
      // post: accepted work is queued ahead of it, and the caller gets its result.
      std::lock_guard lock(runMutex);
      if (!running) return fallback;
      asio::post(io, [&] {
        // An exception must not leave the promise unset, or the caller would wait for ever; it is
        // logged and becomes the fallback.
        try {
          done.set_value(fn());
        } catch (const std::exception& failure) {
          Say(std::string("an unexpected failure: ") + failure.what());
          done.set_value(fallback);
        }
      });
    }
    return result.get();
  }

  bool Start() {
    if (const error_code ec = ListenOnLoopback(acceptor, options.socketPort)) {
      Say("cannot listen on 127.0.0.1:" + std::to_string(options.socketPort) + ": " + ec.message());
      return false;
    }
    port = acceptor.local_endpoint().port();
    Say("listening on 127.0.0.1:" + std::to_string(port));
    Accept();
    ArmPing();
    ArmExpiry();
    {
      std::lock_guard lock(runMutex);
      running = true;
    }
    thread = std::thread([this] { Run(); });
    return true;
  }

  void Run() {
    RunLoop(io, [this](const std::string& text) { Say(text); });
  }

  // Work posted before this runs first; the thread ends once every connection has closed.
  void Stop() {
    bool post = false;
    {
      std::lock_guard lock(runMutex);
      // Taking the flag and clearing it in one step lets a second Stop post nothing; it also turns
      // away later OnIo calls.
      post = running;
      running = false;
    }
    if (post) asio::post(io, [this] { Shutdown(); });
    if (thread.joinable()) thread.join();
  }

  void Shutdown() {
    stopping = true;
    error_code ignored;
    acceptor.close(ignored);
    pingTimer.cancel();
    expiryTimer.cancel();
    // Open and upgrading sessions get a close frame; one still at the HTTP stage has its socket
    // cut, which ends its read or write with an error and leads to End. Those already closing are
    // left to finish.
    for (const SessionPtr& s : std::set<SessionPtr>(sessions)) {
      if (s->state == Session::State::kOpen || s->state == Session::State::kUpgrading)
        Close(s, websocket::close_code::going_away, "the server stops");
      else if (s->state != Session::State::kClosing)
        s->CloseSocket();
    }
    if (sessions.empty()) return;
    // A client that does not answer its close frame is cut off.
    stopTimer.expires_after(kStopGrace);
    // End cancels this timer when the last session goes, so a quick answer does not wait out the
    // grace.
    stopTimer.async_wait([this](const error_code& ec) {
      if (ec) return;
      for (const SessionPtr& s : sessions) s->CloseSocket();
    });
  }

  void Accept() {
    acceptor.async_accept([this](const error_code& ec, tcp::socket socket) {
      if (stopping) return;
      if (ec) {
        if (ec == asio::error::operation_aborted || !acceptor.is_open()) return;
        Say("cannot accept a connection: " + ec.message());
      } else {
        error_code ignored;
        socket.set_option(tcp::no_delay(true), ignored);
        auto session = std::make_shared<Session>(std::move(socket));
        sessions.insert(session);
        ReadRequest(session);
      }
      Accept();
    });
  }

  void ReadRequest(const SessionPtr& s) {
    s->request.emplace();
    s->request->header_limit(8 * 1024);
    s->request->body_limit(8 * 1024);
    beast::get_lowest_layer(s->ws).expires_after(kHandshakeTime);
    http::async_read(s->ws.next_layer(), s->buffer, *s->request,
                     [this, s](const error_code& ec, std::size_t) {
                       if (s->state != Session::State::kHandshake) return;
                       if (ec) {
                         if (!stopping) Say("a handshake request could not be read: " + ec.message());
                         return End(s);
                       }
                       OnRequest(s);
                     });
  }

  // Tests the path, then the token, then the upgrade header, then the room left, each with its own
  // status. Nothing is recorded for the member before the last of them passes, so a refused
  // request leaves an existing websocket alone.
  void OnRequest(const SessionPtr& s) {
    const http::request<http::string_body>& request = s->request->get();
    const std::string_view target(request.target().data(), request.target().size());
    const std::size_t question = target.find('?');
    const std::string_view path = target.substr(0, question);
    const std::string_view query =
        question == std::string_view::npos ? std::string_view() : target.substr(question + 1);
    if (path != kPath) {
      Say("refused a websocket for the path " + Excerpt(path, 64) + ": not " + kPath);
      return Refuse(s, http::status::not_found, "not found");
    }
    const std::optional<std::string_view> raw = QueryValue(query, "token");
    const std::optional<std::string> token = raw ? PercentDecode(*raw) : std::nullopt;
    if (!raw || raw->empty()) {
      Say("refused a websocket: no token");
      return Refuse(s, http::status::unauthorized, "no token");
    }
    if (!token) {
      Say("refused a websocket: its token is not readable");
      return Refuse(s, http::status::unauthorized, "unreadable token");
    }
    const std::optional<ServiceTokens::Holder> holder = tokens.Check(*token);
    if (!holder) {
      Say("refused a websocket: its token is unknown or expired");
      return Refuse(s, http::status::unauthorized, "unknown or expired token");
    }
    if (!websocket::is_upgrade(request)) {
      Say("refused a websocket for " + Member(holder->memberId) + ": the request is not an upgrade");
      return Refuse(s, http::status::bad_request, "not a websocket upgrade");
    }
    std::size_t live = 0;
    for (const SessionPtr& other : sessions)
      live += other->state == Session::State::kUpgrading || other->state == Session::State::kOpen;
    // A member with a websocket passes at the limit, since its old one is closed below: with 256
    // live the count is 256 again afterwards.
    if (live >= static_cast<std::size_t>(kMaxConnections) && byMember.count(holder->memberId) == 0) {
      Say("refused a websocket for " + Member(holder->memberId) + ": " + std::to_string(live) +
          " are open already");
      return Refuse(s, http::status::service_unavailable, "too many connections");
    }
    s->memberId = holder->memberId;
    s->expireMs = holder->expireMs;
    // The member counts as connected from here: the client takes the websocket as open once the
    // answer is out, maybe before the upgrade's completion runs here, and may be sent to at once.
    s->state = Session::State::kUpgrading;
    // Close takes the old session out of byMember before the new one is entered; both End and
    // Close compare the pointer, so the old one's late cleanup cannot remove its successor.
    if (auto old = byMember.find(s->memberId); old != byMember.end()) {
      Say(Member(s->memberId) + ": a new websocket replaces the old one");
      Close(old->second, websocket::close_code::normal, "a new websocket replaced this one");
    }
    byMember[s->memberId] = s;
    Say(Member(s->memberId) + ": websocket opened");
    // The timer of the TCP stream is switched off because the websocket stream keeps its own
    // timeouts, set next: five seconds for handshakes, none for idling, and no pings by Beast.
    beast::get_lowest_layer(s->ws).expires_never();
    s->ws.set_option(
        websocket::stream_base::timeout{kWebSocketHandshakeTime, websocket::stream_base::none(), false});
    s->ws.read_message_max(kMaxMessage);
    s->ws.async_accept(request, [this, s](const error_code& ec) {
      if (s->state == Session::State::kDone) return;
      if (ec) {
        Say(Member(s->memberId) + ": the websocket upgrade failed: " + ec.message());
        return End(s);
      }
      s->request.reset();
      s->buffer.consume(s->buffer.size());
      // Pump sends nothing before this, so frames queued while upgrading wait for the upgrade to
      // complete.
      s->upgraded = true;
      // A Close during the upgrade has set kClosing, which must stay; Pump then sends the queued
      // close frame.
      if (s->state == Session::State::kUpgrading) s->state = Session::State::kOpen;
      Read(s);
      Pump(s);
    });
  }

  void Refuse(const SessionPtr& s, http::status status, const std::string& text) {
    s->state = Session::State::kRefusing;
    s->refusal = http::response<http::string_body>(status, s->request->get().version());
    s->refusal.set(http::field::content_type, "text/plain");
    s->refusal.keep_alive(false);
    s->refusal.body() = text;
    s->refusal.prepare_payload();
    beast::get_lowest_layer(s->ws).expires_after(kHandshakeTime);
    http::async_write(s->ws.next_layer(), s->refusal, [this, s](const error_code&, std::size_t) { End(s); });
  }

  // Keeps a read pending until the session ends. It goes on while closing too, with the messages
  // dropped, because reading is also how the peer's close is noticed.
  void Read(const SessionPtr& s) {
    s->ws.async_read(s->buffer, [this, s](const error_code& ec, std::size_t) {
      if (s->state == Session::State::kDone) return;
      if (ec) return Lost(s, ec);
      const bool text = s->ws.got_text();
      const std::string message = beast::buffers_to_string(s->buffer.data());
      s->buffer.consume(s->buffer.size());
      if (s->state == Session::State::kOpen) {
        if (text)
          OnText(*s, message);
        else
          Say(Member(s->memberId) + " sent a binary frame of " + std::to_string(message.size()) +
              " bytes: dropped");
      }
      Read(s);
    });
  }

  void OnText(Session& s, const std::string& text) {
    const std::string who = Member(s.memberId);
    const ordered_json message = ordered_json::parse(text, nullptr, false);
    if (message.is_discarded()) return Say(who + " sent a text frame that is not JSON: dropped");
    // The test for the member must come before message["service"], since reading a missing key of
    // a const object is undefined.
    if (!message.is_object() || !message.contains("service"))
      return Say(who + " sent a message without a service: dropped");
    const ordered_json& service = message["service"];
    if (service != "socket")
      return Say(who + " sent a message for the service " + Excerpt(Dump(service)) + ": dropped");
    if (const std::string problem = PongProblem(message); !problem.empty())
      return Say(who + " sent a malformed pong: " + problem);
    if (!s.pingOutstanding) return Say(who + " sent an unasked pong");
    s.pingOutstanding = false;
    Say(who + " answered the ping");
  }

  // The read ended: the client closed, the connection broke, or a close of ours completed.
  void Lost(const SessionPtr& s, const error_code& ec) {
    if (s->state == Session::State::kOpen) {
      const std::string who = Member(s->memberId);
      if (ec == websocket::error::closed)
        Say(who + ": the client closed its websocket with code " + std::to_string(s->ws.reason().code));
      else if (ec == websocket::error::message_too_big)
        Say(who + " sent a message of over " + std::to_string(kMaxMessage / 1024) +
            " KiB: its websocket closed");
      else
        Say(who + ": websocket lost: " + ec.message());
    }
    End(s);
  }

  void End(SessionPtr s) {  // a copy: `s` may be the entry it erases
    if (s->state == Session::State::kDone) return;
    s->state = Session::State::kDone;
    s->CloseSocket();
    s->out.clear();
    // The pointer is compared because the entry may belong to a newer session of the same member,
    // which must stay reachable.
    if (auto it = byMember.find(s->memberId); it != byMember.end() && it->second == s) byMember.erase(it);
    sessions.erase(s);
    if (stopping && sessions.empty()) stopTimer.cancel();
  }

  void Close(SessionPtr s, websocket::close_code code, const std::string& reason) {  // a copy, as End
    if (s->state != Session::State::kOpen && s->state != Session::State::kUpgrading) return;
    s->state = Session::State::kClosing;
    if (auto it = byMember.find(s->memberId); it != byMember.end() && it->second == s) byMember.erase(it);
    // Texts still queued are given up, so the close frame follows directly after the write under
    // way, if there is one.
    s->out.clear();
    s->unsent = 0;
    Session::Out out;
    out.close = true;
    out.reason = websocket::close_reason(code, reason);
    s->out.push_back(std::move(out));
    Pump(s);
  }

  bool Send(const SessionPtr& s, std::string text) {
    if (s->state != Session::State::kOpen && s->state != Session::State::kUpgrading) return false;
    // unsent includes the write under way. With 1,048,000 bytes waiting, a text of 600 would make
    // 1,048,600, above the limit of 1,048,576, and is dropped; the connection stays open.
    if (s->unsent + text.size() > kMaxUnsent) {
      Say(Member(s->memberId) + " reads too slowly: a message of " + std::to_string(text.size()) +
          " bytes is dropped");
      return false;
    }
    s->unsent += text.size();
    Session::Out out;
    out.text = std::move(text);
    s->out.push_back(std::move(out));
    Pump(s);
    return true;
  }

  // The one place that starts a websocket write. It may be called at any time: with a write under
  // way, an empty queue or an unfinished upgrade it does nothing, and the handlers of those
  // operations call it again.
  void Pump(const SessionPtr& s) {
    if (s->writing || s->out.empty() || !s->upgraded || s->state == Session::State::kDone) return;
    s->writing = true;
    s->current = std::move(s->out.front());
    s->out.pop_front();
    if (s->current.close) {
      s->ws.async_close(s->current.reason, [this, s](const error_code&) {
        s->writing = false;
        End(s);
      });
      return;
    }
    s->ws.text(true);
    s->ws.async_write(asio::buffer(s->current.text), [this, s](const error_code& ec, std::size_t) {
      s->writing = false;
      // Close may have set unsent to 0 during this write; min then subtracts 0 instead of letting
      // the unsigned value wrap.
      s->unsent -= std::min(s->unsent, s->current.text.size());
      if (s->state == Session::State::kDone) return;
      if (ec) {
        if (s->state == Session::State::kOpen) Say(Member(s->memberId) + ": a write failed: " + ec.message());
        return End(s);
      }
      Pump(s);
    });
  }

  // Members are set in the order the client gets them, which ordered_json keeps. No guid means no
  // message: the caller gets nullopt.
  std::optional<std::string> Envelope(std::string_view service, ordered_json data) {
    const std::optional<std::string> guid = NewGuid();
    if (!guid) {
      Say("no random bytes for a message's guid: its " + std::string(service) + " message is dropped");
      return std::nullopt;
    }
    ordered_json message;
    message["guid"] = *guid;
    message["service"] = std::string(service);
    message["timestamp"] = tokens.NowMs();
    message["data"] = std::move(data);
    return Dump(message);
  }

  bool Push(int memberId, std::string_view service, const ordered_json& data) {
    const auto it = byMember.find(memberId);
    if (it == byMember.end()) {
      Say(Member(memberId) + " has no websocket: its " + std::string(service) + " message is dropped");
      return false;
    }
    std::optional<std::string> text = Envelope(service, data);
    return text && Send(it->second, std::move(*text));
  }

  void PingAll() {
    for (const auto& [id, s] : std::map<int, SessionPtr>(byMember)) {
      if (s->pingOutstanding) Say(Member(id) + " sent no pong to the last ping");
      std::optional<std::string> text = Envelope("socket", "ping");
      if (text && Send(s, std::move(*text))) s->pingOutstanding = true;
    }
  }

  void CloseExpired() {
    const std::int64_t now = tokens.NowMs();
    // Works on a copy, because Close erases the member from byMember during the loop.
    for (const auto& [id, s] : std::map<int, SessionPtr>(byMember)) {
      // A token whose expiry equals now counts as expired.
      if (s->expireMs > now) continue;
      Say(Member(id) + "'s token expired: its websocket closed");
      Close(s, websocket::close_code::policy_error, "token expired");
    }
  }

  void ArmPing() {
    // Zero or less turns the periodic ping off; PingNow still works.
    if (options.servicesPingSeconds <= 0) return;
    pingTimer.expires_after(Span(options.servicesPingSeconds));
    pingTimer.async_wait([this](const error_code& ec) {
      // cancel() cannot recall a handler already queued with success, so stopping is tested as
      // well.
      if (ec || stopping) return;
      PingAll();
      ArmPing();
    });
  }

  void ArmExpiry() {
    expiryTimer.expires_after(kExpiryTick);
    expiryTimer.async_wait([this](const error_code& ec) {
      if (ec || stopping) return;
      CloseExpired();
      ArmExpiry();
    });
  }
};

ServicesSocket::ServicesSocket(const Options& options, const ServiceTokens& tokens, Log& log)
    : impl_(std::make_unique<Impl>(options, tokens, log)) {}

// Joins the thread before impl_ is destroyed, as its handlers use impl_.
ServicesSocket::~ServicesSocket() {
  Stop();
}

bool ServicesSocket::Start() {
  return impl_->Start();
}

void ServicesSocket::Stop() {
  impl_->Stop();
}

int ServicesSocket::port() const {
  return impl_->port;
}

bool ServicesSocket::Push(int memberId, std::string_view service, const std::string& dataJson) {
  // Parses on the caller's thread, so bad JSON is turned down without involving the I/O thread.
  // The references the lambda below captures hold because OnIo waits for it.
  ordered_json data = ordered_json::parse(dataJson, nullptr, false);
  if (data.is_discarded()) {
    impl_->Say("refused a " + std::string(service) + " message for " + Impl::Member(memberId) +
               ": its data is not JSON");
    return false;
  }
  return impl_->OnIo(false, [&] { return impl_->Push(memberId, service, data); });
}

void ServicesSocket::PingNow() {
  impl_->OnIo(false, [&] {
    impl_->PingAll();
    return true;
  });
}

void ServicesSocket::CloseExpired() {
  impl_->OnIo(false, [&] {
    impl_->CloseExpired();
    return true;
  });
}

// The map's order gives the ascending ids; a member whose upgrade is still under way is listed
// too.
std::vector<int> ServicesSocket::Connected() const {
  return impl_->OnIo(std::vector<int>(), [&] {
    std::vector<int> ids;
    for (const auto& entry : impl_->byMember) ids.push_back(entry.first);
    return ids;
  });
}

}  // namespace devserver

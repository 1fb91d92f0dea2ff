// The services websocket on 127.0.0.1: "/kolvisa/ws?token=..." opens for a valid services token
// (401 before the upgrade otherwise), one connection per member (a new one replaces the old),
// a control ping every so often whose pong is checked, and a close when the token expires. The
// chat, friends and ranking services reach their members through Push. On Beast, with one I/O
// thread of its own.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace devserver {

class Log;
class ServiceTokens;
struct Options;

class ServicesSocket {
 public:
  ServicesSocket(const Options& options, const ServiceTokens& tokens, Log& log);
  ~ServicesSocket();
  ServicesSocket(const ServicesSocket&) = delete;
  ServicesSocket& operator=(const ServicesSocket&) = delete;

  // Binds the socket port of the options (0: a free one); false when it cannot be bound.
  bool Start();
  // Closes every websocket (close code 1001, a second's grace for the answer) and ends the I/O
  // thread, after whatever was asked of it before; safe to call twice. Not from the I/O thread.
  void Stop();
  int port() const;

  // Sends one message of a service ("chat", "friends", "ranking") to the member's websocket, in
  // the envelope every message has ("guid", "service", "timestamp", "data"); `dataJson` is the
  // JSON text of "data". False, with a log line, when the member has no websocket open. Safe from
  // any thread.
  bool Push(int memberId, std::string_view service, const std::string& dataJson);

  // The periodic work at once rather than at its time, for tests; both return once it is done.
  // Pings every open websocket, first logging each one that did not answer the previous ping.
  void PingNow();
  // Closes every websocket whose token has expired by the services' clock.
  void CloseExpired();

  // Members with a websocket open, in ascending order.
  std::vector<int> Connected() const;

  // Websockets open (or opening) at once; one more is refused with 503, unless it replaces a
  // member's own.
  static constexpr int kMaxConnections = 256;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace devserver

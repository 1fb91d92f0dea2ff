// The REST side of the development server: the game service's requests on the client's main road,
// answered in the shapes the client reads, on 127.0.0.1 under "/v0.1/". Every request is checked
// for the fixed headers and, for GET, POST and PUT, for its "X-signature".
#pragma once

#include <memory>

namespace devserver {

class Log;
class Members;
class Presence;
struct Options;

class RestServer {
 public:
  RestServer(const Options& options, Members& members, Presence& presence, Log& log);
  ~RestServer();
  RestServer(const RestServer&) = delete;
  RestServer& operator=(const RestServer&) = delete;

  // Binds the port of the options (0: a free one) and serves on a thread of its own; false when
  // the port cannot be bound.
  bool Start();
  void Stop();
  int port() const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace devserver

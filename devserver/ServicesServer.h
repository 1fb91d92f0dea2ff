// The services' HTTP side on 127.0.0.1: the auth login that hands out the services token, and the
// friends-status service that asks for it in "Authorization". Requests and refusals are logged
// by what they were and why, never with a body, a digest, a password or a token.
#pragma once

#include <memory>

namespace devserver {

class Log;
class Presence;
class ServiceTokens;
struct Options;

class ServicesServer {
 public:
  ServicesServer(const Options& options, ServiceTokens& tokens, const Presence& presence, Log& log);
  ~ServicesServer();
  ServicesServer(const ServicesServer&) = delete;
  ServicesServer& operator=(const ServicesServer&) = delete;

  // Binds the services port of the options (0: a free one); false when it cannot be bound.
  bool Start();
  void Stop();
  int port() const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace devserver

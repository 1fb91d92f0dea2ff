// The development back end: the REST server, the game server and the services (the auth login,
// the friends-status service and the services websocket) over one member store, started and
// stopped together. The executable kolvisa-devserver runs one; tests start one in-process.
#pragma once

#include <memory>
#include <string>

#include "devserver/Log.h"
#include "devserver/Members.h"
#include "devserver/Options.h"
#include "devserver/Presence.h"

namespace devserver {

class GameServer;
class RestServer;
class ServicesServer;
class ServicesSocket;
class ServiceTokens;

class DevServer {
 public:
  explicit DevServer(Options options);
  ~DevServer();
  DevServer(const DevServer&) = delete;
  DevServer& operator=(const DevServer&) = delete;

  // False, with `error` filled, for options that cannot run or a port that cannot be bound.
  bool Start(std::string* error);
  void Stop();

  int restPort() const;
  int gamePort() const;
  int servicesPort() const;
  int socketPort() const;
  // The base address a client's "ServiceUrl" setting takes.
  std::string ServiceUrl() const;
  // The origin of the auth and friends-status services ("ServicesAuthUrl", "FriendsServiceUrl").
  std::string ServicesUrl() const;
  // The origin of the services websocket ("WebSocketUrl").
  std::string WebSocketUrl() const;

  const Options& options() const { return options_; }
  Log& log() { return log_; }
  Members& members() { return members_; }
  ServiceTokens& tokens() { return *tokens_; }
  // Where the chat, friends and ranking services push their members' messages; only while started.
  ServicesSocket& socket() { return *socket_; }

 private:
  Options options_;
  Log log_;
  Members members_;
  Presence presence_;
  std::unique_ptr<ServiceTokens> tokens_;
  std::unique_ptr<RestServer> rest_;
  std::unique_ptr<GameServer> game_;
  std::unique_ptr<ServicesServer> services_;
  std::unique_ptr<ServicesSocket> socket_;
};

}  // namespace devserver

// The development back end: the REST server and the game server over one member store, started
// and stopped together. The executable kolvisa-devserver runs one; tests start one in-process.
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
  // The base address a client's "ServiceUrl" setting takes.
  std::string ServiceUrl() const;

  const Options& options() const { return options_; }
  Log& log() { return log_; }
  Members& members() { return members_; }

 private:
  Options options_;
  Log log_;
  Members members_;
  Presence presence_;
  std::unique_ptr<RestServer> rest_;
  std::unique_ptr<GameServer> game_;
};

}  // namespace devserver

// The game socket side of the development server: the lobby's welcome and heartbeat echo, joins,
// tables with computer players that deal, bid, name the trump and play whole games, and rejoining
// a running game after a drop. Listens on 127.0.0.1 and runs on a thread of its own.
#pragma once

#include <memory>

namespace devserver {

class Log;
class Members;
class Presence;
struct Options;

class GameServer {
 public:
  GameServer(const Options& options, Members& members, Presence& presence, Log& log);
  ~GameServer();
  GameServer(const GameServer&) = delete;
  GameServer& operator=(const GameServer&) = delete;

  bool Start();
  void Stop();
  int port() const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace devserver

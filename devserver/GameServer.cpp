#include "devserver/GameServer.h"

namespace devserver {

struct GameServer::Impl {};

GameServer::GameServer(const Options&, Members&, Presence&, Log&) : impl_(std::make_unique<Impl>()) {}
GameServer::~GameServer() = default;
bool GameServer::Start() {
  return true;
}
void GameServer::Stop() {}
int GameServer::port() const {
  return 0;
}

}  // namespace devserver

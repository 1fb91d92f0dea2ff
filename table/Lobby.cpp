#include "table/Lobby.h"

#include <string>

#include "net/socket/ClientManager.h"
#include "platform/engine/Console.h"
#include "platform/engine/Registry.h"
#include "platform/engine/StaticReset.h"

REGISTER_COMPONENT(Lobby);

namespace {

const bool kResetsForEachTest = platform::StaticReset::Register("Lobby", [] {
  Lobby::OnLobbyChange.Clear();
  Lobby::currentLobby = static_cast<int>(COMMConstants::LobbyMessages::NONE);
});

}  // namespace

void Lobby::LobbyParser(const SocketFrame& Response) {
  const int code = FrameInt(Response, 1);
  if (code == static_cast<int>(COMMConstants::LobbyMessages::WELCOME_TO_LOBBY)) {
    if (ClientManager* client = ClientManager::instance.load()) client->_handShakeDone = true;
    currentLobby = code;
    OnLobbyChange.Raise();
    return;
  }
  platform::Console::Log("Lobby: lobby code " + std::to_string(code) + " is not handled here");
}

#include "table/Lobby.h"

#include <chrono>
#include <string>

#include "core/Extensions.h"
#include "core/GameManager.h"
#include "core/UserPrefs.h"
#include "net/socket/ClientManager.h"
#include "platform/engine/Clock.h"
#include "platform/engine/Console.h"
#include "platform/engine/Registry.h"
#include "platform/text/Localization.h"
#include "ui/dialogs/GenericDialogueBox.h"

REGISTER_COMPONENT(Lobby);

namespace {

using Code = COMMConstants::LobbyMessages;

void Announce(Code code) {
  Lobby::currentLobby = static_cast<int>(code);
  Lobby::OnLobbyChange.Raise();
}

}  // namespace

void Lobby::LobbyParser(const SocketFrame& Response) {
  const int code = FrameInt(Response, 1);
  switch (static_cast<Code>(code)) {
    case Code::WELCOME_TO_LOBBY:
      // Set before the announcement, so a subscriber asking the socket finds it usable.
      if (ClientManager* client = ClientManager::instance.load()) client->_handShakeDone = true;
      platform::Console::Log("Lobby: welcomed");
      Announce(Code::WELCOME_TO_LOBBY);
      return;
    case Code::RECONNECT_NOTIFICATION: {
      if (Response.size() < 6) return;
      ReconnectRequestBO request;
      request.GameID = FrameInt(Response, 3);
      request.SeatNo = FrameInt(Response, 4);
      request.SecondsSinceDisconnect = FrameInt(Response, 5);
      UserPrefs::ReconnectRequest = request;
      platform::Console::Log("+++--- RECONECTION STUFF");
      Announce(Code::RECONNECT_NOTIFICATION);
      return;
    }
    case Code::RECONNECT_GAME_FINISHED:
      if (GenericDialogueBox* box = GenericDialogueBox::CreateDialogue(true, -1)) {
        box->DialogueShow(platform::Localization::Get("ERROR"),
                          platform::Localization::Get("RECONNECT_GAME_FINISHED"),
                          {GenericDialogueBox::ButtonType::OK});
      }
      Announce(Code::RECONNECT_GAME_FINISHED);
      // There is no voice chat to end yet.
      if (GameManager::CurrentGameState() == GameManager::GameState::GAMEPLAYSCCREEN) {
        UserPrefs::ResetValues();
        if (GameManager* manager = GameManager::Instance())
          manager->ChangeState(GameManager::GameState::GAMESELECTIONSCREEN);
      }
      return;
    case Code::Heartbeat:
      UserPrefs::lastHeartbeat =
          HeartbeatBO(static_cast<long>(FrameLong(Response, 3)), DateTimeExt::UtcNow());
      Announce(Code::Heartbeat);
      return;
    default:
      platform::Console::Log("Lobby: lobby code " + std::to_string(code) + " is not handled here");
  }
}

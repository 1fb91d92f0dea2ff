// The lobby-frame decoder: the frames whose first field is "-10". It stores what a frame carries
// and announces the lobby code through OnLobbyChange, on the main thread.
//
// This decoder reads the welcome (900), the rejoin offer (902), the finished-game notice (904) and
// the heartbeat echo (-911); the other lobby codes, among them games, invitations and lobby
// errors, are logged and not acted on.
#pragma once

#include "net/socket/COMMConstants.h"
#include "net/socket/FrameDecoders.h"
#include "platform/engine/Component.h"
#include "platform/engine/Event.h"
#include "platform/engine/StaticReset.h"

class Lobby : public platform::Component, public LobbyFrameDecoder {
 public:
  // Raised after each decoded lobby frame; handlers read currentLobby.
  static inline platform::Event<> OnLobbyChange;
  FRESH_PER_TEST(OnLobbyChange);
  // The code announced last (a COMMConstants::LobbyMessages value).
  static inline int currentLobby = static_cast<int>(COMMConstants::LobbyMessages::NONE);
  FRESH_PER_TEST(currentLobby);

  void LobbyParser(const SocketFrame& Response) override;
  platform::Event<>& LobbyChanged() override { return OnLobbyChange; }
  int LastLobbyCode() const override { return currentLobby; }
};

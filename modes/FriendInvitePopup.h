// The friend invitation of the friendly room: the lobby frame that invites one member to the open
// room. The list of friends to invite from is not here yet.
#pragma once

#include <string>

#include "platform/engine/Component.h"

class FriendInvitePopup : public platform::Component {
 public:
  // The invitation to the current room (CurrentGame.GameId, GameSettings' fee, theme and room
  // setting) for `friendId`, as sent: its JSON's separating commas are written "2Xx@xX2" so the
  // frame keeps its fields.
  static std::string InvitationFrame(int friendId);
  // Sends InvitationFrame on the game socket; a closed socket drops it with a console line.
  static void SendInvitation(int friendId);
};

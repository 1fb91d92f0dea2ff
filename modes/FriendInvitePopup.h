// The friendly room's invite popup: the member's stored friends, one row each, creating a game
// first and offline last; a row's button invites that friend to the open room (the lobby frame
// when the friend is not offline, a push request always) once. The share button sends the room as
// a referral link. Opened by the room's host under the dialogs' UI root.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/engine/Component.h"
#include "platform/engine/Layout.h"
#include "platform/engine/Object.h"
#include "platform/engine/Resources.h"

namespace platform {
class Button;
class ScrollView;
class SceneObject;
class Widget;
}  // namespace platform

struct FriendDataContract;

class FriendInvitePopup : public platform::Component {
 public:
  static constexpr std::string_view kLayout = "MenusPrefab/FriendInvitePopup";
  // Rows stand this far apart, and closer, smaller, on a 4:3 screen.
  static constexpr float kRowStep = 94;
  static constexpr float kRowStepFourThree = 64;
  static constexpr float kRowX = -14;

  // Set in the layout.
  platform::Ref<platform::Button> NativeInvite;
  platform::Ref<platform::Button> CloseBtn;
  platform::Ref<platform::Widget> PopupBG;
  // The row template: child 0 the status sprite, child 1 the avatar's place, child 2 the level
  // label, child 3 the name label, child 4 the invite button whose child 0 is its label.
  platform::ResourceRef<platform::Layout> FriendPrefab{"MenusPrefab/FriendInviteRow"};
  platform::Ref<platform::SceneObject> FriendsPanel;
  platform::Ref<platform::ScrollView> ScrollView;
  platform::ResourceRef<platform::Layout> playerProfilePrefab{"MenusPrefab/PlayerProfile"};

  // Adds the popup under the first UI root tagged "DialogueUI"; null (with a console line) when
  // there is none or the layout lacks the popup.
  static FriendInvitePopup* Open();

  // The invitation to the current room (CurrentGame.GameId, GameSettings' fee, theme and room
  // setting) for `friendId`, as sent: its JSON's separating commas are written "2Xx@xX2" so the
  // frame keeps its fields.
  static std::string InvitationFrame(int friendId);
  // Sends InvitationFrame on the game socket; a closed socket drops it with a console line.
  static void SendInvitation(int friendId);

  // The stored friends in the order of the rows, before those already in the room are left out:
  // by screen name, then stably by their status's place (creating, playing, online, offline).
  static std::vector<const FriendDataContract*> OrderedFriends();

  // Invites the friend of that row: the frame unless offline, the push request, the row's button
  // "SENT" and disabled, the banner. Nothing for a row already used or not of this popup.
  void Invite(platform::SceneObject& row, int friendId);
  // Shares the room as a referral link.
  void Share();
  void Close();

  // The rows made, in order.
  const std::vector<platform::Ref<platform::SceneObject>>& Rows() const { return rows_; }

 protected:
  void Awake() override;
  void Start() override;

 private:
  void FillList();
  platform::SceneObject* MakeRow(const FriendDataContract& friendData, int index);

  std::vector<platform::Ref<platform::SceneObject>> rows_;
};

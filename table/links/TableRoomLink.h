// What the card table asks of the table room built above it: the seat avatars (PlayerProfileUI on
// the table's players object), the table chat (ChatController on the chat panel) and the first-game
// tutorial (TutorialManager).
#pragma once

#include <string_view>

#include "platform/engine/Math.h"

namespace platform {
class SceneObject;
}

class PlayerProfile;

class TableRoomLink {
 public:
  static constexpr std::string_view kName = "TableRoomLink";
  virtual ~TableRoomLink() = default;

  // PlayerProfileUI on `players`: refreshes the four avatars from the live table; the avatar of a
  // local seat (0 to 3), null without one; every avatar's voice-volume slider from its stored value.
  virtual void PlayersStateAction(platform::SceneObject& players, bool forceUpdate) = 0;
  virtual PlayerProfile* ProfileAt(platform::SceneObject& players, int localSeat) = 0;
  virtual void CheckVolumeStatus(platform::SceneObject& players) = 0;

  // ChatController on or under `chat`: SetActiveChatPanel, ResetCooldown, EnableCooldown,
  // DisableChatAndEmoji and DisableTaunt. Each does nothing without a controller there.
  virtual void SetActiveChatPanel(platform::SceneObject& chat, bool activeValue,
                                  bool needChangeRootChatPanel) = 0;
  virtual void ResetChatCooldown(platform::SceneObject& chat) = 0;
  virtual void EnableChatCooldown(platform::SceneObject& chat) = 0;
  virtual void DisableChatAndEmoji(platform::SceneObject& chat) = 0;
  virtual void DisableTaunt(platform::SceneObject& chat) = 0;

  // TutorialManager::Hide (started on the tutorial manager; it finishes at once when nothing is
  // shown), MoveNextStep and ChangePosition (the next step's hand pointer, start and end).
  virtual void TutorialHide() = 0;
  virtual void TutorialMoveNextStep() = 0;
  virtual void TutorialChangePosition(const platform::Vector3& initial, const platform::Vector3& final) = 0;
};

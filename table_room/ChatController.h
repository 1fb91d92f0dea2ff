// The table's chat and taunt panel, on the table's chat panel object, as far as the table
// controller drives it: the panel shown or hidden and the room's chat rules kept as flags.
//
// This form has no panel contents: no tabs, canned messages, emoticons, taunt rows, cooldown
// sprites or chat frames; the flags are what those will read.
#pragma once

#include "platform/engine/Component.h"

class ChatController : public platform::Component {
 public:
  bool chatDisabled = false;
  bool tauntDisabled = false;
  // The tab buttons' cooldown: switched on by the room, ended when a game starts again.
  bool EnabledCooldown = false;
  bool coolingDown = false;
  // The state the sub-menus' tab toggles were last set to.
  bool tabsActive = false;

  // Sets the tab toggles to `activeValue`; with `needChangeRootChatPanel` also shows or hides the
  // panel itself.
  void SetActiveChatPanel(bool activeValue, bool needChangeRootChatPanel);
  void ResetCooldown() { coolingDown = false; }
  void EnableCooldown() { EnabledCooldown = true; }
  void DisableChatAndEmoji() { chatDisabled = true; }
  void DisableTaunt() { tauntDisabled = true; }
};

// The cooldown of one tab button of the table chat: in rooms that ask for it, a send locks the
// button for Constants::CHAT_COOLDOWN_TIME with a fill that runs down from full to empty.
#pragma once

#include "platform/engine/Component.h"
#include "platform/engine/Object.h"
#include "platform/engine/Routine.h"

namespace platform {
class Sprite;
class Toggle;
}  // namespace platform

class ChatBtnCoolDown : public platform::Component {
 public:
  // Disabled while cooling down, which makes the tab inert.
  platform::Ref<platform::Toggle> btn;
  // Shown over the button while cooling down; its fill is the time left.
  platform::Ref<platform::Sprite> fillSprite;
  bool EnabledCooldown = false;

  // Nothing unless EnabledCooldown.
  void StartCooldown();
  // The button usable again; a running countdown goes on and resets it again when it ends.
  void ResetCooldown();
  void EnableCooldown() { EnabledCooldown = true; }

 private:
  platform::Routine Countdown();
};

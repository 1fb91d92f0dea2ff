// The empty-seat dialog: close, put the computer player on the seat, or open the add-friend
// dialog. Whoever opens it sets the seat it is about.
#pragma once

#include <string>

#include "platform/engine/Component.h"
#include "platform/engine/Object.h"

namespace platform {
class Button;
class Label;
}  // namespace platform

class DialogueBox : public platform::Component {
 public:
  platform::Ref<platform::Button> CloseButton;
  platform::Ref<platform::Button> AddKivraButton;
  platform::Ref<platform::Button> AddFriendButton;
  platform::Ref<platform::Label> ArabicText;
  // The seat as the server numbers it, sent as it stands.
  std::string AddKivraOnSeat;

  void Close();
  void AddKivra();
  void AddFriend();

 protected:
  void Start() override;
};

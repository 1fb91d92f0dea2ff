// The add-friend-by-nickname dialog. Added under a parent it runs by itself: the player types a
// nickname and sends the request; the close button gives the parent its touches back and
// destroys the dialog.
#pragma once

#include <string>
#include <string_view>

#include "platform/engine/Component.h"
#include "platform/engine/Object.h"

namespace platform {
class Button;
class InputField;
}  // namespace platform

class FriendRequest : public platform::Component {
 public:
  platform::Ref<platform::Button> CloseBtn;
  platform::Ref<platform::Button> SendBtn;
  platform::Ref<platform::InputField> NameInput;

  // False for a guest account's name ("guest" and digits), which cannot be befriended; the player
  // is told so on the banner.
  static bool CheckGuestName(const std::string& name);
  // A nickname as the by-name request carries it in its path: the UTF-8 bytes in URL-safe Base64
  // ("-" and "_") without padding, so nothing in it reads as path or query syntax.
  static std::string EncodeName(std::string_view name);

  void Close();
  // Sends the request for the typed nickname; the answer's banner comes from the reply parser.
  void Send();

 protected:
  void Start() override;
};

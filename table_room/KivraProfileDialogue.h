// The small dialog of a seat held by the computer player: its round picture, a close button and a
// second button that lets the host of the table take the computer player off its seat (for anyone
// else it only closes). Whoever opens it sets the seat it is about.
#pragma once

#include <string>
#include <string_view>

#include "platform/engine/Component.h"
#include "platform/engine/Object.h"

namespace platform {
class Button;
class SceneObject;
}  // namespace platform

class KivraProfileDialogue : public platform::Component {
 public:
  // Fixed English texts of the second button.
  static constexpr std::string_view kRemoveLabel = "Remove Kivra";
  static constexpr std::string_view kCloseLabel = "Close";
  static constexpr std::string_view kPicture = "Images/KivraAvatar@2x";

  // The seat as the server numbers it, sent as it stands.
  std::string SeatNo;
  platform::Ref<platform::Button> CloseBtn;
  // Its child "RemoveBtnLbl" carries its label.
  platform::Ref<platform::Button> RemoveKivra;
  // Shows the picture on its texture.
  platform::Ref<platform::SceneObject> ProfilePic;

  void CloseBtnClicked();
  void RemoveKivraClicked();

 protected:
  void Start() override;

 private:
  void Close();
};

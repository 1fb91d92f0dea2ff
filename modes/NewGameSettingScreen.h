// The second screen of the older way to create a table: its one button asks the lobby for a new
// game of 21 points and covers the screen with the loading overlay until the state changes. It
// does not wait for the lobby's answer; the lobby decoder takes that.
#pragma once

#include "platform/engine/Component.h"
#include "platform/engine/Object.h"

namespace platform {
class Button;
}  // namespace platform

class NewGameSettingScreen : public platform::Component {
 public:
  // Set in the layout.
  platform::Ref<platform::Button> CreateGameBtn;

  // Each press sends its own request and adds its own overlay.
  void CreateGameBtnClicked();

 protected:
  void Start() override;
};

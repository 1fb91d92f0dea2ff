// The splash screen: it fetches the room catalogue and at once makes the start decision; its
// developer switch flips the client between the live and the developer hosts and signs out.
#pragma once

#include "platform/engine/Component.h"
#include "platform/engine/Object.h"

namespace platform {
class Button;
class Label;
}  // namespace platform

class SplashScreen : public platform::Component {
 public:
  // Set in the layout.
  platform::Ref<platform::Button> isDev;
  platform::Ref<platform::Button> LetsPlayBtn;
  platform::Ref<platform::Label> titleLbl;
  platform::Ref<platform::Label> captionLbl;

  void LetsPlayBtnClicked();
  void isDevClicked();

 protected:
  void Start() override;

 private:
  // The developer switch's own label.
  platform::Label* DevLabel() const;
};

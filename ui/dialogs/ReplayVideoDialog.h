// The tutorial's offer after its clip: watch it again or start playing. The tutorial binds the
// buttons and slides the panel in; the dialog only holds the references.
#pragma once

#include "platform/engine/Component.h"
#include "platform/engine/Object.h"

namespace platform {
class Button;
}

class ReplayVideoDialog : public platform::Component {
 public:
  platform::Ref<platform::SceneObject> Popup;
  platform::Ref<platform::Button> GameStartButton;
  platform::Ref<platform::Button> ReplayButton;
};

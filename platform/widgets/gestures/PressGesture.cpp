#include "platform/widgets/gestures/PressGesture.h"

#include "platform/engine/Registry.h"

namespace platform {

void PressGesture::TouchesBegan(const std::vector<GestureTouch*>& touches) {
  // Only the first finger presses; more fingers on a pressed object change nothing.
  if (state() == GestureState::Possible && touchCount() == static_cast<int>(touches.size()))
    SetState(GestureState::Recognized);
}

REGISTER_COMPONENT(PressGesture);

}  // namespace platform

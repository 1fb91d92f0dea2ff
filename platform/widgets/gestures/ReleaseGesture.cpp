/*
 * Recognises the gesture when an ended touch leaves none held and the state is still Possible.
 */
#include "platform/widgets/gestures/ReleaseGesture.h"

#include "platform/engine/Registry.h"

namespace platform {

void ReleaseGesture::TouchesEnded(const std::vector<GestureTouch*>&) {
  if (touchCount() == 0 && state() == GestureState::Possible) SetState(GestureState::Recognized);
}

REGISTER_COMPONENT(ReleaseGesture);

}  // namespace platform

// Recognised when the last finger that pressed the object is lifted (a cancelled finger fails it).
#pragma once

#include "platform/widgets/gestures/Gesture.h"

namespace platform {

class ReleaseGesture : public Gesture {
 protected:
  void TouchesEnded(const std::vector<GestureTouch*>& touches) override;
};

}  // namespace platform

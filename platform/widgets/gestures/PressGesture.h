// Recognised the moment the first finger goes down on the object.
#pragma once

#include "platform/widgets/gestures/Gesture.h"

namespace platform {

class PressGesture : public Gesture {
 protected:
  void TouchesBegan(const std::vector<GestureTouch*>& touches) override;
};

}  // namespace platform

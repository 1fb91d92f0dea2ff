// While enabled, its object takes no touches: gestures on it and behind it get none of them.
#pragma once

#include "platform/engine/Component.h"

namespace platform {

class TouchBlocker : public Component {
 public:
  // Off: a touch on this object goes on to the collider behind it instead of being dropped.
  bool discardTouch = true;
};

}  // namespace platform

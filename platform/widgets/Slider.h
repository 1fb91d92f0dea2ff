// A progress bar the player drags: a drag along the fill direction over the foreground's full
// length moves the value from 0 to 1.
#pragma once

#include "platform/widgets/PointerEvents.h"
#include "platform/widgets/ProgressBar.h"

namespace platform {

class Slider : public ProgressBar, public PointerHandler {
 public:
  void OnPointerPress(bool pressed) override;
  void OnPointerDrag(Vector2 delta) override;

 private:
  float dragValue_ = 0;  // unsnapped, so small drags add up to a step
};

}  // namespace platform

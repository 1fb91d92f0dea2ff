// What a component does when the UI input system sends it a touch. The input system finds the
// object under the touch (its collider, the topmost by panel and widget depth) and calls these on
// that object's components; when none of them handles pointers, on the nearest ancestor's.
#pragma once

#include "platform/engine/Math.h"

namespace platform {

class PointerHandler {
 public:
  virtual ~PointerHandler() = default;
  virtual void OnPointerPress(bool /*pressed*/) {}
  // A press and release on the same object without a drag beyond the click threshold.
  virtual void OnPointerClick() {}
  // Screen-pixel movement since the last drag step, while pressed.
  virtual void OnPointerDrag(Vector2 /*delta*/) {}
  virtual void OnPointerDragEnd() {}
  virtual void OnPointerHover(bool /*over*/) {}
  // The object got or lost the keyboard focus (input fields).
  virtual void OnPointerSelect(bool /*selected*/) {}
};

}  // namespace platform

// Feeds the frame's touches (Input) to gestures, before Update.
//
// A new touch is hit-tested through the cameras, highest depth first: the nearest collider a
// camera sees (2D and 3D; colliders at the same distance by UI order) is the target, and the
// touch goes to the gestures of the target and its ancestors. A target with an enabled
// TouchBlocker takes no touch: by default the touch is dropped, or, when the blocker lets touches
// through, the next collider behind is tried. A scene without cameras is hit-tested in UI space.
#pragma once

#include <optional>
#include <vector>

#include "platform/widgets/gestures/Gesture.h"

namespace platform {

class GestureSystem {
 public:
  struct TouchHit {
    SceneObject* target = nullptr;
    Camera* layer = nullptr;
    RaycastHit hit;
  };

  // What a touch at the screen point would go to; nothing when it hits nothing or is blocked.
  static std::optional<TouchHit> HitTest(Vector2 screen);

  static std::vector<GestureTouch*> activeTouches();
  // Cancels the touch for every gesture that holds it; with `redispatch` its finger begins again
  // at the next frame as a new touch.
  static void CancelTouch(GestureTouch& touch, bool redispatch);
  static void CancelAllTouches(bool redispatch);

  static bool enabled();
  static void SetEnabled(bool on);

  // Engine side.
  static void Step();
  static void Reset();

 private:
  enum class Delivery { Began, Moved, Ended, Cancelled };
  static void Deliver(Gesture& gesture, Delivery kind, const std::vector<GestureTouch*>& touches);
  static void DeliverToHolders(Delivery kind, const std::vector<GestureTouch*>& touches);
  static void BeginTouch(int finger, Vector2 position);
};

}  // namespace platform

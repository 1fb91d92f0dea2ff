// The UI event system: turns the primary touch into PointerHandler calls on widgets.
//
// Each frame, before Update, the primary touch is hit-tested against the enabled 2D colliders of
// active objects that a camera sees (cameras of higher depth first; the topmost collider wins:
// higher panel depth, then higher widget depth, then the later-created object). A scene without
// cameras is seen in UI space with every layer. The calls go to the pointer handlers of the hit
// object, or of its nearest ancestor that has any; a hit object without any still takes the
// touch (that is how a covering panel stops taps).
//
// A press goes to the handler object with hover on; moves past `dragThreshold` pixels turn the
// press into a drag (the first drag step carries the whole movement so far); the release ends
// the press and either ends the drag or, when it lands on the same handler object, clicks. A
// cancelled touch ends the press without a click. Pressing selects the handler object.
#pragma once

#include <optional>
#include <vector>

#include "platform/engine/Math.h"
#include "platform/engine/Object.h"

namespace platform {

class Camera;
class Collider;
class PointerHandler;
class SceneObject;

class UIInput {
 public:
  struct Hit {
    SceneObject* object = nullptr;
    Collider* collider = nullptr;
    Camera* camera = nullptr;  // null in a scene without cameras
    Vector3 point;             // world point of the hit
  };

  static float dragThreshold();
  static void SetDragThreshold(float pixels);
  // Off: touches reach no widget.
  static bool enabled();
  static void SetEnabled(bool on);

  // The topmost collider under a screen point.
  static std::optional<Hit> Raycast(Vector2 screen);
  static SceneObject* HitTest(Vector2 screen);
  // Whether `a` is drawn over `b` (panel depth, widget depth, then creation order).
  static bool IsAbove(const SceneObject& a, const SceneObject& b);
  // The object whose pointer handlers take touches on `hit`: itself or its nearest ancestor with
  // an enabled handler; null when none has one.
  static SceneObject* HandlerObject(SceneObject& hit);
  static std::vector<PointerHandler*> HandlersOf(SceneObject& object);

  // The screen point over the centre of the object's widget rectangle, else of its collider;
  // nothing for an object with neither or one that no camera sees.
  static std::optional<Vector2> ScreenPointOf(const SceneObject& object);

  // The handler object being pressed, the one last pressed and selected, the one hovered.
  static SceneObject* pressed();
  static SceneObject* selected();
  static SceneObject* hovered();
  // Moves the selection (select calls to both); null clears it.
  static void SetSelected(SceneObject* object);

  // Engine side: reads this frame's touches and sends the calls.
  static void Step();
  static void Reset();
};

}  // namespace platform

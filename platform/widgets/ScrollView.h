// Drags the content of a clipping panel: the panel moves one way and its clip offset the other,
// so the content slides under a window that stays put on screen.
//
// Drags come through PointerHandler, on the scroll view's own object or forwarded by a
// DragScrollView on the content. On release the content keeps its momentum, which dies away;
// content dragged out of the panel springs back inside it (content smaller than the window
// rests against its top and left edges). Motion runs on unscaled time, so it
// is not slowed or sped up by the game's time scale.
#pragma once

#include <functional>

#include "platform/engine/Component.h"
#include "platform/engine/Event.h"
#include "platform/widgets/PointerEvents.h"
#include "platform/widgets/Widget.h"

namespace platform {

class Panel;

class ScrollView : public Component, public PointerHandler {
 public:
  enum class Movement { Horizontal, Vertical, Unrestricted };
  enum class DragEffect { None, Momentum, MomentumAndSpring };

  Movement movement = Movement::Vertical;
  DragEffect dragEffect = DragEffect::MomentumAndSpring;
  // Keeps the content over the clip region (with a spring, or at once without one).
  bool restrictWithinPanel = true;
  // Ignores drags along an axis where the content fits inside the panel.
  bool disableDragIfFits = false;
  // Scales the speed the content has when released.
  float momentumAmount = 1;
  // How fast momentum dies away, per second.
  float dampenStrength = 9;
  // How fast the content springs back, and moves to a centred child, per second.
  float springStrength = 13;
  float centerStrength = 8;
  // After a drag and its momentum, centre the child nearest to the panel's centre.
  bool centerOnChild = false;
  // The object whose children are centred; without one, the first child with a Grid or Table,
  // else the scroll view's own object.
  Ref<SceneObject> content;

  void OnPointerPress(bool pressed) override;
  void OnPointerDrag(Vector2 delta) override;
  void OnPointerDragEnd() override;

  // Moves the content by `delta` panel-local units.
  void MoveRelative(Vector3 delta);
  // Jumps back to the start: the content's top-left corner at the clip region's top-left.
  void ResetPosition();
  // Ends any glide, spring or momentum where the content is now.
  void StopMotion();
  // 0..1 of the scrollable range on each axis: x 0 is the content's left edge at the panel's
  // left, y 0 its top edge at the panel's top.
  void SetDragAmount(float x, float y);
  // Brings out-of-bounds content back inside (springing, or at once with `instant`). True when
  // it was out.
  bool RestrictWithinBounds(bool instant);
  // How far the clip region has to shift (panel-local) to lie over the content.
  Vector2 ConstrainOffset() const;
  // The content's widgets, in the panel's local space (empty at 0 without any).
  Rect bounds() const;

  // Glides until `child` is at the clip region's centre; `onFinished` runs once it is (not when
  // a press interrupts the glide).
  void CenterOn(SceneObject& child, std::function<void()> onFinished = {});
  // Centres the child nearest to the clip region's centre; null without children.
  SceneObject* CenterOnNearest(std::function<void()> onFinished = {});
  SceneObject* centeredObject() const { return centered_.get(); }

  bool isPressed() const { return pressed_; }
  bool isDragging() const { return pressed_ && dragged_; }
  // Gliding, springing or centring.
  bool isMoving() const { return motion_ != Motion::None; }
  Vector2 currentMomentum() const { return momentum_; }
  Panel* panel() const;

  Event<> onDragStarted;
  Event<> onDragFinished;
  Event<> onStoppedMoving;
  // The centred child, once the glide to it ends.
  Event<SceneObject*> onCenter;

 protected:
  void Awake() override;
  void Update() override;

 private:
  enum class Motion { None, Momentum, Spring, Center };
  void Release();
  void GlideTo(Vector2 clipOffset, float strength, Motion kind);
  void FinishMotion();
  bool canMoveX() const { return movement != Movement::Vertical; }
  bool canMoveY() const { return movement != Movement::Horizontal; }
  Vector2 Filter(Vector2 v) const { return {canMoveX() ? v.x : 0, canMoveY() ? v.y : 0}; }
  SceneObject& ContentRoot() const;

  bool pressed_ = false;
  bool dragged_ = false;
  bool warned_ = false;
  Vector2 frameDrag_;
  Vector2 velocity_;
  Vector2 momentum_;
  Motion motion_ = Motion::None;
  Vector2 target_;
  float strength_ = 0;
  std::function<void()> onFinished_;
  Ref<SceneObject> centering_;
  Ref<SceneObject> centered_;
};

// Put on the content's objects (under buttons' colliders, for instance) so their drags move the
// scroll view: the one given, else the nearest above.
class DragScrollView : public Component, public PointerHandler {
 public:
  Ref<ScrollView> scrollView;

  void OnPointerPress(bool pressed) override;
  void OnPointerDrag(Vector2 delta) override;
  void OnPointerDragEnd() override;

 private:
  ScrollView* Target() const;
};

}  // namespace platform

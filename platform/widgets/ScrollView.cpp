/*
 * Scrolls by moving its own transform one way and the panel's clip offset the other; MoveRelative
 * does both, and drags, momentum, glides and resets all go through it. Pointer calls gather the
 * drag, Update turns it into a speed, and Release decides whether to spring back, coast or centre
 * on a child. One motion runs at a time, held in motion_ and advanced by Update until FinishMotion
 * reports its end. Without a Panel on the object, nothing moves.
 */
#include "platform/widgets/ScrollView.h"

#include <algorithm>
#include <cmath>

#include "platform/engine/Console.h"
#include "platform/engine/Registry.h"
#include "platform/engine/Time.h"
#include "platform/widgets/Grid.h"
#include "platform/widgets/Panel.h"
#include "platform/widgets/Table.h"
#include "platform/widgets/WidgetFields.h"

namespace platform {

KOLVISA_NAMED_ENUM_FIELD(ScrollView::Movement, "Horizontal", "Vertical", "Unrestricted");
KOLVISA_NAMED_ENUM_FIELD(ScrollView::DragEffect, "None", "Momentum", "MomentumAndSpring");

namespace {
constexpr float kStopSpeed = 1;    // units per second: momentum below this has died away
constexpr float kArrived = 0.5f;   // units: a glide this close snaps onto its target
constexpr float kOutOfBounds = 1;  // units: less is rounding, not out of bounds
// Seconds. A longer frame counts as this much, so a stall does not throw the content far in one
// step.
constexpr double kMaxStep = 1.0 / 3.0;

float Length(Vector2 v) {
  return std::sqrt(v.x * v.x + v.y * v.y);
}
}  // namespace

Panel* ScrollView::panel() const {
  return GetComponent<Panel>();
}

void ScrollView::Awake() {
  if (!panel() && !warned_) {
    warned_ = true;
    Console::Error("ScrollView \"" + object().Path() + "\" needs a Panel on its object; it will not move");
  }
}

// The explicit content object wins, then the first direct child with a grid or table, then the
// view's own object.
SceneObject& ScrollView::ContentRoot() const {
  if (SceneObject* c = content.get()) return *c;
  for (SceneObject* child : object().children())
    if (!child->IsMarkedForDestroy() && (child->GetComponent<Grid>() || child->GetComponent<Table>()))
      return *child;
  return object();
}

// Measured in the view's local space, the same space as the panel's local clip region. Widgets on
// the view's own object are left out. The first corner seeds the rectangle, so the origin does not
// stretch it; with no widgets the result is empty.
Rect ScrollView::bounds() const {
  bool any = false;
  Rect r{};
  const Transform& t = transform();
  for (SceneObject* child : object().children()) {
    for (const Widget* w : child->GetComponentsInChildren<Widget>()) {
      for (Vector3 p : w->worldCorners()) {
        p = t.InverseTransformPoint(p);
        if (!any) {
          r = {p.x, p.y, p.x, p.y};
          any = true;
        }
        r = {std::min(r.xMin, p.x), std::min(r.yMin, p.y), std::max(r.xMax, p.x), std::max(r.yMax, p.y)};
      }
    }
  }
  return r;
}

// Returns how far the clip region must shift to lie within the content again; the content itself
// moves by the opposite amount, which is why callers negate it.
Vector2 ScrollView::ConstrainOffset() const {
  const Panel* p = panel();
  if (!p) return {};
  const Rect b = bounds();
  const Rect c = p->localClipRect();
  Vector2 s;
  if (b.width() <= 0 && b.height() <= 0) return s;
  if (canMoveX()) {
    // Content from 0 to 1000 seen through -50 to 350 gives 0 - (-50) = 50. Content narrower than
    // the region is held to the left edge, and below, content that is too short is held to the
    // top.
    if (b.width() <= c.width() || c.xMin < b.xMin)
      s.x = b.xMin - c.xMin;
    else if (c.xMax > b.xMax)
      s.x = b.xMax - c.xMax;
  }
  if (canMoveY()) {
    if (b.height() <= c.height() || c.yMax > b.yMax)
      s.y = b.yMax - c.yMax;
    else if (c.yMin < b.yMin)
      s.y = b.yMin - c.yMin;
  }
  return s;
}

// The delta is in local units, while the position is in the parent's, hence the scale. At scale 2,
// a delta of 10 moves the transform by 20 and the clip offset by -10, which leaves the region in
// place on screen.
void ScrollView::MoveRelative(Vector3 delta) {
  Panel* p = panel();
  if (!p) return;
  const Vector2 d = Filter({delta.x, delta.y});
  Vector3 pos = transform().localPosition();
  const Vector3 s = transform().localScale();
  pos.x += d.x * s.x;
  pos.y += d.y * s.y;
  transform().SetLocalPosition(pos);
  p->SetClipOffset(p->clipOffset() - d);
}

// Puts the content's top left corner at the region's and ends any motion. A waiting centring
// callback is dropped without being called.
void ScrollView::ResetPosition() {
  Panel* p = panel();
  if (!p) return;
  const Rect b = bounds(), c = p->localClipRect();
  const Vector2 s = Filter({b.xMin - c.xMin, b.yMax - c.yMax});
  MoveRelative({-s.x, -s.y, 0});
  momentum_ = velocity_ = {};
  motion_ = Motion::None;
  onFinished_ = nullptr;
}

// Stops silently: neither onStoppedMoving nor the centring callback runs.
void ScrollView::StopMotion() {
  momentum_ = velocity_ = {};
  motion_ = Motion::None;
  onFinished_ = nullptr;
}

// 0 is the left or top end, 1 the right or bottom. For content 1000 wide in a region of 400, x =
// 0.5 puts the region's left edge 300 into the content. Content that fits has no room to travel
// and stays at its start.
void ScrollView::SetDragAmount(float x, float y) {
  Panel* p = panel();
  if (!p) return;
  x = std::clamp(x, 0.0f, 1.0f);
  y = std::clamp(y, 0.0f, 1.0f);
  const Rect b = bounds(), c = p->localClipRect();
  const float left = b.xMin + x * std::max(0.0f, b.width() - c.width());
  const float top = b.yMax - y * std::max(0.0f, b.height() - c.height());
  const Vector2 s = Filter({left - c.xMin, top - c.yMax});
  MoveRelative({-s.x, -s.y, 0});
}

// True means the content was out of bounds and has been moved back or set gliding back; momentum
// is cleared in both cases. Callers use the answer to skip their own next motion.
bool ScrollView::RestrictWithinBounds(bool instant) {
  Panel* p = panel();
  if (!p) return false;
  const Vector2 s = ConstrainOffset();
  if (Length(s) < kOutOfBounds) return false;
  momentum_ = {};
  if (instant) {
    MoveRelative({-s.x, -s.y, 0});
    motion_ = Motion::None;
  } else {
    GlideTo(p->clipOffset() + s, springStrength, Motion::Spring);
  }
  return true;
}

// The target is a clip offset, not a position. Nothing moves until Update takes the first step.
void ScrollView::GlideTo(Vector2 clipOffset, float strength, Motion kind) {
  target_ = clipOffset;
  strength_ = strength;
  motion_ = kind;
}

// The target is not held to the content's bounds, so a child at the very end can still reach the
// centre. A second call replaces the first one's target and callback.
void ScrollView::CenterOn(SceneObject& child, std::function<void()> onFinished) {
  Panel* p = panel();
  if (!p) return;
  const Vector3 at = transform().InverseTransformPoint(child.transform().position());
  const Vector2 s = Filter(Vector2{at.x, at.y} - p->localClipRect().center());
  momentum_ = {};
  centering_ = Ref<SceneObject>(&child);
  onFinished_ = std::move(onFinished);
  GlideTo(p->clipOffset() + s, centerStrength, Motion::Center);
}

// On equal distance the earlier child wins. With no active child it returns null, and the callback
// is neither kept nor called.
SceneObject* ScrollView::CenterOnNearest(std::function<void()> onFinished) {
  Panel* p = panel();
  if (!p) return nullptr;
  const Vector2 centre = p->localClipRect().center();
  SceneObject* best = nullptr;
  float bestDistance = 0;
  for (SceneObject* child : ContentRoot().children()) {
    if (child->IsMarkedForDestroy() || !child->activeInHierarchy()) continue;
    const Vector3 at = transform().InverseTransformPoint(child->transform().position());
    const float d = Length(Filter(Vector2{at.x, at.y} - centre));
    if (!best || d < bestDistance) {
      best = child;
      bestDistance = d;
    }
  }
  if (best) CenterOn(*best, std::move(onFinished));
  return best;
}

void ScrollView::OnPointerPress(bool pressed) {
  if (!panel()) return;
  if (pressed) {
    pressed_ = true;
    dragged_ = false;
    // Touching the content catches it: any glide or momentum ends here and its callback is
    // dropped.
    motion_ = Motion::None;
    momentum_ = velocity_ = frameDrag_ = {};
    onFinished_ = nullptr;
    centering_.Reset();
  } else {
    Release();
  }
}

void ScrollView::OnPointerDragEnd() {
  Release();
}

void ScrollView::OnPointerDrag(Vector2 delta) {
  Panel* p = panel();
  if (!p || !isActiveAndEnabled()) return;
  if (!pressed_) OnPointerPress(true);  // a drag without its press: the press was lost
  const Vector3 scale = transform().lossyScale();
  // Screen pixels become local units: 30 pixels at scale 0.5 are 60 units. An axis with scale 0
  // gives no movement instead of a division by zero.
  Vector2 d = Filter({scale.x != 0 ? delta.x / scale.x : 0, scale.y != 0 ? delta.y / scale.y : 0});
  if (disableDragIfFits) {
    const Rect b = bounds(), c = p->localClipRect();
    if (b.width() <= c.width()) d.x = 0;
    if (b.height() <= c.height()) d.y = 0;
  }
  if (d.x == 0 && d.y == 0) return;
  if (!dragged_) {
    dragged_ = true;
    onDragStarted.Raise();
  }
  if (restrictWithinPanel && dragEffect == DragEffect::MomentumAndSpring &&
      Length(ConstrainOffset()) >= kOutOfBounds)
    d = d * 0.5f;  // pulled past the edge: the content follows at half the finger's pace
  MoveRelative({d.x, d.y, 0});
  // Several drag calls can arrive within one frame; Update reads the sum and clears it.
  frameDrag_ = frameDrag_ + d;
  if (restrictWithinPanel && dragEffect != DragEffect::MomentumAndSpring) RestrictWithinBounds(true);
}

void ScrollView::Release() {
  // A release and a drag end both lead here; whichever comes second finds pressed_ cleared and
  // does nothing.
  if (!pressed_) return;
  pressed_ = false;
  const bool wasDragged = dragged_;
  dragged_ = false;
  // Set before the bounds check, which clears it again when the content has to come back. With no
  // drag effect it is still zero from the press.
  if (dragEffect != DragEffect::None) momentum_ = velocity_ * momentumAmount;
  velocity_ = frameDrag_ = {};
  if (restrictWithinPanel && RestrictWithinBounds(dragEffect != DragEffect::MomentumAndSpring)) {
    // springing back
  } else if (Length(momentum_) >= kStopSpeed) {
    motion_ = Motion::Momentum;
  } else {
    momentum_ = {};
    if (centerOnChild) CenterOnNearest();
  }
  if (wasDragged) onDragFinished.Raise();
}

// The motion, the child and the callback are all taken out of the members before any listener
// runs, so a listener can start a new glide without having it wiped afterwards.
void ScrollView::FinishMotion() {
  const Motion was = motion_;
  motion_ = Motion::None;
  if (was == Motion::Center) {
    centered_ = centering_;
    centering_.Reset();
    auto done = std::move(onFinished_);
    onFinished_ = nullptr;
    if (SceneObject* c = centered_.get()) onCenter.Raise(c);
    if (done) done();
  }
  onStoppedMoving.Raise();
}

void ScrollView::Update() {
  Panel* p = panel();
  if (!p) return;
  const float dt = static_cast<float>(std::min(Time::unscaledDeltaTime(), kMaxStep));
  // No motion runs under the finger. A steady 10 units per frame at 0.02 seconds is 500 units per
  // second, which velocity_ approaches as 250, 375, 437.5.
  if (pressed_) {
    // The finger's speed, smoothed over a few frames, becomes the momentum on release.
    if (dt > 0) velocity_ = velocity_ * 0.5f + frameDrag_ * (0.5f / dt);
    frameDrag_ = {};
    return;
  }
  if (dt <= 0) return;
  switch (motion_) {
    case Motion::None:
      break;
    case Motion::Momentum: {
      const Vector2 step = momentum_ * dt;
      MoveRelative({step.x, step.y, 0});
      // Exponential decay makes the slowdown depend on elapsed time, not on the frame rate.
      momentum_ = momentum_ * std::exp(-dampenStrength * dt);
      if (restrictWithinPanel && RestrictWithinBounds(dragEffect != DragEffect::MomentumAndSpring)) {
        // An instant correction has ended the motion, so the end is reported now; a spring reports
        // its own end on arrival.
        if (motion_ == Motion::None) FinishMotion();
        break;
      }
      if (Length(momentum_) < kStopSpeed) {
        momentum_ = {};
        motion_ = Motion::None;
        // When centring takes over, the scroll has not stopped yet, so onStoppedMoving waits for
        // that glide to arrive.
        if (centerOnChild && CenterOnNearest()) break;
        FinishMotion();
      }
      break;
    }
    case Motion::Spring:
    case Motion::Center: {
      const Vector2 left = target_ - p->clipOffset();
      if (Length(left) <= kArrived) {
        MoveRelative({-left.x, -left.y, 0});
        // Sets the exact target, so rounding from the many small steps does not remain in the
        // offset.
        p->SetClipOffset(target_);
        FinishMotion();
        break;
      }
      // Covers a fixed share of the remaining way per unit of time. Strength 10 at 0.02 seconds
      // gives 1 - exp(-0.2), about 0.18, so 100 units left means a step of about 18. The share
      // stays below 1, so the glide cannot overshoot.
      const Vector2 step = left * (1 - std::exp(-strength_ * dt));
      MoveRelative({-step.x, -step.y, 0});
      break;
    }
  }
}

REGISTER_COMPONENT(ScrollView, movement, dragEffect, restrictWithinPanel, disableDragIfFits, momentumAmount,
                   dampenStrength, springStrength, centerStrength, centerOnChild, content);

// Looked up on each call, so an object moved under another view drives the new one unless
// scrollView is set.
ScrollView* DragScrollView::Target() const {
  if (ScrollView* s = scrollView.get()) return s;
  return object().GetComponentInParent<ScrollView>();
}

// Forwards only while this component is active and enabled; with no view found, the touch is
// ignored.
void DragScrollView::OnPointerPress(bool pressed) {
  if (ScrollView* s = Target(); s && isActiveAndEnabled()) s->OnPointerPress(pressed);
}

void DragScrollView::OnPointerDrag(Vector2 delta) {
  if (ScrollView* s = Target(); s && isActiveAndEnabled()) s->OnPointerDrag(delta);
}

void DragScrollView::OnPointerDragEnd() {
  if (ScrollView* s = Target(); s && isActiveAndEnabled()) s->OnPointerDragEnd();
}

REGISTER_COMPONENT(DragScrollView, scrollView);

}  // namespace platform

/*
 * Stores the size, pivot, depth and colour of a widget and derives its rectangles, visibility and
 * anchored placement from them. Setters skip equal values and otherwise raise onChange. Sizes pass
 * through ResizeTo, whether they are set by hand or worked out from anchors. Each frame Update
 * lets UpdateAnchorsOnce settle the widgets this one depends on, measure the anchored sides in the
 * parent's space, and then move and resize the widget.
 */
#include "platform/widgets/Widget.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "platform/engine/Engine.h"
#include "platform/engine/MainThread.h"
#include "platform/engine/Registry.h"
#include "platform/widgets/DrawCall.h"
#include "platform/widgets/Panel.h"
#include "platform/widgets/UIRoot.h"
#include "platform/widgets/WidgetFields.h"

namespace platform {
namespace {

std::int64_t CurrentFrame() {
  Engine* e = Engine::TryCurrent();
  // Without an engine the frame stays 0, so anchors are worked out once and then again only
  // through UpdateAnchors.
  return e ? e->time().frameCount : 0;
}

Rect Bounds(const std::array<Vector3, 4>& c) {
  // Starts inside out, so the first point sets all four sides. For a rotated rectangle the result
  // is the upright box around it.
  Rect r{std::numeric_limits<float>::max(), std::numeric_limits<float>::max(),
         std::numeric_limits<float>::lowest(), std::numeric_limits<float>::lowest()};
  for (const Vector3& p : c) {
    r.xMin = std::min(r.xMin, p.x);
    r.yMin = std::min(r.yMin, p.y);
    r.xMax = std::max(r.xMax, p.x);
    r.yMax = std::max(r.yMax, p.y);
  }
  return r;
}

std::array<Vector3, 4> Corners(const Transform& t, const Rect& r) {
  const Matrix4x4 m = t.localToWorldMatrix();
  return {m.MultiplyPoint({r.xMin, r.yMin, 0}), m.MultiplyPoint({r.xMin, r.yMax, 0}),
          m.MultiplyPoint({r.xMax, r.yMax, 0}), m.MultiplyPoint({r.xMax, r.yMin, 0})};
}

// The screen in world space, through the UIRoot above `from` (or the bare screen at the origin).
std::array<Vector3, 4> ScreenCorners(const SceneObject& from) {
  if (const UIRoot* root = from.GetComponentInParent<UIRoot>()) return root->worldScreenCorners();
  return UIRoot::BareScreenCorners();
}

// World corners of what the anchor points at; false when there is nothing to follow.
bool TargetCorners(const Anchor& a, const Widget& self, std::array<Vector3, 4>& out) {
  // A target takes precedence over the screen flag, and a widget on it over a UIRoot or a panel.
  if (SceneObject* t = a.target.get()) {
    if (t->IsMarkedForDestroy()) return false;  // going away: the side stays where it is
    if (const Widget* w = t->GetComponent<Widget>()) {
      out = w->worldCorners();
    } else if (const UIRoot* root = t->GetComponent<UIRoot>()) {
      out = root->worldScreenCorners();
    } else if (const Panel* p = t->GetComponent<Panel>()) {
      // A panel that does not clip has no edges to follow, so the screen stands in for it.
      out = p->hasClipping() ? p->worldClipCorners() : ScreenCorners(*t);
    } else {
      Vector3 pos = t->transform().position();
      // A plain object counts as a rectangle of no size: the relative part of an anchor then makes
      // no difference and only the absolute offset moves the side.
      out = {pos, pos, pos, pos};
    }
    return true;
  }
  if (a.screen) {
    out = ScreenCorners(self.object());
    return true;
  }
  return false;
}

float Lerp(float a, float b, float t) {
  return a + (b - a) * t;
}

}  // namespace

void Widget::SetWidth(int w) {
  KOLVISA_MAIN_THREAD_ONLY("Widget::SetWidth");
  // Marks the size as chosen by hand, even when the number is unchanged. ResizeTo does not set
  // this flag, so sizes from anchors or pictures do not count as explicit.
  explicitSize_ = true;
  ResizeTo(w, height_);
}

void Widget::SetHeight(int h) {
  KOLVISA_MAIN_THREAD_ONLY("Widget::SetHeight");
  explicitSize_ = true;
  ResizeTo(width_, h);
}

void Widget::SetDimensions(int w, int h) {
  KOLVISA_MAIN_THREAD_ONLY("Widget::SetDimensions");
  explicitSize_ = true;
  ResizeTo(w, h);
}

void Widget::ResizeTo(int w, int h) {
  w = std::max(0, w);
  h = std::max(0, h);
  if (w == width_ && h == height_) return;
  width_ = w;
  height_ = h;
  // The widget's own hook runs before outside listeners, and both see the new width and height
  // together.
  OnDimensionsChanged();
  onChange.Raise();
}

void Widget::SetPivot(Pivot p) {
  KOLVISA_MAIN_THREAD_ONLY("Widget::SetPivot");
  if (p == pivot_) return;
  pivot_ = p;
  onChange.Raise();
}

// Fractions of the size measured from the bottom-left corner, with y pointing up.
Vector2 Widget::PivotOffset(Pivot p) {
  switch (p) {
    case Pivot::TopLeft:
      return {0, 1};
    case Pivot::Top:
      return {0.5f, 1};
    case Pivot::TopRight:
      return {1, 1};
    case Pivot::Left:
      return {0, 0.5f};
    case Pivot::Center:
      return {0.5f, 0.5f};
    case Pivot::Right:
      return {1, 0.5f};
    case Pivot::BottomLeft:
      return {0, 0};
    case Pivot::Bottom:
      return {0.5f, 0};
    case Pivot::BottomRight:
      return {1, 0};
  }
  return {0.5f, 0.5f};
}

Vector2 Widget::pivotOffset() const {
  return PivotOffset(pivot_);
}

void Widget::SetDepth(int d) {
  KOLVISA_MAIN_THREAD_ONLY("Widget::SetDepth");
  if (d == depth_) return;
  depth_ = d;
  onChange.Raise();
}

void Widget::SetColor(Color c) {
  KOLVISA_MAIN_THREAD_ONLY("Widget::SetColor");
  if (c == color_) return;
  color_ = c;
  onChange.Raise();
}

void Widget::SetAlpha(float a) {
  KOLVISA_MAIN_THREAD_ONLY("Widget::SetAlpha");
  a = std::clamp(a, 0.0f, 1.0f);
  if (a == color_.a) return;
  color_.a = a;
  onChange.Raise();
}

float Widget::finalAlpha() const {
  float a = color_.a;
  // The walk below starts at the parent, so a panel on the widget's own object is counted here.
  // Alphas multiply: 0.5 in a panel of 0.5 gives 0.25.
  if (const Panel* own = object().GetComponent<Panel>()) a *= own->alpha();
  for (const SceneObject* o = object().parent(); o; o = o->parent()) {
    if (const Widget* w = o->GetComponent<Widget>()) a *= w->alpha();
    if (const Panel* p = o->GetComponent<Panel>()) a *= p->alpha();
  }
  return a;
}

Rect Widget::localRect() const {
  // The local origin is the pivot. A 100 x 40 widget with a top-left pivot spans x from 0 to 100
  // and y from -40 to 0.
  Vector2 po = pivotOffset();
  float x0 = -po.x * static_cast<float>(width_);
  float y0 = -po.y * static_cast<float>(height_);
  return {x0, y0, x0 + static_cast<float>(width_), y0 + static_cast<float>(height_)};
}

std::array<Vector3, 4> Widget::worldCorners() const {
  return Corners(transform(), localRect());
}

Rect Widget::worldRect() const {
  return Bounds(worldCorners());
}

Panel* Widget::panel() const {
  return object().GetComponentInParent<Panel>();
}

bool Widget::isVisible() const {
  if (IsMarkedForDestroy() || !isActiveAndEnabled() || finalAlpha() < 0.001f) return false;
  Rect r = worldRect();
  // Every panel from the widget's own object up to the root must accept the rectangle, so nested
  // panels each get their say.
  for (const SceneObject* o = &object(); o; o = o->parent())
    if (const Panel* p = o->GetComponent<Panel>())
      if (!p->IsVisible(r)) return false;
  return true;
}

const DrawCall* Widget::drawCall() const {
  const Panel* p = panel();
  if (!p) return nullptr;
  // Searches the panel's draw calls one by one; null means there is no panel or none of its calls
  // holds this widget.
  for (const DrawCall& dc : p->drawCalls())
    if (std::find(dc.widgets.begin(), dc.widgets.end(), this) != dc.widgets.end()) return &dc;
  return nullptr;
}

bool Widget::isAnchored() const {
  return leftAnchor.isSet() || rightAnchor.isSet() || bottomAnchor.isSet() || topAnchor.isSet();
}

void Widget::SetAnchor(SceneObject& target, int left, int bottom, int right, int top) {
  KOLVISA_MAIN_THREAD_ONLY("Widget::SetAnchor");
  // Left and bottom are tied to fraction 0 of the target, right and top to fraction 1. Offsets of
  // 10, 10, -10, -10 therefore leave a margin of 10 on every side.
  leftAnchor = {Ref<SceneObject>(&target), 0, left, false};
  bottomAnchor = {Ref<SceneObject>(&target), 0, bottom, false};
  rightAnchor = {Ref<SceneObject>(&target), 1, right, false};
  topAnchor = {Ref<SceneObject>(&target), 1, top, false};
  UpdateAnchors();
}

void Widget::ResetAnchors() {
  // The widget stays at the place and size the anchors last gave it.
  leftAnchor = rightAnchor = bottomAnchor = topAnchor = Anchor{};
}

void Widget::Update() {
  UpdateAnchorsOnce();
}

void Widget::UpdateAnchors() {
  // No frame has the number -1, so the once-per-frame check lets this call through. Targets
  // already settled in this frame are not worked out again.
  anchorFrame_ = -1;
  UpdateAnchorsOnce();
}

void Widget::UpdateAnchorsOnce() {
  // The flag stops widgets that follow each other in a circle, and also a change handler that
  // calls UpdateAnchors while the resize below is still running.
  if (anchoring_ || !isAnchored()) return;
  const std::int64_t frame = CurrentFrame();
  if (anchorFrame_ == frame) return;
  anchorFrame_ = frame;
  anchoring_ = true;

  // Targets and anchored ancestors settle first, so one frame is enough for a chain.
  for (const Anchor* a : {&leftAnchor, &rightAnchor, &bottomAnchor, &topAnchor})
    if (SceneObject* t = a->target.get())
      if (Widget* w = t->GetComponent<Widget>(); w && w != this) w->UpdateAnchorsOnce();
  for (SceneObject* o = object().parent(); o; o = o->parent())
    if (Widget* w = o->GetComponent<Widget>()) w->UpdateAnchorsOnce();

  const Transform* parent = transform().parent();
  // The local position is relative to the parent, so the target corners are brought into that
  // space too. The absolute offsets are therefore in the parent's units.
  const Matrix4x4 toParent = parent ? parent->worldToLocalMatrix() : Matrix4x4::Identity();
  // Sides usually share one target: its rectangle is worked out once.
  struct Known {
    const Anchor* anchor;
    bool found;
    Rect rect;
  };
  std::array<Known, 4> known{};
  std::size_t knownCount = 0;
  auto sideRect = [&](const Anchor& a, Rect& out) {
    for (std::size_t i = 0; i < knownCount; ++i) {
      const Anchor& k = *known[i].anchor;
      // The relative and absolute parts are not compared, as they do not affect the target's
      // rectangle. A target that gave nothing is remembered as well.
      if (k.target == a.target && k.screen == a.screen) {
        out = known[i].rect;
        return known[i].found;
      }
    }
    std::array<Vector3, 4> c;
    bool found = TargetCorners(a, *this, c);
    if (found) {
      for (Vector3& p : c) p = toParent.MultiplyPoint(p);
      out = Bounds(c);
    }
    known[knownCount++] = {&a, found, out};
    return found;
  };

  Vector3 pos = transform().localPosition();
  Vector3 scale = transform().localScale();
  const Vector2 po = pivotOffset();
  // The size in the parent's units, needed when only one side is anchored and the widget keeps its
  // width or height.
  float w = static_cast<float>(width_) * scale.x;
  float h = static_cast<float>(height_) * scale.y;
  Rect r;
  bool hasLeft = sideRect(leftAnchor, r);
  float left =
      hasLeft ? Lerp(r.xMin, r.xMax, leftAnchor.relative) + static_cast<float>(leftAnchor.absolute) : 0;
  bool hasRight = sideRect(rightAnchor, r);
  float right =
      hasRight ? Lerp(r.xMin, r.xMax, rightAnchor.relative) + static_cast<float>(rightAnchor.absolute) : 0;
  bool hasBottom = sideRect(bottomAnchor, r);
  float bottom =
      hasBottom ? Lerp(r.yMin, r.yMax, bottomAnchor.relative) + static_cast<float>(bottomAnchor.absolute) : 0;
  bool hasTop = sideRect(topAnchor, r);
  float top = hasTop ? Lerp(r.yMin, r.yMax, topAnchor.relative) + static_cast<float>(topAnchor.absolute) : 0;

  int newWidth = width_, newHeight = height_;
  // Both sides set the size. With left 10, right 210, a local scale of 2 and a centred pivot, the
  // span is 200, the width becomes 100 and the position 110. Crossed sides give a span of 0.
  if (hasLeft && hasRight) {
    float span = std::max(0.0f, right - left);
    // A zero scale cannot be divided by, so the old width is kept.
    if (scale.x != 0) newWidth = static_cast<int>(std::lround(span / scale.x));
    pos.x = left + po.x * span;
  } else if (hasLeft) {
    pos.x = left + po.x * w;
  } else if (hasRight) {
    // The rest of the width lies to the right of the pivot: with right 300, w 100 and a centred
    // pivot the position is 250.
    pos.x = right - (1 - po.x) * w;
  }
  if (hasBottom && hasTop) {
    float span = std::max(0.0f, top - bottom);
    if (scale.y != 0) newHeight = static_cast<int>(std::lround(span / scale.y));
    pos.y = bottom + po.y * span;
  } else if (hasBottom) {
    pos.y = bottom + po.y * h;
  } else if (hasTop) {
    pos.y = top - (1 - po.y) * h;
  }
  // Axes without anchors and z keep their old values. The position goes first, so handlers raised
  // by the resize see the final placement.
  transform().SetLocalPosition(pos);
  ResizeTo(newWidth, newHeight);
  anchoring_ = false;
}

REGISTER_COMPONENT_CUSTOM(Widget) {
  DescribeWidget(builder);
}

}  // namespace platform

// The base of every 2D widget: a rectangle with a pivot, a depth, a colour and anchors.
//
// UI space: one world unit is one screen pixel, the origin is the screen's centre and y points
// up. A UIRoot scales its children so the virtual screen (1920 x 1080 by default) fills the real
// one; widget sizes, offsets and anchors are in virtual pixels.
//
// A widget draws under the nearest Panel above it; one without a panel is laid out but drawn by
// nothing. Subclasses that override Update call Widget::Update, which applies the anchors.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "platform/engine/Component.h"
#include "platform/engine/Event.h"
#include "platform/engine/Math.h"

namespace platform {

class Panel;
struct DrawCall;

enum class Pivot { TopLeft, Top, TopRight, Left, Center, Right, BottomLeft, Bottom, BottomRight };

struct Rect {
  float xMin = 0, yMin = 0, xMax = 0, yMax = 0;
  float width() const { return xMax - xMin; }
  float height() const { return yMax - yMin; }
  Vector2 center() const { return {(xMin + xMax) / 2, (yMin + yMax) / 2}; }
  bool Contains(Vector2 p) const { return p.x >= xMin && p.x <= xMax && p.y >= yMin && p.y <= yMax; }
  // True when the two share more than an edge.
  bool Overlaps(const Rect& o) const {
    return xMin < o.xMax && o.xMin < xMax && yMin < o.yMax && o.yMin < yMax;
  }
  bool operator==(const Rect&) const = default;
};

// One side of a widget tied to a point of the target's rectangle: `relative` 0 is the target's
// left (or bottom) edge, 1 its right (or top), 0.5 its centre; `absolute` is added in pixels.
// A target without a widget counts as a point at its position; a UIRoot as the whole screen; a
// clipping panel as its clip region. With `screen` and no target, the side follows the screen
// through the nearest UIRoot above (layouts write the target "@screen").
struct Anchor {
  Ref<SceneObject> target;
  float relative = 0;
  int absolute = 0;
  bool screen = false;
  bool isSet() const { return screen || static_cast<bool>(target); }
};

class Widget : public Component {
 public:
  Anchor leftAnchor, rightAnchor, bottomAnchor, topAnchor;

  int width() const { return width_; }
  int height() const { return height_; }
  // Negative sizes count as 0.
  void SetWidth(int w);
  void SetHeight(int h);
  void SetDimensions(int w, int h);
  // Set by code or a layout (not by anchors): widgets with a natural size keep this one.
  bool hasExplicitSize() const { return explicitSize_; }
  Pivot pivot() const { return pivot_; }
  // The transform stays; the rectangle moves around it.
  void SetPivot(Pivot p);
  // 0..1 of the rectangle where the transform's position lies ((0, 0) bottom-left).
  Vector2 pivotOffset() const;
  static Vector2 PivotOffset(Pivot p);

  int depth() const { return depth_; }
  void SetDepth(int d);
  Color color() const { return color_; }
  void SetColor(Color c);
  float alpha() const { return color_.a; }
  // Clamped to 0..1.
  void SetAlpha(float a);
  // Own alpha times every widget and panel above.
  float finalAlpha() const;

  // The rectangle in the object's local space.
  Rect localRect() const;
  // Corners in world (screen-pixel) space: bottom-left, top-left, top-right, bottom-right.
  std::array<Vector3, 4> worldCorners() const;
  // The bounding rectangle of the world corners.
  Rect worldRect() const;

  // The nearest panel at or above this widget.
  Panel* panel() const;
  // Active, enabled, not fully transparent and inside the clip region of every clipping panel
  // above (a widget partly inside is visible).
  bool isVisible() const;

  // What the widget draws with (an atlas, a font, a picture); widgets of one material next to
  // each other in depth order share a draw call. Empty: the widget draws nothing.
  virtual std::string material() const { return {}; }
  // The draw call the widget joined in the last draw-call pass, if any.
  const DrawCall* drawCall() const;

  bool isAnchored() const;
  // Stretches the widget over the target's rectangle; each offset is added to its side as
  // written (left 10 and right -10 inset both sides by 10).
  void SetAnchor(SceneObject& target, int left, int bottom, int right, int top);
  void ResetAnchors();
  // Applies the anchors now; done every frame in Update (and by the draw-call pass for widgets
  // whose Update did not run it).
  void UpdateAnchors();
  // The same, unless it already ran this frame.
  void UpdateAnchorsOnce();

  // Raised when size, pivot, depth, colour or alpha change.
  Event<> onChange;

 protected:
  void Update() override;
  virtual void OnDimensionsChanged() {}
  // Size changes that do not count as explicit (anchors, natural sizes).
  void ResizeTo(int w, int h);

 private:
  int width_ = 100;
  int height_ = 100;
  Pivot pivot_ = Pivot::Center;
  int depth_ = 0;
  Color color_ = Color::White();
  bool explicitSize_ = false;
  bool anchoring_ = false;
  std::int64_t anchorFrame_ = -1;
};

}  // namespace platform

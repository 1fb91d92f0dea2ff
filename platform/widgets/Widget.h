// The base of every 2D widget: a rectangle with a pivot, a depth, a colour and anchors.
//
// UI space: one world unit is one screen pixel, the origin is the screen's centre and y points
// up. A UIRoot scales its children so the virtual screen (1920 x 1080 by default) fills the real
// one; widget sizes, offsets and anchors are in virtual pixels.
#pragma once

#include <array>

#include "platform/engine/Component.h"
#include "platform/engine/Event.h"
#include "platform/engine/Math.h"

namespace platform {

class Panel;

enum class Pivot { TopLeft, Top, TopRight, Left, Center, Right, BottomLeft, Bottom, BottomRight };

struct Rect {
  float xMin = 0, yMin = 0, xMax = 0, yMax = 0;
  float width() const { return xMax - xMin; }
  float height() const { return yMax - yMin; }
  Vector2 center() const { return {(xMin + xMax) / 2, (yMin + yMax) / 2}; }
  bool Contains(Vector2 p) const { return p.x >= xMin && p.x <= xMax && p.y >= yMin && p.y <= yMax; }
  bool operator==(const Rect&) const = default;
};

// One side of a widget tied to a point of the target's rectangle: `relative` 0 is the target's
// left (or bottom) edge, 1 its right (or top), 0.5 its centre; `absolute` is added in pixels.
// A target without a widget counts as a point at its position; a UIRoot as the whole screen.
struct Anchor {
  Ref<SceneObject> target;
  float relative = 0;
  int absolute = 0;
  bool isSet() const { return static_cast<bool>(target); }
};

class Widget : public Component {
 public:
  Anchor leftAnchor, rightAnchor, bottomAnchor, topAnchor;

  int width() const { return width_; }
  int height() const { return height_; }
  void SetWidth(int w);
  void SetHeight(int h);
  void SetDimensions(int w, int h);
  Pivot pivot() const { return pivot_; }
  void SetPivot(Pivot p);
  // 0..1 of the rectangle where the transform's position lies ((0, 0) bottom-left).
  Vector2 pivotOffset() const;

  int depth() const { return depth_; }
  void SetDepth(int d);
  Color color() const { return color_; }
  void SetColor(Color c);
  float alpha() const { return color_.a; }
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

  bool isAnchored() const;
  // Applies the anchors now; done every frame before LateUpdate.
  void UpdateAnchors();

  // Raised when size, pivot, depth, colour or alpha change.
  Event<> onChange;

 protected:
  void Update() override;
  virtual void OnDimensionsChanged() {}

 private:
  int width_ = 100;
  int height_ = 100;
  Pivot pivot_ = Pivot::Center;
  int depth_ = 0;
  Color color_ = Color::White();
};

}  // namespace platform

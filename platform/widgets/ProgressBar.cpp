/*
 * Keeps a value between 0 and 1 and shows it on a foreground widget and a thumb. SetValue snaps
 * the value, ForceUpdate draws it, and listeners hear of it last. The foreground's full rectangle
 * is measured once and kept, because the widget itself shrinks with the value and can no longer
 * tell its full size. A slider divides drag distance by that rectangle's world length and feeds
 * the result back through SetValue.
 */
#include "platform/widgets/ProgressBar.h"

#include <algorithm>
#include <cmath>

#include "platform/engine/Registry.h"
#include "platform/widgets/Slider.h"
#include "platform/widgets/Sprite.h"
#include "platform/widgets/WidgetFields.h"

namespace platform {

KOLVISA_NAMED_ENUM_FIELD(ProgressBar::FillDirection, "LeftToRight", "RightToLeft", "BottomToTop",
                         "TopToBottom");

// NaN and infinities become 0. With 5 steps there are 4 intervals: 0.6 * 4 = 2.4 rounds to 2,
// giving 0.5.
float ProgressBar::Snap(float v) const {
  v = std::clamp(std::isfinite(v) ? v : 0.0f, 0.0f, 1.0f);
  if (numberOfSteps > 1) {
    const float steps = static_cast<float>(numberOfSteps - 1);
    v = std::round(v * steps) / steps;
  }
  return v;
}

void ProgressBar::SetValue(float v) {
  v = Snap(v);
  // Compared after snapping, so a move within one step raises nothing.
  if (v == value_) return;
  value_ = v;
  ForceUpdate();
  onChange.Raise(value_);
}

// Shows the initial value without raising onChange.
void ProgressBar::Start() {
  ForceUpdate();
}

// Must run while the foreground has its full size. At position 100 with scale 2, local edges -50
// and 50 become 0 and 200.
void ProgressBar::Measure(Widget& fg) {
  measured_ = &fg;
  fullWidth_ = fg.width();
  fullHeight_ = fg.height();
  const Rect local = fg.localRect();
  const Vector3 pos = fg.transform().localPosition();
  const Vector3 s = fg.transform().localScale();
  full_ = {pos.x + local.xMin * s.x, pos.y + local.yMin * s.y, pos.x + local.xMax * s.x,
           pos.y + local.yMax * s.y};
}

Rect ProgressBar::FullWorldRect() {
  Widget* fg = foreground.get();
  if (!fg) return {};
  if (measured_ != fg) Measure(*fg);
  const Transform* parent = fg->transform().parent();
  Vector3 a{full_.xMin, full_.yMin, 0}, b{full_.xMax, full_.yMax, 0};
  if (parent) {
    a = parent->TransformPoint(a);
    b = parent->TransformPoint(b);
  }
  // Sorted again, since a negative parent scale swaps the corners.
  return {std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x), std::max(a.y, b.y)};
}

void ProgressBar::ForceUpdate() {
  Widget* fg = foreground.get();
  if (fg) {
    if (measured_ != fg) Measure(*fg);
    if (auto* sprite = dynamic_cast<Sprite*>(fg); sprite && sprite->type() == SpriteType::Filled) {
      sprite->SetFillDirection(horizontal() ? platform::FillDirection::Horizontal
                                            : platform::FillDirection::Vertical);
      sprite->SetInvert(reversed());
      sprite->SetFillAmount(value_);
    } else {
      Transform& t = fg->transform();
      Vector3 pos = t.localPosition();
      const Vector3 s = t.localScale();
      const Vector2 po = fg->pivotOffset();
      if (horizontal()) {
        // For a full width of 200 from 0 at scale 1, value 0.25 gives 50. With a pivot offset of
        // 0.5 the position is 25, or 175 when reversed, so the starting edge stays put.
        const int w = static_cast<int>(std::lround(static_cast<float>(fullWidth_) * value_));
        const float span = static_cast<float>(w) * s.x;
        const float left = reversed() ? full_.xMax - span : full_.xMin;
        pos.x = left + po.x * span;
        fg->SetDimensions(w, fullHeight_);
      } else {
        const int h = static_cast<int>(std::lround(static_cast<float>(fullHeight_) * value_));
        const float span = static_cast<float>(h) * s.y;
        const float bottom = reversed() ? full_.yMax - span : full_.yMin;
        pos.y = bottom + po.y * span;
        fg->SetDimensions(fullWidth_, h);
      }
      t.SetLocalPosition(pos);
    }
  }
  if (SceneObject* th = thumb.get(); th && fg) {
    const Rect r = FullWorldRect();
    // The thumb's fraction counts from the left or bottom, so a reversed bar at 0.25 puts it at
    // 0.75.
    const float f = reversed() ? 1 - value_ : value_;
    Vector3 p = th->transform().position();
    if (horizontal()) {
      p.x = r.xMin + f * r.width();
      p.y = r.center().y;
    } else {
      p.y = r.yMin + f * r.height();
      p.x = r.center().x;
    }
    th->transform().SetPosition(p);
  }
}

void Slider::OnPointerPress(bool pressed) {
  if (pressed) dragValue_ = value();
}

void Slider::OnPointerDrag(Vector2 delta) {
  const Rect r = FullWorldRect();
  const float length = horizontal() ? r.width() : r.height();
  if (length <= 0) return;
  // dragValue_ keeps the unsnapped position so that small drags add up. With 5 steps, three drags
  // of 0.05 from 0.5 reach 0.65, which snaps to 0.75; starting each from the snapped value would
  // stay at 0.5.
  if (Snap(dragValue_) != value()) dragValue_ = value();  // moved by code since the last drag
  float d = (horizontal() ? delta.x : delta.y) / length;
  if (reversed()) d = -d;
  dragValue_ = std::clamp(dragValue_ + d, 0.0f, 1.0f);
  SetValue(dragValue_);
}

REGISTER_COMPONENT_CUSTOM(ProgressBar) {
  builder.Field("foreground", &ProgressBar::foreground);
  builder.Field("thumb", &ProgressBar::thumb);
  builder.Field("fillDirection", &ProgressBar::fillDirection);
  builder.Field("numberOfSteps", &ProgressBar::numberOfSteps);
  builder.Property("value", &ProgressBar::SetValue);
}

REGISTER_COMPONENT_CUSTOM(Slider) {
  builder.Field("foreground", &Slider::foreground);
  builder.Field("thumb", &Slider::thumb);
  builder.Field("fillDirection", &Slider::fillDirection);
  builder.Field("numberOfSteps", &Slider::numberOfSteps);
  builder.Property("value", &Slider::SetValue);
}

}  // namespace platform

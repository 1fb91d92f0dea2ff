// A value from 0 to 1 shown by a foreground widget: a filled sprite fills by the value, any other
// widget is resized along the fill direction from its full size (measured the first time the
// value is shown), keeping its starting edge in place. An optional thumb sits at the value.
#pragma once

#include "platform/engine/Component.h"
#include "platform/engine/Event.h"
#include "platform/widgets/Widget.h"

namespace platform {

class ProgressBar : public Component {
 public:
  enum class FillDirection { LeftToRight, RightToLeft, BottomToTop, TopToBottom };

  Ref<Widget> foreground;
  Ref<SceneObject> thumb;
  FillDirection fillDirection = FillDirection::LeftToRight;
  // Above 1, the value snaps to that many evenly spaced steps (0 and 1 included).
  int numberOfSteps = 0;

  float value() const { return value_; }
  // Clamped to 0..1 and snapped to the steps; raises onChange when it changes.
  void SetValue(float value);
  // Shows the value on the foreground and thumb now.
  void ForceUpdate();
  // Forgets the foreground's full size, to measure it again (after the layout resized it).
  void Remeasure() { measured_ = nullptr; }

  Event<float> onChange;

 protected:
  void Start() override;
  float Snap(float value) const;
  // The foreground's full rectangle in world space.
  Rect FullWorldRect();
  bool horizontal() const {
    return fillDirection == FillDirection::LeftToRight || fillDirection == FillDirection::RightToLeft;
  }
  bool reversed() const {
    return fillDirection == FillDirection::RightToLeft || fillDirection == FillDirection::TopToBottom;
  }

 private:
  void Measure(Widget& fg);

  float value_ = 1;
  const Widget* measured_ = nullptr;
  Rect full_;  // in the foreground's parent space
  int fullWidth_ = 0, fullHeight_ = 0;
};

}  // namespace platform

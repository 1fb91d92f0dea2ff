// Tweens of widgets and panels.
#include "platform/engine/Console.h"
#include "platform/engine/Registry.h"
#include "platform/widgets/Panel.h"
#include "platform/widgets/Widget.h"
#include "platform/widgets/tween/Tween.h"
#include "platform/widgets/tween/TweenComponentFields.h"
#include "platform/widgets/tween/TweenComponents.h"

namespace platform {

// The getter and setter keep a plain pointer to the widget, so they must not run once it is
// destroyed; SetTarget names the widget as the tween's target. The other tweens here are built the
// same way.
Tween Tweens::Fade(Widget& widget, float alpha, double duration) {
  Widget* w = &widget;
  return To<float>([w] { return w->alpha(); }, [w](float a) { w->SetAlpha(a); }, alpha, duration)
      .SetTarget(widget);
}

Tween Tweens::Tint(Widget& widget, Color color, double duration) {
  Widget* w = &widget;
  return To<Color>([w] { return w->color(); }, [w](Color c) { w->SetColor(c); }, color, duration)
      .SetTarget(widget);
}

Tween Tweens::Fade(Panel& panel, float alpha, double duration) {
  Panel* p = &panel;
  return To<float>([p] { return p->alpha(); }, [p](float a) { p->SetAlpha(a); }, alpha, duration)
      .SetTarget(panel);
}

Tween Tweens::ClipOffset(Panel& panel, Vector2 offset, double duration) {
  Panel* p = &panel;
  return To<Vector2>([p] { return p->clipOffset(); }, [p](Vector2 o) { p->SetClipOffset(o); }, offset,
                     duration)
      .SetTarget(panel);
}

namespace {

// Apply can run many times in one tween, so the caller's flag lets the warning through only once.
void WarnNothingToChange(const TweenComponent& tween, bool& warned) {
  if (warned) return;
  warned = true;
  Console::Warning(tween.object().Path() + ": " + tween.TypeName() + " has no widget to change");
}

}  // namespace

// Reads the present alpha before handing over to BeginOn, so the tween starts from what the object
// shows. A widget is preferred to a panel, and an object with neither starts from 1.
TweenAlpha& TweenAlpha::Begin(SceneObject& object, float duration, float to) {
  float current = 1;
  if (Widget* w = object.GetComponent<Widget>())
    current = w->alpha();
  else if (Panel* p = object.GetComponent<Panel>())
    current = p->alpha();
  return tween_detail::BeginOn<TweenAlpha>(object, duration, current, to);
}

float TweenAlpha::value() const {
  if (Widget* w = GetComponent<Widget>()) return w->alpha();
  if (Panel* p = GetComponent<Panel>()) return p->alpha();
  return 1;
}

// Looks for the widget first and then the panel, the order value() and Begin use; all three must
// agree, or the tween would read one component and change another.
void TweenAlpha::Apply(float k, bool bounded) {
  const float a = tween_detail::Lerp(from, to, k, bounded);
  if (Widget* w = GetComponent<Widget>())
    w->SetAlpha(a);
  else if (Panel* p = GetComponent<Panel>())
    p->SetAlpha(a);
  else
    WarnNothingToChange(*this, warned_);
}

// Only a widget's color is tweened: a panel is not tried, and without a widget the start is white.
TweenColor& TweenColor::Begin(SceneObject& object, float duration, Color to) {
  Widget* w = object.GetComponent<Widget>();
  return tween_detail::BeginOn<TweenColor>(object, duration, w ? w->color() : Color::White(), to);
}

Color TweenColor::value() const {
  Widget* w = GetComponent<Widget>();
  return w ? w->color() : Color::White();
}

void TweenColor::Apply(float k, bool bounded) {
  if (Widget* w = GetComponent<Widget>())
    w->SetColor(tween_detail::Lerp(from, to, k, bounded));
  else
    WarnNothingToChange(*this, warned_);
}

// The shared timing fields are described first, then the two end values that Apply blends.
REGISTER_COMPONENT_CUSTOM(TweenAlpha) {
  tween_detail::DescribeTiming(builder);
  builder.Field("from", &TweenAlpha::from);
  builder.Field("to", &TweenAlpha::to);
}

REGISTER_COMPONENT_CUSTOM(TweenColor) {
  tween_detail::DescribeTiming(builder);
  builder.Field("from", &TweenColor::from);
  builder.Field("to", &TweenColor::to);
}

}  // namespace platform

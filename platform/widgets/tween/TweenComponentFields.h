// The layout fields every tween component shares (only for the files that register them).
#pragma once

#include "platform/engine/Registry.h"
#include "platform/widgets/tween/TweenComponents.h"

namespace platform::tween_detail {

template <typename T>
void DescribeTiming(ComponentTypeBuilder<T>& builder) {
  builder.Field("duration", &TweenComponent::duration);
  builder.Field("delay", &TweenComponent::delay);
  builder.Field("ignoreTimeScale", &TweenComponent::ignoreTimeScale);
  builder.Property("easing", &TweenComponent::SetEasingName);
  builder.Property("style", &TweenComponent::SetStyleName);
}

// The component on the object (added if missing), set to play forward from `current` to `to`.
template <typename T, typename V>
T& BeginOn(SceneObject& object, float duration, V current, V to) {
  T* tween = object.GetComponent<T>();
  if (!tween) tween = &object.AddComponent<T>();
  tween->from = current;
  tween->to = to;
  tween->duration = duration;
  tween->PlayForward();
  tween->ResetToBeginning();
  return *tween;
}

}  // namespace platform::tween_detail

/*
 * Each Update moves the object by a share of the way left. The first Update after Begin also
 * measures the landing threshold, because Begin sets it back to 0. The frame that comes within it
 * puts the object on the target.
 */
#include "platform/widgets/tween/SpringPosition.h"

#include <cmath>

#include "platform/engine/Registry.h"
#include "platform/engine/SceneObject.h"
#include "platform/engine/Time.h"

namespace platform {

SpringPosition& SpringPosition::Begin(SceneObject& object, Vector3 target, float strength) {
  SpringPosition* spring = object.GetComponent<SpringPosition>();
  if (!spring) spring = &object.AddComponent<SpringPosition>();
  spring->target = target;
  spring->strength = strength;
  spring->threshold_ = 0;
  spring->SetEnabled(true);
  return *spring;
}

void SpringPosition::Update() {
  Transform& t = transform();
  const Vector3 at = t.localPosition();
  const float left = Vector3::Dot(target - at, target - at);
  // The distance is squared: 100 units away gives 10000 * 0.001 = 10, so it lands within about 3.2
  // units.
  if (threshold_ == 0) threshold_ = left * 0.001f;
  const double dt = ignoreTimeScale ? Time::unscaledDeltaTime() : Time::deltaTime();
  // The exponential makes two short frames cover as much as one long one of the same total time.
  const float share = 1.0f - static_cast<float>(std::exp(-static_cast<double>(strength) * dt));
  const Vector3 next = at + (target - at) * share;
  if (Vector3::Dot(target - next, target - next) <= threshold_) {
    t.SetLocalPosition(target);
    // Disabled before the event, so a handler that calls Begin leaves the spring running.
    SetEnabled(false);
    onFinished.Raise();
    return;
  }
  t.SetLocalPosition(next);
}

REGISTER_COMPONENT(SpringPosition, target, strength, ignoreTimeScale);

}  // namespace platform

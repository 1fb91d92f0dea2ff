/*
 * Steps each component tween in Update and writes the result to a transform's position, scale or
 * rotation. The base class moves a raw factor between 0 and 1 by frame time over duration, then
 * hands its eased value to the Apply override, which interpolates. The enabled state is the
 * playing state: Play switches it on, and a Once tween switches it off at its end. Choose the
 * direction before ResetToBeginning, which takes the starting end from it.
 */
#include "platform/widgets/tween/TweenComponents.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "platform/engine/Console.h"
#include "platform/engine/Registry.h"
#include "platform/engine/Time.h"
#include "platform/widgets/tween/Tween.h"
#include "platform/widgets/tween/TweenComponentFields.h"

namespace platform {
namespace {

// Frame times add up with rounding; this close to an end counts as reaching it.
constexpr double kTimeEpsilon = 1e-6;

std::string EasingNames() {
  std::string out;
  for (Ease e : Easing::kAll) out += (out.empty() ? "" : ", ") + std::string(Easing::Name(e));
  return out;
}

}  // namespace

// Keeps the factor and any delay already waited, so reversing midway turns back from the current
// value. A Once tween already at the end it is sent to finishes on its first step.
void TweenComponent::Play(bool forward) {
  forward_ = forward;
  SetEnabled(true);
}

// Writes the value at once, so the object sits at its start while the delay runs. Clearing
// started_ makes the next Update load the delay again.
void TweenComponent::ResetToBeginning() {
  started_ = false;
  factor_ = forward_ ? 0 : 1;
  ApplyFactor();
}

void TweenComponent::Sample(float factor) {
  factor_ = std::clamp(static_cast<double>(factor), 0.0, 1.0);
  ApplyFactor();
}

void TweenComponent::SetEasingName(const std::string& name) {
  auto ease = Easing::FromName(name);
  if (!ease) throw LayoutError("unknown easing \"" + name + "\" (known: " + EasingNames() + ")");
  easing = *ease;
}

void TweenComponent::SetStyleName(const std::string& name) {
  if (name == "Once")
    style = TweenStyle::Once;
  else if (name == "Loop")
    style = TweenStyle::Loop;
  else if (name == "PingPong")
    style = TweenStyle::PingPong;
  else
    throw LayoutError("unknown tween style \"" + name + "\" (known: Once, Loop, PingPong)");
}

void TweenComponent::ApplyFactor() {
  Apply(Easing::Evaluate(easing, static_cast<float>(factor_)), !Easing::Overshoots(easing));
}

// Disables before raising, so a handler that calls Play leaves the tween enabled.
void TweenComponent::Finish() {
  SetEnabled(false);
  onFinished.Raise();
}

void TweenComponent::Update() {
  double dt = ignoreTimeScale ? Time::unscaledDeltaTime() : Time::deltaTime();
  if (!started_) {
    started_ = true;
    delayLeft_ = delay > 0 ? delay : 0;
  }
  if (delayLeft_ > 0) {
    if (dt + kTimeEpsilon < delayLeft_) {
      delayLeft_ -= dt;
      return;
    }
    // Time left over from the delay is played: with 0.02 s to wait and a 0.05 s frame, 0.03 s
    // moves the factor.
    dt -= delayLeft_;
    // Ending the delay on the frame is ending it exactly.
    if (dt < kTimeEpsilon) dt = 0;
    delayLeft_ = 0;
  }
  // The negated test catches NaN as well as negatives; storing 0 keeps the warning from repeating
  // every frame.
  if (!(duration >= 0)) {
    Console::Warning(object().Path() + ": " + TypeName() + " duration " + std::to_string(duration) +
                     " is not a time; it plays in no time");
    duration = 0;
  }
  // A step past a whole period changes nothing more.
  const double step = duration > 0 ? std::min(dt / duration, 2.0) : 2.0;
  // The time tolerance in factor units: a duration of 0.5 gives 2e-6.
  const double eps = duration > 0 ? kTimeEpsilon / duration : 0.0;
  factor_ += forward_ ? step : -step;
  switch (style) {
    case TweenStyle::Once:
      if (forward_ ? factor_ >= 1 - eps : factor_ <= eps) {
        factor_ = forward_ ? 1 : 0;
        ApplyFactor();
        Finish();
        return;
      }
      break;
    case TweenStyle::Loop:
      // Wraps both ways: 1.3 becomes 0.3, and -0.2 in reverse becomes 0.8. With eps a factor just
      // short of 1 wraps too, and the clamp lifts its tiny negative remainder to 0.
      factor_ -= std::floor(factor_ + eps);
      factor_ = std::clamp(factor_, 0.0, 1.0);
      break;
    case TweenStyle::PingPong:
      // Turns at each end; a step is at most two lengths, so two turns are enough.
      for (int i = 0; i < 2; ++i) {
        if (forward_ && factor_ >= 1 - eps) {
          // Reflects the excess off the end, so 1.3 becomes 0.7. From 0.5 a step of 2 gives 2.5,
          // then -0.5, then 0.5 going forward again.
          factor_ = 2 - factor_;
          forward_ = false;
        } else if (!forward_ && factor_ <= eps) {
          factor_ = -factor_;
          forward_ = true;
        } else {
          break;
        }
      }
      if (std::fabs(factor_ - 1) < eps) factor_ = 1;
      if (std::fabs(factor_) < eps) factor_ = 0;
      factor_ = std::clamp(factor_, 0.0, 1.0);
      break;
  }
  ApplyFactor();
}

// ---- Transform tweens ----------------------------------------------------------------------

TweenPosition& TweenPosition::Begin(SceneObject& object, float duration, Vector3 to, bool worldSpace) {
  Vector3 current = worldSpace ? object.transform().position() : object.transform().localPosition();
  auto& tween = tween_detail::BeginOn<TweenPosition>(object, duration, current, to);
  tween.worldSpace = worldSpace;
  return tween;
}

Vector3 TweenPosition::value() const {
  return worldSpace ? transform().position() : transform().localPosition();
}

void TweenPosition::Apply(float k, bool bounded) {
  Vector3 v = tween_detail::Lerp(from, to, k, bounded);
  if (worldSpace)
    transform().SetPosition(v);
  else
    transform().SetLocalPosition(v);
}

// A TweenScale already on the object is reused and keeps its delay, easing and style.
TweenScale& TweenScale::Begin(SceneObject& object, float duration, Vector3 to) {
  return tween_detail::BeginOn<TweenScale>(object, duration, object.transform().localScale(), to);
}

Vector3 TweenScale::value() const {
  return transform().localScale();
}

void TweenScale::Apply(float k, bool bounded) {
  transform().SetLocalScale(tween_detail::Lerp(from, to, k, bounded));
}

TweenRotation& TweenRotation::Begin(SceneObject& object, float duration, Vector3 to) {
  return tween_detail::BeginOn<TweenRotation>(object, duration, object.transform().localEulerAngles(), to);
}

Vector3 TweenRotation::value() const {
  return transform().localEulerAngles();
}

// Blends each angle separately, not by the shortest turn: 350 to 10 passes through 180.
void TweenRotation::Apply(float k, bool bounded) {
  transform().SetLocalEulerAngles(tween_detail::Lerp(from, to, k, bounded));
}

REGISTER_COMPONENT_CUSTOM(TweenPosition) {
  tween_detail::DescribeTiming(builder);
  builder.Field("from", &TweenPosition::from);
  builder.Field("to", &TweenPosition::to);
  builder.Field("worldSpace", &TweenPosition::worldSpace);
}

REGISTER_COMPONENT_CUSTOM(TweenScale) {
  tween_detail::DescribeTiming(builder);
  builder.Field("from", &TweenScale::from);
  builder.Field("to", &TweenScale::to);
}

REGISTER_COMPONENT_CUSTOM(TweenRotation) {
  tween_detail::DescribeTiming(builder);
  builder.Field("from", &TweenRotation::from);
  builder.Field("to", &TweenRotation::to);
}

}  // namespace platform

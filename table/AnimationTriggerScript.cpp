/*
 * Turns named animation events into effects at the animated object and camera shakes. The
 * animation calls the registered methods by name, so renaming one means changing the animation
 * too. Spawn places an effect in world space, and Shake writes the static values in
 * CardThrowScript that all callers share.
 */
#include "table/AnimationTriggerScript.h"

#include "platform/engine/Animator.h"
#include "platform/engine/Registry.h"
#include "platform/engine/Resources.h"
#include "platform/engine/SceneObject.h"
#include "table/CardThrowScript.h"

REGISTER_COMPONENT(AnimationTriggerScript);
REGISTER_ANIMATION_EVENT(AnimationTriggerScript, GloveHighFive);
REGISTER_ANIMATION_EVENT(AnimationTriggerScript, AlarmClockSleep);
REGISTER_ANIMATION_EVENT(AnimationTriggerScript, GloveSlapTrigger);
REGISTER_ANIMATION_EVENT(AnimationTriggerScript, BoxingGlovePunch);

namespace {

// The effect gets no parent, so it does not follow the animated object. A layout that cannot be
// built is skipped and the remaining effects still appear.
void Spawn(const char* layout, platform::Vector3 position) {
  platform::SceneObject* effect = platform::Resources::Instantiate(layout);
  if (!effect) return;
  effect->transform().SetPosition(position);
  effect->transform().SetRotation(platform::Quaternion::Identity());
}

void Shake(float amplitude, float decay) {
  // Values are replaced, not added: a punch right after a slap leaves amplitude 2 and decay 5.
  CardThrowScript::cameraShakeExponent = amplitude;
  CardThrowScript::cameraShakeDegrade = decay;
}

}  // namespace

void AnimationTriggerScript::GloveHighFive() {
  Spawn("HighFiveSmackFX", transform().position() + platform::Vector3{0, 2, 0});
}

void AnimationTriggerScript::AlarmClockSleep() {
  Spawn("SmokeParticleSmall01", transform().position() + platform::Vector3{0, 0, -1});
  Spawn("AlarmClockZzzFX", transform().position());
}

void AnimationTriggerScript::GloveSlapTrigger() {
  Shake(kSlapShake, kSlapShakeDecay);
  // The hand's tip is the first child; a glove without one hits at its own place.
  const platform::Transform* tip = transform().GetChild(0);
  const platform::Vector3 at = tip ? tip->position() : transform().position();
  Spawn("PowFX", at + platform::Vector3{0, 0.5f, 0});
}

void AnimationTriggerScript::BoxingGlovePunch() {
  Shake(kPunchShake, kPunchShakeDecay);
  Spawn("PowFX", transform().position());
  Spawn("HighFiveSmackFX", transform().position());
}

/*
 * Rotates its object by a step scaled with the frame time, so the speed does not follow the frame
 * rate; Start stores the time from which Update measures its limit.
 */
#include "table/GenericRotate.h"

#include "platform/engine/Registry.h"
#include "platform/engine/SceneObject.h"
#include "platform/engine/Time.h"

REGISTER_COMPONENT(GenericRotate, rotateSpeed, useSpace, selfDestroyTimerMax);

void GenericRotate::Start() {
  selfDestroyTimer = static_cast<float>(platform::Time::time());
}

void GenericRotate::Update() {
  if (selfDestroyTimerMax != -1 && platform::Time::time() - selfDestroyTimer > selfDestroyTimerMax) return;
  const platform::Vector3 step = rotateSpeed * static_cast<float>(platform::Time::deltaTime() * 60);
  platform::Transform& t = transform();
  if (useSpace == Space::Local) {
    t.Rotate(step);
  } else {
    // The step stands on the left of the product, which turns about the world's axes.
    t.SetRotation(platform::Quaternion::Euler(step) * t.rotation());
  }
}

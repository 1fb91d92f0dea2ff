/*
 * Eases a card towards a target pose in each frame: full size and upright going forward, zero size
 * and a quarter turn going back. Awake takes the layout's scale as the full size and then hides
 * the card; setting `direction` to Reverse from outside starts the way out, at whose end the card
 * destroys itself.
 */
#include "table/KolvisaSelect_PopIn.h"

#include <algorithm>
#include <cmath>

#include "platform/engine/Registry.h"
#include "platform/engine/Scene.h"
#include "platform/engine/SceneObject.h"
#include "platform/engine/Time.h"

REGISTER_COMPONENT(KolvisaSelect_PopIn, startDelay);

void KolvisaSelect_PopIn::Init() {
  timer = platform::Time::time();
}

void KolvisaSelect_PopIn::Awake() {
  myTransform = &transform();
  // Has to be read before the scale is set to 0. One axis serves for all three.
  startScale = myTransform->localScale().x;
  myTransform->SetLocalScale({0, 0, 0});
  myTransform->SetLocalRotation(platform::Quaternion::Euler({0, 0, 90}));
}

void KolvisaSelect_PopIn::Update() {
  // The delay holds back both directions.
  if (!(platform::Time::time() - timer > startDelay)) return;
  const auto dt = static_cast<float>(platform::Time::deltaTime());
  const float step = std::clamp(dt * kSpeed, 0.0f, 1.0f);
  float scale = myTransform->localScale().x;
  if (direction == Direction::Forward) {
    scale += (startScale - scale) * step;
    myTransform->SetLocalScale({scale, scale, scale});
    myTransform->SetLocalRotation(platform::Quaternion::Slerp(myTransform->localRotation(),
                                                              platform::Quaternion::Identity(), dt * kSpeed));
    return;
  }
  scale += (0 - scale) * step;
  myTransform->SetLocalScale({scale, scale, scale});
  myTransform->SetLocalRotation(platform::Quaternion::Slerp(
      myTransform->localRotation(), platform::Quaternion::Euler({0, 0, -90}), dt * kSpeed));
  // The easing only approaches 0, so a threshold ends it. From scale 1 at 60 frames a second each
  // step leaves three quarters, and the ninth falls below 0.1.
  if (scale < kGoneScale) platform::Destroy(&object());
}

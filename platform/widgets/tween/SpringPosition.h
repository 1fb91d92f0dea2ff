// A spring that pulls its object's local position towards a target: every frame the position
// covers the same share of what is left, so it slows as it arrives, and it lands on the target
// once what is left is a thousandth of the distance it set out with (squared).
//
//   SpringPosition::Begin(panel, {-width, 0, 0}, 50);
//
// It moves only while its object is active: a hidden panel stays where it was put.
#pragma once

#include "platform/engine/Component.h"
#include "platform/engine/Event.h"
#include "platform/engine/Math.h"

namespace platform {

class SceneObject;

class SpringPosition : public Component {
 public:
  Vector3 target;
  float strength = 10;  // the share covered per second, roughly: 1 - e^(-strength * seconds)
  bool ignoreTimeScale = false;

  // Raised once when the object lands on the target.
  Event<> onFinished;

  // The object's spring (added when it has none) aimed at `target`, enabled; a running spring
  // takes the new target and strength.
  static SpringPosition& Begin(SceneObject& object, Vector3 target, float strength);

 protected:
  void Update() override;

 private:
  float threshold_ = 0;
};

}  // namespace platform

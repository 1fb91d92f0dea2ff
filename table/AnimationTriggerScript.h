// The hits of the taunt animations: each animation event by name spawns its effects around the
// animated object and may shake the table camera.
#pragma once

#include "platform/engine/Component.h"

class AnimationTriggerScript : public platform::Component {
 public:
  static constexpr float kSlapShake = 1.0f;
  static constexpr float kSlapShakeDecay = 8.0f;
  static constexpr float kPunchShake = 2.0f;
  static constexpr float kPunchShakeDecay = 5.0f;

  void GloveHighFive();
  void AlarmClockSleep();
  void GloveSlapTrigger();
  void BoxingGlovePunch();
};

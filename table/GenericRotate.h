// Turns its object steadily, optionally only for a while after it starts.
#pragma once

#include "platform/engine/Component.h"
#include "platform/engine/Math.h"

class GenericRotate : public platform::Component {
 public:
  enum class Space { Local = 0, World = 1 };

  // Degrees per 1/60 s about each axis.
  platform::Vector3 rotateSpeed;
  Space useSpace = Space::Local;
  // Seconds of turning after the start; -1 turns for ever. The object stays when it stops.
  float selfDestroyTimerMax = -1;
  float selfDestroyTimer = 0;

 protected:
  void Start() override;
  void Update() override;
};

// The thrown-card hand's controller. Its two statics are the table camera's shake: any table
// effect starts a shake by writing both.
#pragma once

#include "platform/engine/Component.h"
#include "platform/engine/StaticReset.h"

class CardThrowScript : public platform::Component {
 public:
  // Shake amplitude in world units, and its decay rate per second; 0 at rest.
  static inline float cameraShakeExponent = 0;
  FRESH_PER_TEST(cameraShakeExponent);
  static inline float cameraShakeDegrade = 0;
  FRESH_PER_TEST(cameraShakeDegrade);
};

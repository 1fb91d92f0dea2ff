// Removes an effect once its particle system has died out, or after a set time.
#pragma once

#include "platform/engine/Component.h"
#include "platform/engine/Object.h"
#include "platform/engine/ParticleSystem.h"

class DestroyParticleSystem : public platform::Component {
 public:
  platform::Ref<platform::ParticleSystem> thisParSys;
  // Removed instead of this object when set.
  platform::Ref<platform::SceneObject> destroyParent;
  // -1: no time limit.
  float destroyAfterSeconds = -1;
  float destroyTimer = 0;

  void DestroyTarget();

 protected:
  void Start() override;
  void Update() override;

 private:
  bool seenAlive_ = false;
};

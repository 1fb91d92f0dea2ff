/*
 * Polls the particle system on its own object and removes the effect after that system has been
 * seen alive and then dead, or once the time counted from Start passes the limit, whichever comes
 * first.
 */
#include "table/DestroyParticleSystem.h"

#include "platform/engine/Registry.h"
#include "platform/engine/Scene.h"
#include "platform/engine/SceneObject.h"
#include "platform/engine/Time.h"

REGISTER_COMPONENT(DestroyParticleSystem, destroyParent, destroyAfterSeconds);

void DestroyParticleSystem::Start() {
  thisParSys = GetComponent<platform::ParticleSystem>();
  destroyTimer = static_cast<float>(platform::Time::time());
}

void DestroyParticleSystem::Update() {
  // Once removal is requested, later updates stop here and cannot ask for it again.
  if (IsMarkedForDestroy() || object().IsMarkedForDestroy()) return;
  const platform::ParticleSystem* system = thisParSys.get();
  // A system playing on awake starts after the first updates: it dies only once it has lived.
  if (system) {
    const bool alive = system->IsAlive();
    if (alive) seenAlive_ = true;
    if (!alive && seenAlive_) {
      DestroyTarget();
      return;
    }
  }
  // Strictly greater: started at 12 with a limit of 5, it goes at the first update after 17.
  if (destroyAfterSeconds != -1 && platform::Time::time() - destroyTimer > destroyAfterSeconds)
    DestroyTarget();
}

void DestroyParticleSystem::DestroyTarget() {
  if (platform::SceneObject* parent = destroyParent.get()) {
    platform::Destroy(parent);
  } else {
    platform::Destroy(&object());
  }
}

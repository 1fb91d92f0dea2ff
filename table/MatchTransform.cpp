/*
 * Start schedules the object's own destruction, and each Update copies the chosen parts of the
 * followed object's transform.
 */
#include "table/MatchTransform.h"

#include "platform/engine/Registry.h"
#include "platform/engine/Scene.h"
#include "platform/engine/SceneObject.h"

REGISTER_COMPONENT(MatchTransform, matchThisObject, matchPosition, matchRotation);

void MatchTransform::Start() {
  platform::Destroy(&object(), kLifeSeconds);
}

void MatchTransform::Update() {
  const platform::SceneObject* followed = matchThisObject.get();
  // With nothing to follow, the effect stays where it is.
  if (!followed) return;
  if (matchPosition) transform().SetPosition(followed->transform().position());
  if (matchRotation) transform().SetRotation(followed->transform().rotation());
}

/*
 * Turns the spinner about z each frame; without LoaderBG nothing turns.
 */
#include "core/overlays/Loader.h"

#include "platform/engine/Registry.h"

void Loader::Update() {
  if (LoaderBG) LoaderBG->transform().Rotate(platform::Vector3{0, 0, kDegreesPerFrame});
}

REGISTER_COMPONENT(Loader, LoaderBG);
REGISTER_COMPONENT(LoadingScript);

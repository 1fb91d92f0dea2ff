/*
 * Starts one tween that moves the particle object through the path's points in local space, or
 * warns and does nothing when the object or the path is missing.
 */
#include "ui/widgets/NeonVFX.h"

#include "platform/engine/Console.h"
#include "platform/engine/Registry.h"
#include "platform/widgets/tween/Tween.h"

void NeonVFX::Start() {
  if (!ParticleSys || Path.empty()) {
    platform::Console::Warning("[NeonVFX] \"" + object().Path() +
                               "\" needs a particle object and a path; the effect stays put");
    return;
  }
  platform::PathOptions options;
  options.local = true;
  platform::Tweens::Path(ParticleSys->transform(), Path, kPathSeconds, options);
}

REGISTER_COMPONENT(NeonVFX, Path, ParticleSys);

// A particle effect that runs along a path laid out in the layout, once, from its first frame.
#pragma once

#include <vector>

#include "platform/engine/Component.h"
#include "platform/engine/Math.h"
#include "platform/engine/Object.h"

class NeonVFX : public platform::Component {
 public:
  // Local positions of the particle object, in order; the run begins where the object is.
  std::vector<platform::Vector3> Path;
  platform::Ref<platform::SceneObject> ParticleSys;

  // Seconds the run along the whole path takes.
  static constexpr double kPathSeconds = 1;

 protected:
  void Start() override;
};

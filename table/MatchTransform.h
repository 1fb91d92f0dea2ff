// An effect that follows another object (a symbol's sparkle following the symbol) for its two
// seconds of life, then removes itself.
#pragma once

#include "platform/engine/Component.h"
#include "platform/engine/Object.h"

class MatchTransform : public platform::Component {
 public:
  static constexpr double kLifeSeconds = 2;

  platform::Ref<platform::SceneObject> matchThisObject;
  bool matchPosition = true;
  bool matchRotation = false;

 protected:
  void Start() override;
  void Update() override;
};

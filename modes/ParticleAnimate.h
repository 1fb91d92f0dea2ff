// The glow of a VIP room card: every particle system at and under its object, faded together by
// the alpha of their tint colour.
#pragma once

#include <vector>

#include "platform/engine/Component.h"
#include "platform/engine/Object.h"

namespace platform {
class Renderer;
}  // namespace platform

class ParticleAnimate : public platform::Component {
 public:
  // Sets the alpha of "_TintColor" on each renderer's own material, keeping its colour.
  void SetFade(float alpha);

  // The renderers it fades, gathered on the first fade.
  const std::vector<platform::Ref<platform::Renderer>>& renderers() const { return _particleSystemsRenderer; }

 private:
  void Collect(platform::SceneObject& from);

  std::vector<platform::Ref<platform::Renderer>> _particleSystemsRenderer;
  bool collected_ = false;
};

/*
 * Fades a tree of particle systems by walking it once, on the first SetFade, and reusing that list
 * for later fades.
 */
#include "modes/ParticleAnimate.h"

#include "platform/engine/Material.h"
#include "platform/engine/ParticleSystem.h"
#include "platform/engine/Registry.h"
#include "platform/engine/Renderer.h"
#include "platform/engine/SceneObject.h"

void ParticleAnimate::Collect(platform::SceneObject& from) {
  // An object counts when it has both a particle system and a renderer; its children are searched
  // either way.
  if (from.GetComponent<platform::ParticleSystem>())
    if (auto* renderer = from.GetComponent<platform::Renderer>())
      _particleSystemsRenderer.emplace_back(renderer);
  for (platform::SceneObject* child : from.children()) Collect(*child);
}

void ParticleAnimate::SetFade(float alpha) {
  // The flag, not an empty list, marks the walk as done, so particle systems added later are not
  // picked up.
  if (!collected_) {
    collected_ = true;
    Collect(object());
  }
  for (const platform::Ref<platform::Renderer>& renderer : _particleSystemsRenderer) {
    if (!renderer) continue;
    platform::Material& material = renderer->material();
    platform::Color tint = material.GetColor("_TintColor");
    tint.a = alpha;
    material.SetColor("_TintColor", tint);
  }
}

REGISTER_COMPONENT(ParticleAnimate);

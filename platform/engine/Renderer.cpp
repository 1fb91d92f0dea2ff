/*
 * Keeps each renderer's materials, works out its world box and lists what a scene draws.
 * materials_ and own_ run in parallel, one flag per slot, so a change in the length of one must be
 * matched in the other. The setters store shared materials with the flag off; material() and
 * materials() go through Instance, which swaps a slot for a private copy once and sets the flag.
 * The registrations at the end let layouts fill this state by name.
 */
#include "platform/engine/Renderer.h"

#include <algorithm>
#include <limits>

#include "platform/engine/Console.h"
#include "platform/engine/Scene.h"

namespace platform {

bool Bounds::Contains(Vector3 p) const {
  Vector3 lo = min(), hi = max();
  return p.x >= lo.x && p.x <= hi.x && p.y >= lo.y && p.y <= hi.y && p.z >= lo.z && p.z <= hi.z;
}

void Renderer::SetSharedMaterials(std::vector<std::shared_ptr<Material>> materials) {
  materials_ = std::move(materials);
  // Clearing the flags makes the next material() copy the new material instead of changing the
  // shared one.
  own_.assign(materials_.size(), false);
}

void Renderer::SetSharedMaterial(std::shared_ptr<Material> material) {
  if (materials_.empty()) {
    materials_.push_back(std::move(material));
    own_.push_back(false);
    return;
  }
  materials_.front() = std::move(material);
  own_.front() = false;
}

// Requires slot < materials_.size(), as the indexing is unchecked. m is a reference, so assigning
// to it replaces the slot itself, while other renderers keep the object they share.
Material& Renderer::Instance(std::size_t slot) {
  std::shared_ptr<Material>& m = materials_[slot];
  if (!m) {
    Console::Warning(object().Path() + ": " + TypeName() + " material " + std::to_string(slot) +
                     " is missing; a default material is used");
    m = std::make_shared<Material>("Default-Material");
    own_[slot] = true;
  } else if (!own_[slot]) {
    m = std::make_shared<Material>(*m);
    m->SetName(m->name() + " (Instance)");
    own_[slot] = true;
  }
  return *m;
}

Material& Renderer::material() {
  if (materials_.empty()) {
    // The null slot sends Instance down its missing-material branch, which logs and fills in the
    // default.
    materials_.push_back(nullptr);
    own_.push_back(false);
  }
  return Instance(0);
}

std::vector<Material*> Renderer::materials() {
  std::vector<Material*> out;
  for (std::size_t i = 0; i < materials_.size(); ++i) out.push_back(&Instance(i));
  return out;
}

Bounds Renderer::bounds() const {
  const Matrix4x4 m = transform().localToWorldMatrix();
  constexpr float kInf = std::numeric_limits<float>::infinity();
  Vector3 lo{kInf, kInf, kInf}, hi{-kInf, -kInf, -kInf};
  const Vector3 e = boundsSize * 0.5f;
  // Bits 0, 1 and 2 of corner pick the sign on x, y and z: corner 5 (binary 101) is +x, -y, +z.
  // All eight are needed because a rotation can make any of them the outermost.
  for (int corner = 0; corner < 8; ++corner) {
    Vector3 local =
        boundsCenter + Vector3{corner & 1 ? e.x : -e.x, corner & 2 ? e.y : -e.y, corner & 4 ? e.z : -e.z};
    Vector3 p = m.MultiplyPoint(local);
    lo = {std::min(lo.x, p.x), std::min(lo.y, p.y), std::min(lo.z, p.z)};
    hi = {std::max(hi.x, p.x), std::max(hi.y, p.y), std::max(hi.z, p.z)};
  }
  return {(lo + hi) * 0.5f, hi - lo};
}

std::vector<Renderer::DrawItem> Renderer::DrawOrder() {
  std::vector<DrawItem> items;
  for (Renderer* r : Scene::FindObjectsOfType<Renderer>()) {
    if (!r->isDrawn()) continue;
    for (const auto& m : r->materials_)
      if (m) items.push_back({r, m.get(), m->renderQueue()});
  }
  // Stable, so ties keep the order they were found in. The queue decides first: queue 2000 with
  // sortingOrder 5 comes before queue 3000 with sortingOrder 0.
  std::stable_sort(items.begin(), items.end(), [](const DrawItem& a, const DrawItem& b) {
    if (a.queue != b.queue) return a.queue < b.queue;
    return a.renderer->sortingOrder < b.renderer->sortingOrder;
  });
  return items;
}

REGISTER_COMPONENT_CUSTOM(MeshRenderer) {
  builder.Field("mesh", &MeshRenderer::mesh);
  builder.Field("sortingOrder", &MeshRenderer::sortingOrder);
  builder.Field("boundsCenter", &MeshRenderer::boundsCenter);
  builder.Field("boundsSize", &MeshRenderer::boundsSize);
  // Goes through the setter, so own_ is resized along with the materials.
  builder.Property("materials", &MeshRenderer::SetSharedMaterials);
}

REGISTER_COMPONENT_CUSTOM(SpriteRenderer) {
  builder.Field("atlas", &SpriteRenderer::atlas);
  builder.Field("spriteName", &SpriteRenderer::spriteName);
  builder.Field("color", &SpriteRenderer::color);
  builder.Field("flipX", &SpriteRenderer::flipX);
  builder.Field("flipY", &SpriteRenderer::flipY);
  builder.Field("sortingOrder", &SpriteRenderer::sortingOrder);
  builder.Field("boundsCenter", &SpriteRenderer::boundsCenter);
  builder.Field("boundsSize", &SpriteRenderer::boundsSize);
  builder.Property("materials", &SpriteRenderer::SetSharedMaterials);
}

REGISTER_COMPONENT_CUSTOM(ParticleSystemRenderer) {
  builder.Field("sortingOrder", &ParticleSystemRenderer::sortingOrder);
  builder.Property("materials", &ParticleSystemRenderer::SetSharedMaterials);
}

}  // namespace platform

// Renderers of the 3D scene: what an object draws with and in which order. Headless: they keep the
// state the game reads and sets (materials, render queues, bounds, the enabled flag); drawing
// them is the renderer's job.
//
// Materials are shared: the same material given to several renderers is one object, and
// sharedMaterial() changes it for all of them. material() and materials() give the renderer its
// own copies on first use; from then on sharedMaterial() reads the copy too.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/engine/Component.h"
#include "platform/engine/Material.h"
#include "platform/engine/Registry.h"

namespace platform {

// An axis-aligned box.
struct Bounds {
  Vector3 center;
  Vector3 size;
  Vector3 extents() const { return size * 0.5f; }
  Vector3 min() const { return center - extents(); }
  Vector3 max() const { return center + extents(); }
  bool Contains(Vector3 p) const;
};

class Renderer : public Component {
 public:
  // Order among renderers of one render queue; higher draws later.
  int sortingOrder = 0;
  // The mesh's box in the object's own space.
  Vector3 boundsCenter;
  Vector3 boundsSize{1, 1, 1};

  const std::vector<std::shared_ptr<Material>>& sharedMaterials() const { return materials_; }
  void SetSharedMaterials(std::vector<std::shared_ptr<Material>> materials);
  // The first material as assigned (or the renderer's own copy once made); null without one.
  Material* sharedMaterial() const { return materials_.empty() ? nullptr : materials_.front().get(); }
  void SetSharedMaterial(std::shared_ptr<Material> material);
  int materialCount() const { return static_cast<int>(materials_.size()); }

  // The renderer's own copy of its first material, made on first use. A renderer without one is
  // logged and given a default material, so callers always get one.
  Material& material();
  // Own copies of every material.
  std::vector<Material*> materials();

  // The mesh's box in world space (enclosing the transformed box).
  Bounds bounds() const;
  // Enabled on an active object: the renderer draws.
  bool isDrawn() const { return isActiveAndEnabled() && !IsMarkedForDestroy(); }

  struct DrawItem {
    Renderer* renderer;
    Material* material;
    int queue;
  };
  // What the scene draws, in order: by render queue, then sorting order, then creation order
  // (each material of a renderer is one item).
  static std::vector<DrawItem> DrawOrder();

 private:
  Material& Instance(std::size_t slot);

  std::vector<std::shared_ptr<Material>> materials_;
  std::vector<bool> own_;  // the slot holds this renderer's copy
};

// A renderer of a 3D mesh; `mesh` names it for the renderer to come.
class MeshRenderer : public Renderer {
 public:
  std::string mesh;
};

// A renderer of one sprite picture in the 3D scene.
class SpriteRenderer : public Renderer {
 public:
  std::string atlas;
  std::string spriteName;
  Color color;
  bool flipX = false;
  bool flipY = false;
};

// The renderer of a particle system's particles.
class ParticleSystemRenderer : public Renderer {};

// Material fields of components: a layout value of Material::FromLayout.
template <>
struct FieldCodec<std::shared_ptr<Material>> {
  static void Read(const nlohmann::json& v, std::shared_ptr<Material>& out, LayoutContext&) {
    out = Material::FromLayout(v);
  }
};

}  // namespace platform

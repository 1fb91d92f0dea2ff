// What touches and ray casts hit: 3D boxes for objects of the table, 2D boxes for widgets.
//
// A collider takes hits while it is enabled and its object is active; `Collider::EnableColliders`
// switches every collider of a tree at once (how a modal dialog makes the screen beneath inert).
#pragma once

#include <optional>
#include <vector>

#include "platform/engine/Component.h"
#include "platform/engine/Physics.h"
#include "platform/widgets/Widget.h"

namespace platform {

class Collider : public Component {
 public:
  Collider();
  ~Collider() override;

  // Enabled, on an active object and not being destroyed.
  bool takesHits() const { return isActiveAndEnabled() && !IsMarkedForDestroy(); }
  // Distance along the ray to the collider's surface, whatever the enabled state.
  virtual std::optional<float> Intersect(const Ray& ray) const = 0;
  virtual Vector3 worldCenter() const = 0;
  virtual bool is2D() const = 0;

  // Every collider of the object and of its descendants, inactive ones included.
  static void EnableColliders(SceneObject& root, bool enabled);
  // Every collider that exists, in creation order (engine side: ray casts and hit tests).
  static const std::vector<Collider*>& All();
};

// A rectangle in the object's own x-y plane. On an object with a widget it follows the widget's
// rectangle unless `fitWidget` is off.
class BoxCollider2D : public Collider {
 public:
  Vector2 center;
  Vector2 size{100, 100};
  bool fitWidget = true;

  // The rectangle in the object's local space.
  Rect localBox() const;
  std::optional<float> Intersect(const Ray& ray) const override;
  Vector3 worldCenter() const override;
  bool is2D() const override { return true; }
};

// A box in the object's local space.
class BoxCollider : public Collider {
 public:
  Vector3 center;
  Vector3 size{1, 1, 1};

  std::optional<float> Intersect(const Ray& ray) const override;
  Vector3 worldCenter() const override { return transform().TransformPoint(center); }
  bool is2D() const override { return false; }
};

}  // namespace platform

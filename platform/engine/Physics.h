// Ray casts against the colliders of the scene (3D boxes and 2D boxes alike), filtered by layer.
#pragma once

#include <limits>
#include <optional>
#include <vector>

#include "platform/engine/Layers.h"
#include "platform/engine/Math.h"

namespace platform {

class Collider;
class SceneObject;

struct Ray {
  Vector3 origin;
  Vector3 direction;  // unit length
  Ray() = default;
  // Normalises the direction; a zero direction stays zero and hits nothing.
  Ray(Vector3 origin_, Vector3 direction_);
  Vector3 GetPoint(float distance) const { return origin + direction * distance; }
};

// The points p with Dot(normal, p) + distance == 0.
struct Plane {
  Vector3 normal;  // unit length, or zero for no plane
  float distance = 0;
  Plane() = default;
  Plane(Vector3 normal_, Vector3 point);
  // Distance along the ray to the plane; nothing when the ray runs parallel to it or the plane
  // lies behind the ray's origin.
  std::optional<float> Raycast(const Ray& ray) const;
};

struct RaycastHit {
  Collider* collider = nullptr;
  SceneObject* object = nullptr;
  Vector3 point;
  float distance = 0;  // from the ray's origin
};

class Physics {
 public:
  static constexpr float kInfinity = std::numeric_limits<float>::infinity();
  static constexpr unsigned kAllLayers = ~0u;
  // Every layer but "Ignore Raycast".
  static constexpr unsigned kDefaultRaycastLayers = ~Layers::Mask(Layers::IgnoreRaycast);

  // The nearest hit of an enabled collider of an active object whose layer is in the mask. Hits
  // at the same distance go to the later-created object.
  static std::optional<RaycastHit> Raycast(const Ray& ray, float maxDistance = kInfinity,
                                           unsigned layerMask = kDefaultRaycastLayers);
  static bool Raycast(const Ray& ray, RaycastHit& hit, float maxDistance = kInfinity,
                      unsigned layerMask = kDefaultRaycastLayers);
  // Every such hit, nearest first.
  static std::vector<RaycastHit> RaycastAll(const Ray& ray, float maxDistance = kInfinity,
                                            unsigned layerMask = kDefaultRaycastLayers);
};

}  // namespace platform

/*
 * Builds normalised rays and planes, intersects the two, and casts rays by testing the colliders
 * one by one. RaycastAll filters, intersects and sorts; both Raycast overloads take its front hit,
 * so they follow its rules and pay its full cost.
 */
#include "platform/engine/Physics.h"

#include <algorithm>
#include <cmath>

#include "platform/engine/SceneObject.h"
#include "platform/widgets/Collider.h"

namespace platform {
namespace {

// Vectors of length 1e-5 or less become zero instead of being divided by a tiny length.
Vector3 Normalised(Vector3 v) {
  float len = v.Length();
  return len > 1e-5f ? v / len : Vector3::Zero();
}

}  // namespace

Ray::Ray(Vector3 origin_, Vector3 direction_) : origin(origin_), direction(Normalised(direction_)) {}

// `distance` uses the normalised member: normal (0, 2, 0) through (0, 3, 0) gives (0, 1, 0) and
// -3.
Plane::Plane(Vector3 normal_, Vector3 point)
    : normal(Normalised(normal_)), distance(-Vector3::Dot(normal, point)) {}

std::optional<float> Plane::Raycast(const Ray& ray) const {
  float facing = Vector3::Dot(ray.direction, normal);
  if (std::fabs(facing) < 1e-9f) return std::nullopt;
  // From height 5 straight down to the plane at height 3: -(5 - 3) / -1 = 2.
  float t = -(Vector3::Dot(ray.origin, normal) + distance) / facing;
  if (t < 0) return std::nullopt;
  return t;
}

std::vector<RaycastHit> Physics::RaycastAll(const Ray& ray, float maxDistance, unsigned layerMask) {
  std::vector<RaycastHit> hits;
  if (Vector3::Dot(ray.direction, ray.direction) == 0) return hits;
  for (Collider* c : Collider::All()) {
    if (!c->takesHits()) continue;
    SceneObject& o = c->object();
    if (o.layer() < 0 || o.layer() >= Layers::Count || !(layerMask & Layers::Mask(o.layer()))) continue;
    auto t = c->Intersect(ray);
    if (!t || *t > maxDistance) continue;
    hits.push_back({c, &o, ray.GetPoint(*t), *t});
  }
  std::stable_sort(hits.begin(), hits.end(), [](const RaycastHit& a, const RaycastHit& b) {
    if (a.distance != b.distance) return a.distance < b.distance;
    return a.object->InstanceId() > b.object->InstanceId();
  });
  return hits;
}

std::optional<RaycastHit> Physics::Raycast(const Ray& ray, float maxDistance, unsigned layerMask) {
  auto hits = RaycastAll(ray, maxDistance, layerMask);
  if (hits.empty()) return std::nullopt;
  return hits.front();
}

bool Physics::Raycast(const Ray& ray, RaycastHit& hit, float maxDistance, unsigned layerMask) {
  auto found = Raycast(ray, maxDistance, layerMask);
  // On a miss the caller's `hit` keeps its old contents.
  if (found) hit = *found;
  return found.has_value();
}

}  // namespace platform

/*
 * Tests rays against flat and solid boxes and keeps the list of existing colliders, which
 * constructor and destructor update. BoxCollider2D meets the ray with the object's plane in world
 * space and then finds the hit's local coordinates, while BoxCollider carries the ray into local
 * space. Neither looks at the enabled state, so callers combine Intersect with takesHits.
 */
#include "platform/widgets/Collider.h"

#include <algorithm>
#include <cmath>

#include "platform/engine/Registry.h"

namespace platform {
namespace {

std::vector<Collider*>& Registry() {
  static std::vector<Collider*> all;
  return all;
}

constexpr float kTiny = 1e-12f;

}  // namespace

Collider::Collider() {
  Registry().push_back(this);
}

Collider::~Collider() {
  auto& all = Registry();
  all.erase(std::remove(all.begin(), all.end(), this), all.end());
}

const std::vector<Collider*>& Collider::All() {
  // This is the live list, not a copy: creating or destroying a collider while looping over it
  // invalidates the loop's iterators.
  return Registry();
}

void Collider::EnableColliders(SceneObject& root, bool enabled) {
  // Writes the same flag to each collider and remembers no earlier state, so switching a tree back
  // on also enables colliders that were off beforehand.
  for (Collider* c : root.GetComponentsInChildren<Collider>(true)) c->SetEnabled(enabled);
}

Rect BoxCollider2D::localBox() const {
  // With a widget present, center and size play no part. Otherwise fabs lets a negative size
  // describe the same box: center 10 and size -40 span -10 to 30.
  if (fitWidget)
    if (const auto* w = GetComponent<Widget>()) return w->localRect();
  return {center.x - std::fabs(size.x) / 2, center.y - std::fabs(size.y) / 2,
          center.x + std::fabs(size.x) / 2, center.y + std::fabs(size.y) / 2};
}

std::optional<float> BoxCollider2D::Intersect(const Ray& ray) const {
  // The rectangle's plane in world space: origin o, axes u and v of the object's x and y.
  Matrix4x4 m = transform().localToWorldMatrix();
  Vector3 o = m.MultiplyPoint({0, 0, 0});
  Vector3 u = m.MultiplyVector({1, 0, 0});
  Vector3 v = m.MultiplyVector({0, 1, 0});
  Vector3 n = Vector3::Cross(u, v);
  float facing = Vector3::Dot(ray.direction, n);
  float area = n.Length();
  // facing grows with area, so the edge-on limit is scaled by it and works alike for large and
  // small objects.
  if (area < kTiny || std::fabs(facing) < 1e-6f * area) return std::nullopt;  // squashed, or seen edge-on
  float t = Vector3::Dot(o - ray.origin, n) / facing;
  if (t < 0) return std::nullopt;
  // Local coordinates of the hit: solve p - o = a u + b v.
  Vector3 d = ray.GetPoint(t) - o;
  // u and v may be scaled or skewed, so plain projections are not enough and a 2x2 system is
  // solved. At scale 2 without skew, a hit 6 world units along x has du = 12, uu = vv = 4, and a =
  // 12 * 4 / 16 = 3.
  float uu = Vector3::Dot(u, u), uv = Vector3::Dot(u, v), vv = Vector3::Dot(v, v);
  float du = Vector3::Dot(d, u), dv = Vector3::Dot(d, v);
  float det = uu * vv - uv * uv;
  if (std::fabs(det) < kTiny) return std::nullopt;
  float a = (du * vv - dv * uv) / det;
  float b = (dv * uu - du * uv) / det;
  Rect box = localBox();
  if (!box.Contains({a, b})) return std::nullopt;
  return t;
}

Vector3 BoxCollider2D::worldCenter() const {
  Vector2 c = localBox().center();
  return transform().TransformPoint({c.x, c.y, 0});
}

std::optional<float> BoxCollider::Intersect(const Ray& ray) const {
  Matrix4x4 m = transform().localToWorldMatrix();
  Vector3 cx = m.MultiplyVector({1, 0, 0}), cy = m.MultiplyVector({0, 1, 0}),
          cz = m.MultiplyVector({0, 0, 1});
  if (std::fabs(Vector3::Dot(cx, Vector3::Cross(cy, cz))) < kTiny) return std::nullopt;  // squashed flat
  Matrix4x4 inv = m.InverseAffine();
  // The same ray in local space; its parameter still measures world distance.
  Vector3 o = inv.MultiplyPoint(ray.origin);
  Vector3 d = inv.MultiplyVector(ray.direction);
  const float lo[3] = {center.x - std::fabs(size.x) / 2, center.y - std::fabs(size.y) / 2,
                       center.z - std::fabs(size.z) / 2};
  const float hi[3] = {center.x + std::fabs(size.x) / 2, center.y + std::fabs(size.y) / 2,
                       center.z + std::fabs(size.z) / 2};
  const float os[3] = {o.x, o.y, o.z}, ds[3] = {d.x, d.y, d.z};
  // Starting tMin at 0 makes a ray that begins inside the box hit at distance 0, and makes a box
  // wholly behind the origin miss.
  float tMin = 0, tMax = Physics::kInfinity;
  for (int i = 0; i < 3; ++i) {
    // The ray runs parallel to this pair of faces: it misses unless it starts between them, and
    // dividing would be meaningless.
    if (std::fabs(ds[i]) < kTiny) {
      if (os[i] < lo[i] || os[i] > hi[i]) return std::nullopt;
      continue;
    }
    // Entry and exit for one axis: from -5 in direction 1, faces at -0.5 and 0.5 give 4.5 and 5.5.
    // A negative direction reverses them, hence the swap. The ray hits only if the intervals of
    // the axes overlap.
    float t1 = (lo[i] - os[i]) / ds[i], t2 = (hi[i] - os[i]) / ds[i];
    if (t1 > t2) std::swap(t1, t2);
    tMin = std::max(tMin, t1);
    tMax = std::min(tMax, t2);
    if (tMin > tMax) return std::nullopt;
  }
  return tMin;
}

REGISTER_COMPONENT(BoxCollider2D, center, size, fitWidget);
REGISTER_COMPONENT(BoxCollider, center, size);

}  // namespace platform

/*
 * Walks a smooth curve by distance along it. The constructor drops repeated points, then samples
 * each segment and stores the running length at each sample; PointAt turns a fraction into a
 * target length, finds it in that table by binary search and evaluates the curve there through
 * OnSegment. TweenPath gathers an ordered list of positions from scene objects.
 */
#include "platform/widgets/tween/TweenPath.h"

#include <algorithm>

#include "platform/engine/Registry.h"
#include "platform/engine/Scene.h"

namespace platform {
namespace {

// Gives p1 at u = 0 and p2 at u = 1; p0 and p3 only bend the curve between them.
Vector3 CatmullRom(Vector3 p0, Vector3 p1, Vector3 p2, Vector3 p3, float u) {
  const float u2 = u * u;
  const float u3 = u2 * u;
  return (p1 * 2.0f + (p2 - p0) * u + (p0 * 2.0f - p1 * 5.0f + p2 * 4.0f - p3) * u2 +
          (p1 * 3.0f - p0 - p2 * 3.0f + p3) * u3) *
         0.5f;
}

}  // namespace

CatmullRomPath::CatmullRomPath(const std::vector<Vector3>& points, int resolution)
    : resolution_(std::max(1, resolution)) {
  // Compares with the last point kept, so a point may come back later in the path, but two equal
  // ones never adjoin and no segment has zero length.
  for (const Vector3& p : points)
    if (points_.empty() || Vector3::Distance(points_.back(), p) > 1e-5f) points_.push_back(p);
  if (points_.size() < 2) return;
  const std::size_t segments = points_.size() - 1;
  lengths_.reserve(segments * static_cast<std::size_t>(resolution_) + 1);
  lengths_.push_back(0);
  Vector3 previous = points_.front();
  for (std::size_t s = 0; s < segments; ++s) {
    for (int k = 1; k <= resolution_; ++k) {
      // The last sample of a segment takes the node itself, so rounding in the cubic cannot move
      // it.
      Vector3 p = k == resolution_ ? points_[s + 1]
                                   : OnSegment(s, static_cast<float>(k) / static_cast<float>(resolution_));
      length_ += Vector3::Distance(previous, p);
      lengths_.push_back(length_);
      previous = p;
    }
  }
}

Vector3 CatmullRomPath::OnSegment(std::size_t s, float u) const {
  const std::size_t n = points_.size();
  const Vector3 p1 = points_[s];
  const Vector3 p2 = points_[s + 1];
  // Beyond the ends the curve continues straight.
  const Vector3 p0 = s > 0 ? points_[s - 1] : p1 * 2.0f - p2;
  const Vector3 p3 = s + 2 < n ? points_[s + 2] : p2 * 2.0f - p1;
  return CatmullRom(p0, p1, p2, p3, u);
}

Vector3 CatmullRomPath::PointAt(float fraction) const {
  if (points_.empty()) return {};
  // The negated test also sends NaN to the first point.
  if (points_.size() == 1 || !(fraction > 0)) return points_.front();
  if (fraction >= 1 || length_ <= 0) return points_.back();
  const float target = fraction * length_;
  // The first sample at or past the target length, and the one before it.
  auto it = std::lower_bound(lengths_.begin(), lengths_.end(), target);
  // Index 0 has no earlier sample to measure from, so the search result is kept between 1 and the
  // last index.
  std::size_t i = static_cast<std::size_t>(std::max<std::ptrdiff_t>(1, it - lengths_.begin()));
  i = std::min(i, lengths_.size() - 1);
  const float span = lengths_[i] - lengths_[i - 1];
  const float within = span > 0 ? (target - lengths_[i - 1]) / span : 0;
  const std::size_t sample = i - 1;
  // With resolution 10 and i = 14, sample 13 lies in segment 1 and u is (3 + within) / 10.
  const std::size_t segment = sample / static_cast<std::size_t>(resolution_);
  const float u = (static_cast<float>(sample % static_cast<std::size_t>(resolution_)) + within) /
                  static_cast<float>(resolution_);
  return OnSegment(segment, std::clamp(u, 0.0f, 1.0f));
}

std::vector<Vector3> TweenPath::Points() const {
  std::vector<Vector3> out;
  out.reserve(nodes.size());
  for (const auto& node : nodes)
    if (SceneObject* o = node.get(); o && !o->IsMarkedForDestroy()) out.push_back(o->transform().position());
  return out;
}

TweenPath* TweenPath::Find(std::string_view name) {
  for (TweenPath* path : Scene::FindObjectsOfType<TweenPath>(true))
    if (path->pathName == name) return path;
  return nullptr;
}

REGISTER_COMPONENT(TweenPath, pathName, nodes);

}  // namespace platform

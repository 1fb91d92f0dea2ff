// Paths for tweens: a Catmull-Rom curve through points, and named paths laid out as objects.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/engine/Component.h"
#include "platform/engine/Math.h"

namespace platform {

// A curve through every point in order (uniform Catmull-Rom; the ends continue straight), walked
// by the fraction of its length.
class CatmullRomPath {
 public:
  CatmullRomPath() = default;
  // Repeated neighbouring points count once. `resolution` samples per segment measure it.
  explicit CatmullRomPath(const std::vector<Vector3>& points, int resolution = 10);

  // The point at that fraction of the length (clamped to 0..1): the first point at 0, the
  // last at 1, each node on the way.
  Vector3 PointAt(float fraction) const;
  float length() const { return length_; }
  const std::vector<Vector3>& points() const { return points_; }
  bool empty() const { return points_.empty(); }

 private:
  Vector3 OnSegment(std::size_t segment, float u) const;

  std::vector<Vector3> points_;
  int resolution_ = 10;
  // Length from the start to each sample; resolution_ samples per segment, and the end.
  std::vector<float> lengths_;
  float length_ = 0;
};

// A named path: the world positions of its nodes, in order. Layouts give it as
//   {"type": "TweenPath", "pathName": "Throw", "nodes": ["Start", "Middle", "End"]}
class TweenPath : public Component {
 public:
  std::string pathName;
  std::vector<Ref<SceneObject>> nodes;

  // Positions of the nodes that still exist.
  std::vector<Vector3> Points() const;

  // The earliest-made path of that name, active or not; null when there is none.
  static TweenPath* Find(std::string_view name);
};

}  // namespace platform

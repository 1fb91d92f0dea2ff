// Movement along Catmull-Rom paths: through given points and through named paths of a layout.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "platform/engine/Resources.h"
#include "platform/engine/SceneObject.h"
#include "platform/widgets/tween/Tween.h"
#include "platform/widgets/tween/TweenPath.h"
#include "tests/support/TestEngine.h"

namespace {

using platform::PathOptions;
using platform::SceneObject;
using platform::TweenPath;
using platform::Tweens;
using platform::Vector3;
using testing_support::TestEngine;

// Measures to the recorded positions only, not to the curve between them, so callers must allow
// for about half a frame's travel. With nothing recorded it returns the huge start value, which
// fails their limits.
float Nearest(const std::vector<Vector3>& seen, Vector3 point) {
  float best = 1e9f;
  for (const Vector3& p : seen) best = std::min(best, Vector3::Distance(p, point));
  return best;
}

TEST(TweenPathMovement, PassesThroughEveryPointAtAnEvenSpeed) {
  TestEngine engine;
  auto& card = SceneObject::Create("Card");
  const std::vector<Vector3> points = {{100, 0, 0}, {100, 100, 0}, {0, 100, 0}};
  std::vector<Vector3> seen;
  // The path starts where the card stands, so the first given point is already the end of a leg.
  // The callback records one position a frame, which the count of 90 below relies on.
  Tweens::Path(card.transform(), points, 3.0).OnUpdate([&] { seen.push_back(card.transform().position()); });
  engine.RunFrames(90);

  ASSERT_EQ(seen.size(), 90u);
  EXPECT_EQ(seen.back(), points.back());
  // About 3.5 units a frame: some frame comes within half of that of each point.
  for (const Vector3& p : points) EXPECT_LT(Nearest(seen, p), 2.0f) << p.x << ", " << p.y;
  // A curve, not straight lines: it swings out past the corner's side.
  float right = 0;
  for (const Vector3& p : seen) right = std::max(right, p.x);
  // No given point has an x above 100, so straight legs could never pass this limit.
  EXPECT_GT(right, 101.0f);

  std::vector<float> steps;
  for (std::size_t i = 1; i < seen.size(); ++i) steps.push_back(Vector3::Distance(seen[i - 1], seen[i]));
  float mean = 0;
  for (float s : steps) mean += s;
  mean /= static_cast<float>(steps.size());
  // Equal steps of a Catmull-Rom parameter do not cover equal distances, so the movement has to be
  // measured out by length to keep each step within a tenth of the mean.
  for (float s : steps) EXPECT_NEAR(s, mean, mean * 0.1f);
}

TEST(TweenPathMovement, FollowsANamedPathOfALayoutInWorldOrLocalSpace) {
  TestEngine engine;
  SceneObject* table = platform::Resources::Instantiate("Tweens/Route");
  ASSERT_NE(table, nullptr);
  TweenPath* arc = TweenPath::Find("Arc");
  ASSERT_NE(arc, nullptr);
  ASSERT_EQ(arc->Points().size(), 3u);
  EXPECT_EQ(TweenPath::Find("Nowhere"), nullptr);
  const Vector3 b = table->Find("Route/B")->transform().position();
  const Vector3 c = table->Find("Route/C")->transform().position();

  auto& card = SceneObject::Create("Card");
  card.transform().SetPosition({10, 0, 0});
  auto& hand = SceneObject::Create("Hand");
  hand.transform().SetPosition({-20, 30, 0});
  auto& held = SceneObject::Create("Held", &hand);
  // Set in world space: under a parent at (-20, 30, 0), this is (30, -30, 0) in local space. The
  // two spaces differ, so mixing them up would show.
  held.transform().SetPosition({10, 0, 0});

  std::vector<Vector3> seen, seenHeld;
  Tweens::Path(card.transform(), "Arc", 1.0).OnUpdate([&] { seen.push_back(card.transform().position()); });
  PathOptions local;
  // The path's points are still world positions, so they have to be converted to the parent's
  // space for a local movement to pass the same places.
  local.local = true;
  Tweens::Path(held.transform(), "Arc", 1.0, local).OnUpdate([&] {
    seenHeld.push_back(held.transform().position());
  });
  engine.RunFrames(30);

  EXPECT_LT(Nearest(seen, b), 2.5f);
  EXPECT_EQ(card.transform().position(), c);
  EXPECT_LT(Nearest(seenHeld, b), 2.5f);
  // Going through the parent's space can cost some rounding, so this end has a small tolerance
  // while the card's is exact.
  EXPECT_LT(Vector3::Distance(held.transform().position(), c), 1e-3f);
}

TEST(TweenPathMovement, RelativePointsAreOffsetsFromTheStart) {
  TestEngine engine;
  auto& card = SceneObject::Create("Card");
  card.transform().SetPosition({5, 5, 0});
  std::vector<Vector3> seen;
  // Both offsets count from the start at (5, 5), not from one another: (20, 20) becomes (25, 25)
  // and (40, 0) becomes (45, 5).
  Tweens::Path(card.transform(), {{20, 20, 0}, {40, 0, 0}}, 1.0).SetRelative().OnUpdate([&] {
    seen.push_back(card.transform().position());
  });
  engine.RunFrames(30);
  // The two legs are about 57 units in 30 frames, nearly 2 a frame, so some frame falls within
  // about 1 of the middle point.
  EXPECT_LT(Nearest(seen, {25, 25, 0}), 1.5f);
  EXPECT_EQ(card.transform().position(), Vector3(45, 5, 0));
}

}  // namespace

// The spring movement of panels: it slows as it arrives, lands exactly on its target once, takes
// a new target while running, and leaves a hidden object where it was put.
#include "platform/widgets/tween/SpringPosition.h"

#include <gtest/gtest.h>

#include <cmath>

#include "platform/engine/SceneObject.h"
#include "tests/support/TestEngine.h"

namespace {

using platform::SceneObject;
using platform::SpringPosition;
using testing_support::TestEngine;

float X(const SceneObject& o) {
  return o.transform().localPosition().x;
}

TEST(SpringPositions, SlowsAsItArrivesAndLandsOnTheTargetOnce) {
  TestEngine engine;
  SceneObject& panel = SceneObject::Create("Panel");
  panel.transform().SetLocalPosition({1000, 0, 0});
  int finished = 0;
  SpringPosition& spring = SpringPosition::Begin(panel, {0, 0, 0}, 10);
  spring.onFinished.Add([&finished] { ++finished; });
  engine.RunFrames(1);
  const float first = 1000 - X(panel);
  engine.RunFrames(1);
  const float second = 1000 - first - X(panel);
  EXPECT_GT(first, 0);
  EXPECT_LT(second, first) << "each frame covers a share of what is left";
  // About 1 - e^(-10 t) of the way: a tenth of a second leaves about e^-1.
  engine.Step(0.1 - 2 * TestEngine::kFrame);
  EXPECT_NEAR(X(panel), 1000 * std::exp(-1.0F), 40);
  engine.Step(2);
  EXPECT_EQ(X(panel), 0) << "it lands on the target exactly";
  EXPECT_EQ(finished, 1);
  EXPECT_FALSE(spring.enabled());
}

TEST(SpringPositions, ANewBeginRetargetsAndAHiddenObjectStaysPut) {
  TestEngine engine;
  SceneObject& panel = SceneObject::Create("Panel");
  SpringPosition::Begin(panel, {-500, 0, 0}, 15);
  engine.RunFrames(2);
  SpringPosition& again = SpringPosition::Begin(panel, {300, 0, 0}, 50);
  EXPECT_EQ(panel.GetComponents<SpringPosition>().size(), 1U);
  engine.Step(1);
  EXPECT_EQ(X(panel), 300);

  SpringPosition::Begin(panel, {-1000, 0, 0}, 15);
  panel.SetActive(false);
  panel.transform().SetLocalPosition({1024, 0, 0});
  engine.Step(1);
  EXPECT_EQ(X(panel), 1024) << "no spring moves a hidden panel";
  EXPECT_TRUE(again.enabled());
}

}  // namespace

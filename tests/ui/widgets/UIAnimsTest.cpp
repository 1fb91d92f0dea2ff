// The shared slide presets of dialogs and the attention loops, on the manual clock.
#include "ui/widgets/UIAnims.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "platform/engine/Component.h"
#include "platform/engine/Scene.h"
#include "platform/engine/Time.h"
#include "platform/widgets/Label.h"
#include "platform/widgets/Panel.h"
#include "platform/widgets/tween/Tween.h"
#include "tests/support/TestEngine.h"

namespace {

using platform::SceneObject;
using platform::Vector3;
using testing_support::TestEngine;

// Runs the slide presets and the attention loops on a panel placed under an offset screen object,
// and samples its position, scale or alpha as the manual clock moves. The component here takes the
// place of a dialog: it counts the call made at the end of a slide instead of destroying itself,
// so the tests can tell none, one and repeated calls apart. Loops are judged at chosen moments,
// then again much later to see whether they still run or have really ended.
struct DestroyCounter : platform::Component, DestroyAfterAnimTarget {
  int calls = 0;
  void DestroyAfterAnim() override { ++calls; }
};

void ExpectNear(Vector3 actual, Vector3 expected, float tolerance = 0.01f) {
  EXPECT_NEAR(actual.x, expected.x, tolerance);
  EXPECT_NEAR(actual.y, expected.y, tolerance);
  EXPECT_NEAR(actual.z, expected.z, tolerance);
}

struct UIAnimsTest : ::testing::Test {
  TestEngine engine;
  SceneObject* screen = nullptr;
  SceneObject* panel = nullptr;

  void SetUp() override {
    screen = &SceneObject::Create("Screen");
    // The offset separates local from world positions: the panel's local (0, -600) is (100, -560)
    // in the world.
    screen->transform().SetLocalPosition({100, 40, 0});
    panel = &SceneObject::Create("Panel", screen);
    panel->transform().SetLocalPosition({0, -600, 0});
  }
};

struct SlideCase {
  const char* name;
  const UIAnims::MoveParams* params;
  // Where the panel ends, in world space (the screen sits at (100, 40)).
  Vector3 worldEnd;
  // Which way the curve leaves the straight line: ease-out-back passes the end, ease-in-back
  // first backs away from it.
  bool overshootsEnd;
  // How often the end of the slide may ask the panel to destroy itself: never for the way in, once
  // for the way out.
  int destroyCalls;
};

class UIAnimsSlide : public UIAnimsTest, public ::testing::WithParamInterface<SlideCase> {};

TEST_P(UIAnimsSlide, EndsOnItsPointInTheTimeEvenWithTheGameTimeStopped) {
  const SlideCase& c = GetParam();
  auto& counter = panel->AddComponent<DestroyCounter>();
  const float startY = panel->transform().position().y;
  const float endY = c.worldEnd.y;
  // Set before the move begins, so the slide can only get on if it runs on unscaled time.
  platform::Time::SetTimeScale(0);
  UIAnims::MoveTo(*panel, *c.params);

  float beyondEnd = 0, behindStart = 0;
  const auto track = [&] {
    const float y = panel->transform().position().y;
    // Progress along the way, 0 at the start and 1 at the end, whatever the distance. For the way
    // in, from -560 to 0, y = -280 gives 0.5 and y = 28 gives 1.05.
    const float along = (y - startY) / (endY - startY);
    beyondEnd = std::max(beyondEnd, along - 1);
    behindStart = std::max(behindStart, -along);
  };
  for (int frame = 0; frame < 10; ++frame) {
    engine.RunFrames(1);
    track();
  }
  EXPECT_EQ(counter.calls, 0) << "0.33 s is still on the way";
  // The eleventh frame takes the time to about 0.37 s, and by then the slide has to be over.
  engine.RunFrames(1);
  track();
  ExpectNear(panel->transform().position(), c.worldEnd);
  EXPECT_EQ(counter.calls, c.destroyCalls);
  if (c.overshootsEnd) {
    // Asks for a swing of more than 5% of the way, which is 28 units on the 560 of the way in.
    EXPECT_GT(beyondEnd, 0.05f);
    EXPECT_EQ(behindStart, 0);
  } else {
    EXPECT_GT(behindStart, 0.05f);
    // Not compared with exactly 0, because rounding in the division may put the end a hair above
    // 1.
    EXPECT_LT(beyondEnd, 1e-4f);
  }
  engine.Step(1);
  ExpectNear(panel->transform().position(), c.worldEnd);
  EXPECT_EQ(counter.calls, c.destroyCalls) << "the end is reached once";
}

// The way in ends at the world origin; a target taken relative to the screen would end at (100,
// 40) and fail.
INSTANTIATE_TEST_SUITE_P(Presets, UIAnimsSlide,
                         ::testing::Values(SlideCase{"In", &UIAnims::tweenInParams, {0, 0, 0}, true, 0},
                                           SlideCase{
                                               "Out", &UIAnims::tweenOutParams, {100, 820, 0}, false, 1}),
                         [](const auto& p) { return std::string(p.param.name); });

TEST_F(UIAnimsTest, AnOutMoveOfADestroyedPanelEndsQuietly) {
  panel->AddComponent<DestroyCounter>();
  UIAnims::MoveTo(*panel, UIAnims::tweenOutParams);
  engine.RunFrames(2);
  // Destroyed two frames into the slide, so both the moving object and the receiver of the end
  // call are gone before the end.
  platform::Destroy(panel);
  engine.Step(1);
  // The tween has to be dropped along with its panel, not merely run without effect.
  EXPECT_EQ(platform::Tweens::ActiveCount(), 0);
}

TEST_F(UIAnimsTest, BounceScalesToOnePointThreeAndBackForEver) {
  UIAnims::BounceObject(*panel);
  // Both start outside the expected range, so the first sample replaces them.
  float low = 2, high = 0;
  bool upAtQuarter = false;
  for (int frame = 1; frame <= 60; ++frame) {
    engine.RunFrames(1);
    const float scale = panel->transform().localScale().x;
    low = std::min(low, scale);
    high = std::max(high, scale);
    if (frame == 15) upAtQuarter = std::abs(scale - 1.0f) < 0.01f;  // 0.5 s: back at the start
  }
  EXPECT_NEAR(high, 1.3f, 0.02f);
  EXPECT_NEAR(low, 1.0f, 0.02f);
  EXPECT_TRUE(upAtQuarter);
  // A minute later the tween must still be there, which a loop with a small fixed number of rounds
  // would not manage.
  engine.Step(60);
  EXPECT_TRUE(platform::Tweens::IsTweening(*panel));
}

TEST_F(UIAnimsTest, FadeBounceFadesOutWithAQuadraticStartAndBackAgain) {
  auto& label = panel->AddComponent<platform::Label>();
  UIAnims::FadeBounce(*panel);
  // Half of a one-second fade: 1 - 0.5 * 0.5 = 0.75. The later checks fall on the turning points
  // at 1, 2 and 3 s.
  engine.Step(0.5);
  EXPECT_NEAR(label.alpha(), 0.75f, 0.03f) << "ease-in-quad has done a quarter at half time";
  engine.Step(0.5);
  EXPECT_NEAR(label.alpha(), 0.0f, 0.01f);
  engine.Step(1);
  EXPECT_NEAR(label.alpha(), 1.0f, 0.01f);
  engine.Step(1);
  EXPECT_NEAR(label.alpha(), 0.0f, 0.01f) << "it keeps going";
}

TEST_F(UIAnimsTest, UnFadeBounceBringsTheLabelBackInOneSecondAndKeepsIt) {
  auto& label = panel->AddComponent<platform::Label>();
  UIAnims::FadeBounce(*panel);
  // Stops in the middle of the fade, at about 1 - 0.7 * 0.7 = 0.51, so the way back starts from a
  // partly faded label.
  engine.Step(0.7);
  UIAnims::UnFadeBounce(*panel);
  engine.Step(1);
  EXPECT_NEAR(label.alpha(), 1.0f, 0.01f);
  // A bounce left running would be 4.7 s old here, 0.7 s into its third round, and show about 0.51
  // instead of 1.
  engine.Step(3);
  EXPECT_NEAR(label.alpha(), 1.0f, 0.01f) << "the bounce does not come back";
}

TEST_F(UIAnimsTest, FadesAPanelWhenThereIsNoWidget) {
  // With no label on the object, the fade has to fall back to the panel's own alpha.
  auto& own = panel->AddComponent<platform::Panel>();
  own.SetAlpha(0.2f);
  UIAnims::UnFadeBounce(*panel);
  engine.Step(0.5);
  EXPECT_GT(own.alpha(), 0.2f);
  EXPECT_LT(own.alpha(), 1.0f);
  // 1.1 s in total, just past the one second the fade takes.
  engine.Step(0.6);
  EXPECT_NEAR(own.alpha(), 1.0f, 1e-4f);
}

}  // namespace

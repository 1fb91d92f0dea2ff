// Tween components: configured by layouts, played forward and back, looping and waiting.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "platform/engine/Console.h"
#include "platform/engine/Resources.h"
#include "platform/engine/SceneObject.h"
#include "platform/engine/Time.h"
#include "platform/widgets/tween/TweenComponents.h"
#include "tests/support/TestEngine.h"

namespace {

using platform::ConsoleCapture;
using platform::Ease;
using platform::LogLevel;
using platform::Resources;
using platform::SceneObject;
using platform::TweenPosition;
using platform::TweenStyle;
using platform::Vector3;
using testing_support::TestEngine;

// Compares by component, so a failure shows which axis is off.
void ExpectNear(Vector3 actual, Vector3 expected, float tolerance = 1e-4f) {
  EXPECT_NEAR(actual.x, expected.x, tolerance);
  EXPECT_NEAR(actual.y, expected.y, tolerance);
  EXPECT_NEAR(actual.z, expected.z, tolerance);
}

// A position tween on a new object, 0 to 10 on x over a second, linear.
TweenPosition& Slider(int& finished) {
  auto& o = SceneObject::Create("Slider");
  auto& tween = o.AddComponent<TweenPosition>();
  tween.to = {10, 0, 0};
  // The counter is captured by reference and must outlive the last frame that can finish the
  // tween.
  tween.onFinished.Add([&finished] { ++finished; });
  return tween;
}

float X(const TweenPosition& t) {
  return t.transform().localPosition().x;
}

TEST(TweenComponents, PlayForwardAndBackFromALayout) {
  TestEngine engine;
  SceneObject* banner = Resources::Instantiate("Tweens/Slide");
  ASSERT_NE(banner, nullptr);
  auto* tween = banner->GetComponent<TweenPosition>();
  ASSERT_NE(tween, nullptr);
  EXPECT_EQ(tween->easing, Ease::QuadOut);
  // At the test engine's 30 frames a second this is 15 frames, which the counts below split into 7
  // + 8 and 14 + 1.
  EXPECT_EQ(tween->duration, 0.5f);
  int finished = 0;
  tween->onFinished.Add([&] { ++finished; });

  // Disabled in the layout: it waits to be played.
  engine.RunFrames(10);
  // Ten frames would have moved a running tween well away from here, so the layout's position
  // shows that it has not started.
  EXPECT_EQ(banner->transform().localPosition(), Vector3(0, -40, 0));

  tween->PlayForward();
  engine.RunFrames(7);
  EXPECT_GT(banner->transform().localPosition().y, -40);
  EXPECT_LT(banner->transform().localPosition().y, 0);
  engine.RunFrames(8);
  EXPECT_EQ(banner->transform().localPosition(), Vector3(0, 0, 0));
  EXPECT_EQ(finished, 1);
  EXPECT_FALSE(tween->isPlaying());
  engine.RunFrames(5);
  // The extra frames show that a finished tween does not report its end again.
  EXPECT_EQ(finished, 1);

  tween->PlayReverse();
  engine.RunFrames(14);
  // One frame short of the full way back, so playing in reverse takes as long as playing forward.
  EXPECT_NE(banner->transform().localPosition(), Vector3(0, -40, 0));
  engine.RunFrames(1);
  EXPECT_EQ(banner->transform().localPosition(), Vector3(0, -40, 0));
  EXPECT_EQ(finished, 2);
}

TEST(TweenComponents, ReversingMidwayGoesBackFromWhereItIs) {
  TestEngine engine;
  int finished = 0;
  TweenPosition& tween = Slider(finished);
  // Nothing calls PlayForward: a tween added from code is enabled and plays by itself. Half of its
  // 30 frames bring it to 5.
  engine.RunFrames(15);
  EXPECT_NEAR(X(tween), 5, 1e-4);
  // The way back starts from the progress made so far, so it takes the same 15 frames and not a
  // whole second.
  tween.PlayReverse();
  engine.RunFrames(14);
  EXPECT_GT(X(tween), 0);
  engine.RunFrames(1);
  EXPECT_EQ(X(tween), 0.0f);
  // Only the arrival back at the start counts; the forward run was cut short and never finished.
  EXPECT_EQ(finished, 1);
  EXPECT_FALSE(tween.isForward());
}

TEST(TweenComponents, LoopAndPingPongKeepPlaying) {
  struct Case {
    TweenStyle style;
    const char* name;
    bool risingInSecondLength;
  };
  for (const Case& c :
       {Case{TweenStyle::Loop, "loop", true}, Case{TweenStyle::PingPong, "ping-pong", false}}) {
    SCOPED_TRACE(c.name);
    TestEngine engine;
    int finished = 0;
    TweenPosition& tween = Slider(finished);
    tween.style = c.style;
    engine.RunFrames(30);
    // Exactly one length has passed: a loop has wrapped to its start, while a ping-pong stands at
    // its far end.
    EXPECT_EQ(X(tween), c.style == TweenStyle::PingPong ? 10.0f : 0.0f);
    engine.RunFrames(14);
    const float before = X(tween);
    engine.RunFrames(1);
    EXPECT_NEAR(X(tween), 5, 1e-3);
    // Both styles are at 5 after 45 frames, so only the direction tells them apart: the loop comes
    // up from about 4.67 and the ping-pong down from about 5.33.
    EXPECT_EQ(X(tween) > before, c.risingInSecondLength);
    engine.RunFrames(15);
    EXPECT_NEAR(X(tween), 0, 1e-3);
    engine.RunFrames(300);
    // Ten more lengths go by without a report, since the repeating styles have no end to announce.
    EXPECT_EQ(finished, 0);
    EXPECT_TRUE(tween.isPlaying());
  }
}

TEST(TweenComponents, DelayWaitsAtTheFirstPlayAndAfterAReset) {
  TestEngine engine;
  int finished = 0;
  TweenPosition& tween = Slider(finished);
  tween.delay = 0.5f;
  // A position that is neither end of the tween, to show whether it writes anything while it
  // waits. The delay is 15 frames: after 14 the object is still at -3, and the 15th puts it at the
  // start value.
  tween.transform().SetLocalPosition({-3, 0, 0});
  engine.RunFrames(14);
  EXPECT_EQ(X(tween), -3.0f);
  engine.RunFrames(1);
  EXPECT_EQ(X(tween), 0.0f);
  engine.RunFrames(15);
  EXPECT_NEAR(X(tween), 5, 1e-4);
  engine.RunFrames(15);
  EXPECT_EQ(X(tween), 10.0f);
  EXPECT_EQ(finished, 1);

  // The reset writes the start value at once, without waiting for a frame, and arms the delay
  // again. The second run therefore takes 15 frames of waiting and 30 of movement, like the first.
  tween.ResetToBeginning();
  EXPECT_EQ(X(tween), 0.0f);
  tween.PlayForward();
  engine.RunFrames(15);
  EXPECT_EQ(X(tween), 0.0f);
  engine.RunFrames(30);
  EXPECT_EQ(X(tween), 10.0f);
  EXPECT_EQ(finished, 2);
}

TEST(TweenComponents, IgnoringTimeScalePlaysWhileTheGameIsStopped) {
  TestEngine engine;
  int finished = 0;
  TweenPosition& scaled = Slider(finished);
  TweenPosition& unscaled = Slider(finished);
  unscaled.ignoreTimeScale = true;
  platform::Time::SetTimeScale(0);
  engine.RunFrames(30);
  EXPECT_EQ(X(scaled), 0.0f);
  EXPECT_EQ(X(unscaled), 10.0f);
  // Both sliders share the counter, so 1 means that only the unscaled one finished.
  EXPECT_EQ(finished, 1);
}

TEST(TweenComponents, BeginTweensFromTheCurrentValue) {
  TestEngine engine;
  auto& chip = SceneObject::Create("Chip");
  chip.transform().SetLocalScale({2, 2, 2});
  auto& scale = platform::TweenScale::Begin(chip, 0.5f, {4, 4, 4});
  // A whole turn ends in the orientation it started from, so blending between the two orientations
  // would not move at all. The angles have to be blended: after 15 of 30 frames the turn is at 180
  // degrees and the x axis points to -x.
  auto& turn = platform::TweenRotation::Begin(chip, 1.0f, {0, 0, 360});
  // Beginning again on the same object reuses its tween component instead of adding a second one
  // that would fight over the scale.
  EXPECT_EQ(&platform::TweenScale::Begin(chip, 0.5f, {4, 4, 4}), &scale);
  engine.RunFrames(15);
  EXPECT_EQ(chip.transform().localScale(), Vector3(4, 4, 4));
  // Halfway through a whole turn, not standing still.
  ExpectNear(chip.transform().localRotation() * Vector3{1, 0, 0}, {-1, 0, 0}, 1e-3f);
  engine.RunFrames(15);
  ExpectNear(chip.transform().localRotation() * Vector3{1, 0, 0}, {1, 0, 0}, 1e-3f);
  EXPECT_FALSE(turn.isPlaying());
}

TEST(TweenComponents, LayoutsWithUnknownNamesAreRefusedWithAClearLine) {
  struct Case {
    const char* layout;
    const char* field;
    const char* value;
  };
  for (const Case& c : {Case{"Tweens/BadEasing", "TweenScale.easing", "Wobbly"},
                        Case{"Tweens/BadStyle", "TweenRotation.style", "Bounce"}}) {
    SCOPED_TRACE(c.layout);
    TestEngine engine;
    // The capture has to exist before the layout is loaded, or the error line would be missed.
    ConsoleCapture console;
    EXPECT_EQ(Resources::Instantiate(c.layout), nullptr);
    EXPECT_TRUE(console.Contains(LogLevel::Error, c.field));
    // The message must quote the rejected value as well as name the field, so that the faulty
    // entry can be found in the layout.
    EXPECT_TRUE(console.Contains(LogLevel::Error, std::string("\"") + c.value + "\""));
  }
}

TEST(TweenComponents, ANegativeDurationIsLoggedAndPlaysInNoTime) {
  TestEngine engine;
  int finished = 0;
  TweenPosition& tween = Slider(finished);
  tween.duration = -2;
  ConsoleCapture console;
  engine.RunFrames(1);
  EXPECT_TRUE(console.Contains(LogLevel::Warning, "duration"));
  // The negative duration counts as zero: the first frame goes straight to the end and reports it
  // once.
  EXPECT_EQ(X(tween), 10.0f);
  EXPECT_EQ(finished, 1);
}

}  // namespace

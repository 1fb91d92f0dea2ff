// The tween library on the manual clock: timing, loops, callbacks, time scale, transforms and
// what ends a tween.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/engine/Component.h"
#include "platform/engine/Console.h"
#include "platform/engine/Routine.h"
#include "platform/engine/Scene.h"
#include "platform/engine/Time.h"
#include "platform/widgets/tween/Tween.h"
#include "tests/support/TestEngine.h"

namespace {

using platform::ConsoleCapture;
using platform::Ease;
using platform::Easing;
using platform::LogLevel;
using platform::LoopType;
using platform::Quaternion;
using platform::RotateMode;
using platform::SceneObject;
using platform::Time;
using platform::Tween;
using platform::Tweens;
using platform::Vector3;
using testing_support::TestEngine;

// Frames of 1/30 s until `seconds` have passed.
int FramesFor(double seconds) {
  // The 1e-9 absorbs rounding in the division: 1.0 s is 30 frames, but a quotient a hair above 30
  // would be rounded up to 31. A time between frames rounds up, so 0.25 s is 7.5 frames and gives
  // 8.
  return static_cast<int>(std::ceil(seconds / TestEngine::kFrame - 1e-9));
}

// The angle of the object's x axis in the xy plane, in degrees.
float AngleAboutZ(const Quaternion& q) {
  // Turns the unit x axis and reads its direction with atan2, so the result lies between -180 and
  // 180 and whole turns are lost: 370 degrees reads as 10.
  Vector3 x = q * Vector3{1, 0, 0};
  return std::atan2(x.y, x.x) * 180.0f / 3.14159265f;
}

// Brings an angle into the range above -180 up to and including 180. Applied to a difference of
// two readings it gives the short way round: from 170 to -170 is -340, which becomes 20.
float Wrapped(float degrees) {
  while (degrees > 180) degrees -= 360;
  while (degrees <= -180) degrees += 360;
  return degrees;
}

// For positions partway through a tween, where float rounding shows. Ends are compared with
// EXPECT_EQ instead, because a tween must land on its target and not just near it.
void ExpectNear(Vector3 actual, Vector3 expected, float tolerance = 1e-4f) {
  EXPECT_NEAR(actual.x, expected.x, tolerance);
  EXPECT_NEAR(actual.y, expected.y, tolerance);
  EXPECT_NEAR(actual.z, expected.z, tolerance);
}

TEST(Tweening, ReachesTheEndExactlyAtItsDurationUnderEveryEasing) {
  // One second is a whole number of frames, a quarter second is not: it lasts 7.5 frames, so the
  // eighth frame passes the end and the value must still stop at 12.
  for (double duration : {1.0, 0.25}) {
    for (Ease ease : Easing::kAll) {
      SCOPED_TRACE(std::string(Easing::Name(ease)) + " over " + std::to_string(duration) + " s");
      TestEngine engine;
      // The bounds start at the two ends of the range, so they move only if the setter receives a
      // value outside 2 to 12.
      float x = 2, low = 2, high = 12;
      int completions = 0;
      Tweens::To<float>([&] { return x; },
                        [&](float v) {
                          x = v;
                          low = std::min(low, v);
                          high = std::max(high, v);
                        },
                        12.0f, duration)
          .SetEase(ease)
          .OnComplete([&] { ++completions; });

      // One frame short of the end: 29 frames for a second, 7 for the quarter second (0.233 s).
      // The next frame must both write the end value and fire the callback.
      engine.RunFrames(FramesFor(duration) - 1);
      EXPECT_EQ(completions, 0);
      engine.RunFrames(1);
      EXPECT_EQ(x, 12.0f);
      EXPECT_EQ(completions, 1);
      // Curves that don't overshoot must keep every written value inside the range, rounding
      // included, hence no tolerance.
      if (!Easing::Overshoots(ease)) {
        EXPECT_GE(low, 2.0f);
        EXPECT_LE(high, 12.0f);
      } else if (duration == 1.0) {
        // Asked of the one-second run only, since the quarter second samples the curve at just
        // eight points and could step over the excursion.
        EXPECT_TRUE(low < 2 || high > 12) << "a back or elastic curve leaves the range on the way";
      }

      // A finished tween must be dropped, not merely stopped: it writes nothing more, completes no
      // second time and leaves the active count at zero.
      engine.RunFrames(10);
      EXPECT_EQ(x, 12.0f);
      EXPECT_EQ(completions, 1);
      EXPECT_EQ(Tweens::ActiveCount(), 0);
    }
  }
}

TEST(Tweening, PingPongLoopsTurnBackAndRestartLoopsStartOver) {
  struct Case {
    const char* name;
    int loops;
    LoopType type;
    // The value on the boundary between the first and second loop. Ping-pong shows the end, 10,
    // because the way back begins there; restart already shows the start of the next loop, 0.
    float atOneSecond;
    bool risingInSecondLoop;
    float last;
  };
  const Case cases[] = {
      {"ping-pong, odd loops end at the end", 3, LoopType::PingPong, 10, false, 10},
      {"ping-pong, even loops end at the start", 2, LoopType::PingPong, 10, false, 0},
      {"restart", 2, LoopType::Restart, 0, true, 10},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TestEngine engine;
    float x = -1;
    int loopsEnded = 0, completions = 0;
    Tweens::Value(0.0f, 10.0f, 1.0, [&](float v) { x = v; })
        .SetLoops(c.loops, c.type)
        .OnStepComplete([&] { ++loopsEnded; })
        .OnComplete([&] { ++completions; });

    // Half a loop, so 5. The next 15 frames reach the boundary exactly, where the step callback
    // must have fired once.
    engine.RunFrames(15);
    EXPECT_NEAR(x, 5, 1e-4);
    engine.RunFrames(15);
    EXPECT_NEAR(x, c.atOneSecond, 1e-4);
    EXPECT_EQ(loopsEnded, 1);
    // Frame 45 is the middle of the second loop, where both loop types give 5. The value of frame
    // 44 is kept to tell them apart: ping-pong comes down to 5, restart climbs to it.
    engine.RunFrames(14);
    const float before = x;
    engine.RunFrames(1);
    EXPECT_NEAR(x, 5, 1e-4);
    EXPECT_EQ(x > before, c.risingInSecondLoop);

    // 45 frames have run, so this stops one frame before the end: for three loops 90 - 46 = 44
    // more makes 89 of 90, for two loops 14 more makes 59 of 60.
    engine.RunFrames(30 * c.loops - 46);
    EXPECT_EQ(completions, 0);
    engine.RunFrames(1);
    EXPECT_EQ(x, c.last);
    // The last loop counts as a step too, so the step callback and the completion both fire on the
    // final frame.
    EXPECT_EQ(loopsEnded, c.loops);
    EXPECT_EQ(completions, 1);
  }
}

TEST(Tweening, EndlessLoopsNeverComplete) {
  TestEngine engine;
  float x = -1;
  int loopsEnded = 0, completions = 0;
  // A loop count of -1 means no end. The step callback still fires at each boundary, while
  // completion has no moment at which to fire.
  Tween tween = Tweens::Value(0.0f, 10.0f, 1.0, [&](float v) { x = v; })
                    .SetLoops(-1, LoopType::PingPong)
                    .OnStepComplete([&] { ++loopsEnded; })
                    .OnComplete([&] { ++completions; });
  // Ten whole loops and half of the eleventh: 315 frames, giving ten steps and a value of 5.
  engine.RunFrames(30 * 10 + 15);
  EXPECT_NEAR(x, 5, 1e-3);
  EXPECT_EQ(loopsEnded, 10);
  EXPECT_EQ(completions, 0);
  EXPECT_TRUE(tween.isActive());
}

TEST(Tweening, CompletionFiresOnceWhateverEndsIt) {
  struct Case {
    const char* name;
    int framesFirst;
    // What is done to the tween after framesFirst frames. It gets the handle, though the KillAll
    // case ignores it and goes through the library as a whole.
    std::function<void(Tween&)> then;
    int completions;
    float value;
  };
  const Case cases[] = {
      {"runs to its end", 30, [](Tween&) {}, 1, 10},
      {"completed twice midway", 10,
       [](Tween& t) {
         // The first call jumps to the end value and fires the callback at frame 10; the second
         // finds the tween already ended and must do nothing.
         t.Complete();
         t.Complete();
       },
       1, 10},
      {"killed with completion after it ended", 30, [](Tween& t) { t.Kill(true); }, 1, 10},
      {"every tween killed with completion", 10, [](Tween&) { Tweens::KillAll(true); }, 1, 10},
      {"killed without completion", 15, [](Tween& t) { t.Kill(); }, 0, 5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TestEngine engine;
    float x = 0;
    int completions = 0;
    // The handle is stored before OnComplete is added, because the callback captures it by
    // reference and calls it while the tween is ending.
    Tween tween = Tweens::Value(0.0f, 10.0f, 1.0, [&](float v) { x = v; });
    // The callback tries to end it again: that must not count twice.
    tween.OnComplete([&] {
      ++completions;
      // Both calls come from inside the completion itself, so the tween has to count as ended
      // before its callback runs; otherwise this would recurse or count twice.
      tween.Complete();
      Tweens::KillAll(true);
    });
    engine.RunFrames(c.framesFirst);
    c.then(tween);
    // More than the 20 frames the earliest interruption leaves over. A tween that had survived
    // would finish here and change the value or the count, such as the killed one that must stay
    // at 5.
    engine.RunFrames(40);
    EXPECT_EQ(completions, c.completions);
    EXPECT_NEAR(x, c.value, 1e-4);
    EXPECT_FALSE(tween.isActive());
  }
}

TEST(Tweening, TimeScaleSlowsOrFreezesScaledTweensOnly) {
  struct Case {
    double scale;
    float scaledAfterOneSecond;
    int delayedCallsAfterOneSecond;
  };
  // In one real second, scale 0.5 passes half a second: the value is at 5 and the 0.5 s call is
  // just due. Scale 2 passes two seconds, and the value stops at 10 instead of running on to 20.
  const Case cases[] = {{0, 0, 0}, {0.5, 5, 1}, {2, 10, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "time scale " << c.scale);
    TestEngine engine;
    Time::SetTimeScale(c.scale);
    // Starts at -1, outside the tweened range. At scale 0 the expected value is 0, so the tween
    // must write its start value even though no scaled time passes.
    float scaled = -1, unscaled = -1;
    int scaledCalls = 0, unscaledCalls = 0;
    Tweens::Value(0.0f, 10.0f, 1.0, [&](float v) { scaled = v; });
    Tweens::Value(0.0f, 10.0f, 1.0, [&](float v) { unscaled = v; }).SetIgnoreTimeScale();
    Tweens::DelayedCall(0.5, [&] { ++scaledCalls; });
    Tweens::DelayedCall(0.5, [&] { ++unscaledCalls; }).SetIgnoreTimeScale();

    engine.RunFrames(30);
    EXPECT_NEAR(scaled, c.scaledAfterOneSecond, 1e-4);
    // The unscaled tween ends after 30 frames at every scale, including 0.
    EXPECT_EQ(unscaled, 10.0f);
    EXPECT_EQ(scaledCalls, c.delayedCallsAfterOneSecond);
    EXPECT_EQ(unscaledCalls, 1);

    // Back at normal speed, another second is enough for the frozen tween to run its full length.
    // The delayed call reaches one in each case: fired now if it was frozen, not repeated if it
    // had fired before.
    Time::SetTimeScale(1);
    engine.RunFrames(30);
    EXPECT_EQ(scaled, 10.0f);
    EXPECT_EQ(scaledCalls, 1);
  }
}

TEST(Tweening, DelayWaitsAndTheStartIsReadWhenItEnds) {
  TestEngine engine;
  auto& card = SceneObject::Create("Card");
  int starts = 0, completions = 0;
  Tweens::LocalMove(card.transform(), {10, 0, 0}, 1.0)
      .SetDelay(0.5)
      .OnStart([&] { ++starts; })
      .OnComplete([&] { ++completions; });

  // 9 of the 15 delay frames. Neither the position nor the start callback may be touched yet.
  engine.RunFrames(9);
  EXPECT_EQ(card.transform().localPosition(), Vector3(0, 0, 0));
  EXPECT_EQ(starts, 0);
  // Moved during the delay: the tween starts from here.
  card.transform().SetLocalPosition({4, 0, 0});
  // Frame 15 ends the delay: the start callback fires and the current position, 4, becomes the
  // start. No tween time has passed, so the card has not moved.
  engine.RunFrames(6);
  EXPECT_EQ(starts, 1);
  EXPECT_EQ(card.transform().localPosition(), Vector3(4, 0, 0));
  // Halfway from 4 to 10 is 7. Had the start been read when the tween was made, at 0, this would
  // be 5.
  engine.RunFrames(15);
  ExpectNear(card.transform().localPosition(), {7, 0, 0});
  // Delay and duration together make 45 frames; this stops at 44.
  engine.RunFrames(14);
  EXPECT_EQ(completions, 0);
  engine.RunFrames(1);
  EXPECT_EQ(card.transform().localPosition(), Vector3(10, 0, 0));
  EXPECT_EQ(completions, 1);
  EXPECT_EQ(starts, 1);
}

TEST(Tweening, RelativeMovesAddToWhereTheyStart) {
  TestEngine engine;
  auto& card = SceneObject::Create("Card");
  card.transform().SetLocalPosition({3, 3, 0});
  // The target is an offset from the start, so {3, 3, 0} leads to {13, -2, 0}, with {8, 0.5, 0} at
  // half time.
  Tweens::LocalMove(card.transform(), {10, -5, 0}, 1.0).SetRelative();
  // Starts when the first ends, from where it left the card.
  Tweens::LocalMove(card.transform(), {10, -5, 0}, 1.0).SetRelative().SetDelay(1.0);

  engine.RunFrames(15);
  ExpectNear(card.transform().localPosition(), {8, 0.5f, 0});
  engine.RunFrames(15);
  // Both tweens meet on frame 30: the first has to write its end before the second reads its
  // start. A start taken earlier would shift the second move, which is expected to run from {13,
  // -2, 0} to {23, -7, 0}.
  EXPECT_EQ(card.transform().localPosition(), Vector3(13, -2, 0));
  engine.RunFrames(15);
  ExpectNear(card.transform().localPosition(), {18, -4.5f, 0});
  engine.RunFrames(15);
  EXPECT_EQ(card.transform().localPosition(), Vector3(23, -7, 0));
}

TEST(Tweening, TurnsGoTheWayTheirModeSays) {
  struct Case {
    const char* name;
    float startZ;
    Vector3 to;
    RotateMode mode;
    bool relative;
    // Signed degrees travelled over the whole tween, not the final angle: -450 ends facing the
    // same way as -90 but turns once more.
    float turned;
  };
  const Case cases[] = {
      {"relative 720 spins twice", 0, {0, 0, 720}, RotateMode::Shortest, true, 720},
      {"relative -400 from 30", 30, {0, 0, -400}, RotateMode::Beyond360, true, -400},
      {"beyond 360 to -450", 0, {0, 0, -450}, RotateMode::Beyond360, false, -450},
      {"shortest to 270 turns back 90", 0, {0, 0, 270}, RotateMode::Shortest, false, -90},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TestEngine engine;
    auto& wheel = SceneObject::Create("Wheel");
    wheel.transform().SetLocalEulerAngles({0, 0, c.startZ});
    // Adds up the turn frame by frame, since one reading can't show full turns. This works while a
    // frame turns less than 180 degrees; the fastest case does 720 over 60 frames, 12 each.
    float total = 0;
    float last = AngleAboutZ(wheel.transform().localRotation());
    Tweens::LocalRotate(wheel.transform(), c.to, 2.0, c.mode).SetRelative(c.relative).OnUpdate([&] {
      const float now = AngleAboutZ(wheel.transform().localRotation());
      total += Wrapped(now - last);
      last = now;
    });
    // A quarter of the two seconds. With no easing set, a quarter of the turn must be done, which
    // also catches a tween that goes the wrong way first.
    engine.RunFrames(15);
    EXPECT_NEAR(total, c.turned / 4, 0.05f);
    engine.RunFrames(45);
    EXPECT_NEAR(total, c.turned, 0.05f);
    // The final orientation is checked separately from the distance. From 30 by -400 gives -370,
    // which must face the same way as -10.
    EXPECT_NEAR(Wrapped(AngleAboutZ(wheel.transform().localRotation()) - (c.startZ + c.turned)), 0, 0.05f);
  }
}

TEST(Tweening, KillingAnObjectsTweensLeavesOtherObjectsTweening) {
  for (bool complete : {false, true}) {
    SCOPED_TRACE(complete ? "killed with completion" : "killed where they are");
    TestEngine engine;
    auto& a = SceneObject::Create("A");
    auto& b = SceneObject::Create("B");
    int completedA = 0, completedB = 0;
    float value = 0;
    Tweens::LocalMove(a.transform(), {10, 0, 0}, 1.0).OnComplete([&] { ++completedA; });
    Tweens::Scale(a.transform(), 3.0f, 1.0).OnComplete([&] { ++completedA; });
    // A value tween belongs to no object by itself. SetTarget ties it to A, so that killing A's
    // tweens reaches it along with the move and the scale.
    Tweens::Value(0.0f, 1.0f, 1.0, [&](float v) { value = v; }).SetTarget(a).OnComplete([&] {
      ++completedA;
    });
    Tweens::LocalMove(b.transform(), {10, 0, 0}, 1.0).OnComplete([&] { ++completedB; });

    engine.RunFrames(15);
    // Returns how many tweens it ended. The effect is immediate: the checks below run without
    // another frame.
    EXPECT_EQ(Tweens::Kill(a, complete), 3);
    EXPECT_FALSE(Tweens::IsTweening(a));
    EXPECT_TRUE(Tweens::IsTweening(b));
    if (complete) {
      EXPECT_EQ(a.transform().localPosition(), Vector3(10, 0, 0));
      EXPECT_EQ(a.transform().localScale(), Vector3(3, 3, 3));
      EXPECT_EQ(value, 1.0f);
      EXPECT_EQ(completedA, 3);
    } else {
      ExpectNear(a.transform().localPosition(), {5, 0, 0});
      EXPECT_EQ(completedA, 0);
    }
    // The position is noted so the next 30 frames, twice what the tweens had left, can show that
    // nothing still moves A. B finishes in the same time.
    const Vector3 left = a.transform().localPosition();
    engine.RunFrames(30);
    EXPECT_EQ(a.transform().localPosition(), left);
    EXPECT_EQ(completedA, complete ? 3 : 0);
    EXPECT_EQ(completedB, 1);
    // Nothing is left to end, so a second kill counts 0.
    EXPECT_EQ(Tweens::Kill(a), 0);
  }
}

// An empty component, used where a test needs a component as a tween's target or as the host of a
// routine.
struct Holder : platform::Component {};

TEST(Tweening, TweensOfDestroyedTargetsEndQuietly) {
  TestEngine engine;
  auto& card = SceneObject::Create("Card");
  auto& other = SceneObject::Create("Other");
  // The second tween is tied to a component, not to its object. Destroying the holder alone must
  // end it while Other lives on.
  auto& holder = other.AddComponent<Holder>();
  int completions = 0;
  Tween move = Tweens::LocalMove(card.transform(), {10, 0, 0}, 1.0).OnComplete([&] { ++completions; });
  Tween tied =
      Tweens::Value(0.0f, 1.0f, 1.0, [](float) {}).SetTarget(holder).OnComplete([&] { ++completions; });
  engine.RunFrames(10);

  ConsoleCapture console;
  platform::Scene::Destroy(&card);
  platform::Scene::Destroy(&holder);
  // The tweens end with the Destroy calls, before any further frame, so no setter can run on a
  // destroyed target.
  EXPECT_FALSE(move.isActive());
  EXPECT_FALSE(tied.isActive());
  // Long enough for both to have finished if they had survived. Losing a target is neither a
  // completion nor worth a console line.
  engine.RunFrames(40);
  EXPECT_EQ(completions, 0);
  EXPECT_EQ(Tweens::ActiveCount(), 0);
  EXPECT_TRUE(console.Lines().empty());
  // Handles of ended tweens stay safe to use.
  move.Complete();
  tied.Kill(true);
  EXPECT_EQ(completions, 0);
}

TEST(Tweening, PausedTweenHoldsItsPlace) {
  TestEngine engine;
  float x = 0;
  Tween tween = Tweens::Value(0.0f, 10.0f, 1.0, [&](float v) { x = v; });
  engine.RunFrames(15);
  tween.Pause();
  // Twice the time the tween had left. Paused frames don't count, so it resumes at 5 with 15
  // frames to go: 14 leave it short, one more ends it.
  engine.RunFrames(30);
  EXPECT_NEAR(x, 5, 1e-4);
  EXPECT_FALSE(tween.isPlaying());
  tween.Play();
  engine.RunFrames(14);
  EXPECT_LT(x, 10);
  engine.RunFrames(1);
  EXPECT_EQ(x, 10.0f);
}

TEST(Tweening, ShakeStaysWithinItsStrengthAndEndsWhereItBegan) {
  // Each call builds its own engine and camera, so two calls share nothing but what they pass out
  // through the references.
  auto run = [](std::vector<Vector3>& offsets, Quaternion& endRotation) {
    TestEngine engine;
    auto& camera = SceneObject::Create("Camera");
    const Vector3 origin{5, 5, 5};
    const Quaternion tilt = Quaternion::Euler({0, 0, 30});
    camera.transform().SetLocalPosition(origin);
    camera.transform().SetLocalRotation(tilt);
    // The update callback runs after the frame's position has been written, so it records the
    // offset actually shown. The last frame is recorded as well.
    Tweens::ShakePosition(camera.transform(), 1.0, {10, 4, 0}, 10).OnUpdate([&] {
      offsets.push_back(camera.transform().localPosition() - origin);
    });
    Tweens::ShakeRotation(camera.transform(), 1.0, {0, 0, 15}, 10);
    float widest = 0;
    // Steps singly to sample the rotation after each frame, and stops before the thirtieth, which
    // must bring back the starting tilt.
    for (int i = 0; i < 29; ++i) {
      engine.RunFrames(1);
      widest = std::max(widest, std::fabs(Wrapped(AngleAboutZ(camera.transform().localRotation()) - 30)));
    }
    EXPECT_LE(widest, 15.001f);
    // Guards against a shake that does nothing and so stays within its limit by standing still.
    EXPECT_GT(widest, 3.0f);
    engine.RunFrames(1);
    EXPECT_EQ(camera.transform().localPosition(), origin);
    endRotation = camera.transform().localRotation();
    EXPECT_EQ(endRotation, tilt);
  };
  std::vector<Vector3> offsets;
  Quaternion end;
  run(offsets, end);
  // One update per frame for one second, the closing one included.
  ASSERT_EQ(offsets.size(), 30u);
  float widest = 0;
  int turns = 0;
  for (std::size_t i = 0; i < offsets.size(); ++i) {
    EXPECT_LE(std::fabs(offsets[i].x), 10.0001f);
    EXPECT_LE(std::fabs(offsets[i].y), 4.0001f);
    // An axis with strength 0 must not move at all, so no tolerance here.
    EXPECT_EQ(offsets[i].z, 0.0f);
    widest = std::max(widest, std::fabs(offsets[i].x));
    // A negative product means the camera crossed its origin between two frames. The final offset
    // is zero and adds no turn.
    if (i > 0 && offsets[i].x * offsets[i - 1].x < 0) ++turns;
  }
  EXPECT_GT(widest, 3.0f);
  EXPECT_GE(turns, 4) << "ten shakes a second go back and forth";

  // The same shake in a fresh run moves the same way.
  std::vector<Vector3> again;
  run(again, end);
  EXPECT_EQ(again, offsets);
}

// Makes a tween in its first Update.
struct StartsATween : platform::Component {
  // Must be set before the first frame, because Update hands it on to the tween's callback.
  int* completions = nullptr;
  bool made = false;
  void Update() override {
    // Update runs every frame; without the flag, each would add another tween and the count would
    // pass one.
    if (made) return;
    made = true;
    // Copies the pointer into the callback, so the callback doesn't reach back into the component.
    Tweens::Value(0.0f, 1.0f, 0.5, [](float) {}).OnComplete([c = completions] { ++*c; });
  }
};

TEST(Tweening, ATweenMadeDuringAFrameCountsItsTimeFromTheNextFrame) {
  TestEngine engine;
  int completions = 0;
  SceneObject::Create("Starter").AddComponent<StartsATween>().completions = &completions;
  // The tween lasts 15 frames, counted from frame 2 to frame 16. If the frame it was made in
  // counted, it would already be complete after the 14 that follow.
  engine.RunFrames(1);  // made here
  engine.RunFrames(14);
  EXPECT_EQ(completions, 0);
  engine.RunFrames(1);
  EXPECT_EQ(completions, 1);
}

platform::Routine AwaitTween(Tween tween, bool* after) {
  // Suspends until the tween ends. The handle is taken by value, so the coroutine keeps its own
  // copy while it waits; the flag must outlive the routine.
  co_await tween;
  *after = true;
}

TEST(Tweening, ARoutineCanWaitForATween) {
  TestEngine engine;
  auto& host = SceneObject::Create("Host").AddComponent<Holder>();
  bool after = false;
  host.StartRoutine(AwaitTween(Tweens::Value(0.0f, 1.0f, 0.5, [](float) {}), &after));
  engine.RunFrames(14);
  EXPECT_FALSE(after);
  // The tween ends on frame 15. The second frame leaves room for the routine to resume one frame
  // later.
  engine.RunFrames(2);
  EXPECT_TRUE(after);
}

TEST(Tweening, BadSettingsAreLoggedAndNothingBreaks) {
  TestEngine engine;
  auto& card = SceneObject::Create("Card");
  ConsoleCapture console;

  float x = 0;
  // A negative duration is warned about but the tween is still made; it goes straight to its end,
  // so x is 10 after the first frame.
  Tweens::Value(0.0f, 10.0f, -1.0, [&](float v) { x = v; });
  EXPECT_TRUE(console.Contains(LogLevel::Warning, "duration"));
  Tweens::Value(0.0f, 1.0f, 1.0, [](float) {}).SetDelay(std::numeric_limits<double>::quiet_NaN());
  EXPECT_TRUE(console.Contains(LogLevel::Warning, "delay"));

  // Without a getter there is no start value to read, so the handle comes back empty.
  Tween none = Tweens::To<float>(
      nullptr, [](float) {}, 1.0f, 1.0);
  EXPECT_FALSE(none.isValid());
  // Settings chained on an empty handle must do nothing and still return something to chain on.
  // The callback fails the test if it is ever kept and called.
  none.SetEase(Ease::BackOut).SetDelay(1).OnComplete([] { FAIL() << "an empty handle has no tween"; });
  none.Complete();
  // A path without points and an unknown path name both give empty handles; the name appears in
  // the warning.
  EXPECT_FALSE(Tweens::Path(card.transform(), std::vector<Vector3>{}, 1.0).isValid());
  EXPECT_FALSE(Tweens::Path(card.transform(), "Nowhere", 1.0).isValid());
  EXPECT_TRUE(console.Contains(LogLevel::Warning, "Nowhere"));

  int completions = 0;
  // An exception from the update callback is logged and the tween goes on, so this is the one
  // completion counted at the end.
  Tweens::Value(0.0f, 1.0f, 0.5, [](float) {
  }).OnUpdate([] {
      throw std::runtime_error("update broke");
    }).OnComplete([&] { ++completions; });
  // An exception from the setter ends the tween instead: no completion, and one log line, because
  // the setter isn't called again on later frames.
  Tween broken = Tweens::Value(0.0f, 1.0f, 0.5, [](float) {
                   throw std::runtime_error("setter broke");
                 }).OnComplete([&] { ++completions; });

  engine.RunFrames(1);
  EXPECT_EQ(x, 10.0f);
  EXPECT_TRUE(console.Contains(LogLevel::Error, "update broke"));
  EXPECT_TRUE(console.Contains(LogLevel::Error, "setter broke"));
  EXPECT_FALSE(broken.isActive());
  // Frame 16, one past the half second both tweens were given.
  engine.RunFrames(15);
  EXPECT_EQ(completions, 1);
  EXPECT_EQ(console.Count("setter broke"), 1);
}

}  // namespace

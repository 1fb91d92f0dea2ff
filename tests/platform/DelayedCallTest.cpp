// Delayed and repeating calls on a component: when they run, on which clock, and how they end.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/engine/Component.h"
#include "platform/engine/Console.h"
#include "platform/engine/Scene.h"
#include "platform/engine/Time.h"
#include "tests/support/TestEngine.h"

namespace {

using platform::Component;
using platform::ConsoleCapture;
using platform::InvokeHandle;
using platform::LogLevel;
using platform::SceneObject;
using platform::Time;
using platform::TimeBase;
using testing_support::TestEngine;
using FrameList = std::vector<std::int64_t>;

// Slack for rounding when clock readings, which are sums of frame lengths, are compared with exact
// delays.
constexpr double kEps = 1e-9;

// Lets a test run code inside Update without its own component type.
struct Caller : Component {
  std::function<void(Caller&)> onUpdate;
  void Update() override {
    // Calling an empty std::function throws, and most tests leave the hook unset.
    if (onUpdate) onUpdate(*this);
  }
};

Caller& MakeCaller(const std::string& name) {
  return SceneObject::Create(name).AddComponent<Caller>();
}

// When each call ran, on both clocks.
struct Calls {
  // The three lists grow together, so one index means the same run in each of them.
  std::vector<double> game, real;
  FrameList frames;
  int count() const { return static_cast<int>(frames.size()); }
};

// The returned function keeps the bare pointer, so the Calls must outlive every scheduled call.
// The tests therefore declare their Calls before the engine, which is destroyed first.
std::function<void()> Record(Calls* calls) {
  return [calls] {
    calls->game.push_back(Time::time());
    calls->real.push_back(Time::realtimeSinceStartup());
    calls->frames.push_back(Time::frameCount());
  };
}

double Now(TimeBase base) {
  return base == TimeBase::Game ? Time::time() : Time::realtimeSinceStartup();
}

const char* Name(TimeBase base) {
  return base == TimeBase::Game ? "game time" : "real time";
}

// Checks a window on the call's own clock: not before the delay has passed, and less than one
// frame after it.
TEST(DelayedCall, CallRunsOnceWhenItsDelayHasPassed) {
  struct Case {
    TimeBase base;
    double delay;
    double scale;
  };
  // Scale 0 is paired with real time only, because the game time cases divide by the scale below.
  const Case cases[] = {
      {TimeBase::Game, 0.5, 1}, {TimeBase::Game, 2, 1},   {TimeBase::Game, 1, 0.5},  {TimeBase::Game, 1, 2.5},
      {TimeBase::Real, 1, 1},   {TimeBase::Real, 1, 0.5}, {TimeBase::Real, 0.25, 3}, {TimeBase::Real, 0.7, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << Name(c.base) << ", delay " << c.delay << ", scale " << c.scale);
    Calls calls;
    TestEngine engine;
    auto& caller = MakeCaller("Caller");
    engine.RunFrames(1);
    Time::SetTimeScale(c.scale);
    const double made = Now(c.base);
    caller.Invoke(Record(&calls), c.delay, c.base);
    // Step is given real seconds, so a game delay is divided by the scale. A delay of 1 at scale
    // 0.5 needs 2 seconds, and one more is added as margin.
    engine.Step(c.base == TimeBase::Game ? c.delay / c.scale + 1 : c.delay + 1);
    ASSERT_EQ(calls.count(), 1);
    const double ran = c.base == TimeBase::Game ? calls.game[0] : calls.real[0];
    // A frame moves game time by its length times the scale, so the allowed lateness grows with
    // the scale as well.
    const double perFrame = TestEngine::kFrame * (c.base == TimeBase::Game ? c.scale : 1);
    EXPECT_GE(ran - made, c.delay - kEps);
    EXPECT_LT(ran - made, c.delay + perFrame + kEps);
    // Three more seconds would show a second run if the call were repeating.
    engine.Step(3);
    EXPECT_EQ(calls.count(), 1);
  }
}

// Schedules itself again at once every time it runs.
void Again(Caller* caller, Calls* calls, double delay) {
  // Recording comes before rescheduling, so each link of the chain leaves exactly one frame
  // number.
  Record(calls)();
  caller->Invoke([caller, calls, delay] { Again(caller, calls, delay); }, delay);
}

TEST(DelayedCall, ImmediateCallWaitsForTheNextFrame) {
  struct Case {
    const char* name;
    bool fromUpdate;
    double delay;
  };
  const Case cases[] = {
      {"made between frames", false, 0},
      {"made in Update", true, 0},
      {"negative delay", false, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Calls calls;
    TestEngine engine;
    auto& caller = MakeCaller("Caller");
    engine.RunFrames(2);
    if (c.fromUpdate) {
      caller.onUpdate = [&calls, delay = c.delay](Caller& self) {
        // Two frames have run already, so this is the first of the five below. Without the check
        // each Update would start another chain.
        if (Time::frameCount() == 3)
          self.Invoke([&self, &calls, delay] { Again(&self, &calls, delay); }, delay);
      };
    } else {
      caller.Invoke([&caller, &calls, delay = c.delay] { Again(&caller, &calls, delay); }, c.delay);
    }
    engine.RunFrames(5);
    // A call that schedules itself at once runs once a frame, never twice in one.
    EXPECT_EQ(calls.frames, c.fromUpdate ? (FrameList{4, 5, 6, 7}) : (FrameList{3, 4, 5, 6, 7}));
  }
}

TEST(DelayedCall, RepeatingCallRunsFirstAfterItsDelayThenEveryPeriod) {
  struct Case {
    TimeBase base;
    double delay;
    double period;
    int runs;
  };
  const Case cases[] = {
      {TimeBase::Game, 0, 0.5, 4}, {TimeBase::Game, 1, 0.25, 10}, {TimeBase::Game, 0.1, 0.7, 6},
      {TimeBase::Real, 0.3, 1, 3}, {TimeBase::Real, 2, 0.2, 12},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << Name(c.base) << ", delay " << c.delay << ", period " << c.period);
    Calls calls;
    TestEngine engine;
    auto& caller = MakeCaller("Caller");
    engine.RunFrames(1);
    const double made = Now(c.base);
    InvokeHandle h = caller.InvokeRepeating(Record(&calls), c.delay, c.period, c.base);
    // Half a period past the last expected run, so no run sits on the edge.
    engine.Step(c.delay + (c.runs - 0.5) * c.period);
    ASSERT_EQ(calls.count(), c.runs);
    const auto& ran = c.base == TimeBase::Game ? calls.game : calls.real;
    for (int k = 0; k < c.runs; ++k) {
      SCOPED_TRACE(testing::Message() << "run " << k);
      // Due times count from the moment of scheduling, not from the previous run, so lateness must
      // not add up. With delay 0.1 and period 0.7, the run with index 5 is due at 3.6.
      const double due = c.delay + k * c.period;
      EXPECT_GE(ran[k] - made, due - kEps);
      EXPECT_LT(ran[k] - made, due + TestEngine::kFrame + kEps);
    }
    // A repeating call stays pending after its runs; it doesn't end by itself.
    EXPECT_TRUE(caller.IsInvoking(h));
  }
}

TEST(DelayedCall, GameTimeCallsHoldAtTimeScaleZeroAndRealTimeCallsGoOn) {
  Calls gameOnce, gameRepeat, realOnce, realRepeat;
  TestEngine engine;
  auto& caller = MakeCaller("Caller");
  engine.RunFrames(1);
  Time::SetTimeScale(0);
  caller.Invoke(Record(&gameOnce), 0.5);
  caller.InvokeRepeating(Record(&gameRepeat), 0.5, 0.5);
  caller.Invoke(Record(&realOnce), 0.5, TimeBase::Real);
  caller.InvokeRepeating(Record(&realRepeat), 0.5, 0.5, TimeBase::Real);
  // Real time still passes at scale 0. The repeating real call is due at 0.5, 1, 1.5 and 2, which
  // makes four runs, and the next would be at 2.5.
  engine.Step(2.25);
  EXPECT_EQ(gameOnce.count(), 0);
  EXPECT_EQ(gameRepeat.count(), 0);
  EXPECT_EQ(realOnce.count(), 1);
  EXPECT_EQ(realRepeat.count(), 4);

  Time::SetTimeScale(1);
  // The held game calls keep their full delay of 0.5, so 0.6 seconds at scale 1 bring one run of
  // each. The second repeat is due only at 1.
  engine.Step(0.6);
  EXPECT_EQ(gameOnce.count(), 1);
  EXPECT_EQ(gameRepeat.count(), 1);
}

TEST(DelayedCall, LongFrameAdvancesRealTimeCallsFullyAndGameTimeCallsByAThirdOfASecond) {
  Calls game, real;
  TestEngine engine;
  auto& caller = MakeCaller("Caller");
  engine.RunFrames(1);
  caller.Invoke(Record(&game), 1);
  caller.Invoke(Record(&real), 1, TimeBase::Real);
  // The next frame sees a jump of 10 seconds. That covers the real delay of 1, but game time moves
  // by no more than a third of a second in it.
  engine.AdvanceClock(10);
  engine.RunFrames(1);
  EXPECT_EQ(real.count(), 1);
  EXPECT_EQ(game.count(), 0);
  // One more second of ordinary frames, on top of the capped one, takes game time past the delay.
  engine.Step(1);
  EXPECT_EQ(game.count(), 1);
}

// The ways to end a call that CancelledCallNeverRuns goes through, from one handle up to the whole
// object.
enum class Cancel { CancelInvoke, CancelInvokes, DestroyComponent, DestroyObject };

TEST(DelayedCall, CancelledCallNeverRuns) {
  struct Case {
    const char* name;
    Cancel how;
    bool onceStillRuns;
  };
  // Cancelling the repeating call by its handle must leave the single call of the same component
  // alone; the other ways end both.
  const Case cases[] = {
      {"CancelInvoke of the repeating call", Cancel::CancelInvoke, true},
      {"CancelInvokes", Cancel::CancelInvokes, false},
      {"component destroyed", Cancel::DestroyComponent, false},
      {"object destroyed", Cancel::DestroyObject, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Calls once, repeat, other;
    TestEngine engine;
    auto& caller = MakeCaller("Caller");
    auto& bystander = MakeCaller("Bystander");
    InvokeHandle onceCall = caller.Invoke(Record(&once), 1);
    InvokeHandle repeatCall = caller.InvokeRepeating(Record(&repeat), 0.2, 0.2);
    InvokeHandle otherCall = bystander.InvokeRepeating(Record(&other), 0.2, 0.2);
    // Runs at 0.2 and 0.4 have happened by now, while the single call is still waiting for 1.
    engine.Step(0.5);
    ASSERT_EQ(repeat.count(), 2);

    switch (c.how) {
      case Cancel::CancelInvoke:
        caller.CancelInvoke(repeatCall);
        break;
      case Cancel::CancelInvokes:
        caller.CancelInvokes();
        break;
      case Cancel::DestroyComponent:
        platform::Destroy(&caller);
        break;
      case Cancel::DestroyObject:
        platform::Destroy(&caller.object());
        break;
    }
    // The total is now 1.9 seconds, past the single call's due time. The bystander has run at 0.2,
    // 0.4 and so on up to 1.8, nine times.
    engine.Step(1.4);
    EXPECT_EQ(once.count(), c.onceStillRuns ? 1 : 0);
    EXPECT_EQ(repeat.count(), 2);
    EXPECT_EQ(other.count(), 9);
    // In two of the cases the caller is destroyed by now, so the handles are asked of the
    // bystander, which exists in all of them.
    EXPECT_FALSE(bystander.IsInvoking(onceCall));
    EXPECT_FALSE(bystander.IsInvoking(repeatCall));
    EXPECT_TRUE(bystander.IsInvoking(otherCall));
  }
}

TEST(DelayedCall, DestroyedComponentsDueCallDoesNotRunBeforeItIsFreed) {
  struct Case {
    const char* name;
    bool wholeObject;
  };
  const Case cases[] = {{"component destroyed", false}, {"object destroyed", true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The counters belong to the test and not to the component, so they can still be read after it
    // is freed.
    Calls once, repeat;
    TestEngine engine;
    auto& caller = MakeCaller("Caller");
    engine.RunFrames(1);
    caller.Invoke(Record(&once), 0);
    caller.InvokeRepeating(Record(&repeat), 0, 0.1);
    // Both are due in the next frame, which is also the one that frees the component.
    if (c.wholeObject)
      platform::Destroy(&caller.object());
    else
      platform::Destroy(&caller);
    engine.RunFrames(3);
    EXPECT_EQ(once.count(), 0);
    EXPECT_EQ(repeat.count(), 0);
  }
}

// Follows the handles of a single and a repeating call: the first ends with its run, the second
// only when cancelled.
TEST(DelayedCall, IsInvokingUntilTheCallIsDone) {
  Calls once, repeat;
  TestEngine engine;
  auto& caller = MakeCaller("Caller");
  InvokeHandle onceCall = caller.Invoke(Record(&once), 0.5);
  InvokeHandle repeatCall = caller.InvokeRepeating(Record(&repeat), 0.1, 0.1);
  EXPECT_NE(onceCall, repeatCall);
  EXPECT_TRUE(caller.IsInvoking(onceCall));
  // 0.3 seconds in, the delay of 0.5 is still running; the second step takes the total to 0.6.
  engine.Step(0.3);
  EXPECT_TRUE(caller.IsInvoking(onceCall));
  engine.Step(0.3);
  EXPECT_EQ(once.count(), 1);
  EXPECT_FALSE(caller.IsInvoking(onceCall));
  EXPECT_TRUE(caller.IsInvoking(repeatCall));
  caller.CancelInvoke(repeatCall);
  EXPECT_FALSE(caller.IsInvoking(repeatCall));
  // A handle that was not given out here counts as not pending.
  EXPECT_FALSE(caller.IsInvoking(repeatCall + 100));
}

TEST(DelayedCall, CallCanCancelCallsFromInsideOne) {
  struct Case {
    const char* name;
    bool all;
  };
  const Case cases[] = {{"CancelInvoke of itself", false}, {"CancelInvokes", true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Calls repeat, later;
    TestEngine engine;
    auto& caller = MakeCaller("Caller");
    auto record = Record(&repeat);
    // The lambda captures this variable by reference and reads it when it runs. The first run
    // comes in a later frame, after the assignment, so it sees the real handle.
    InvokeHandle self = 0;
    self = caller.InvokeRepeating(
        [&] {
          record();
          // Runs are due at 0.05, 0.15 and 0.25, and the third one cancels. Without that, the
          // one-second step would leave room for about ten.
          if (repeat.count() < 3) return;
          if (c.all)
            caller.CancelInvokes();
          else
            caller.CancelInvoke(self);
        },
        0.05, 0.1);
    // Due in the frame of the third run (0.25 s, between the frames at 0.233 s and 0.267 s), after it.
    InvokeHandle laterCall = caller.Invoke(Record(&later), 0.26);
    engine.Step(1);
    EXPECT_EQ(repeat.count(), 3);
    EXPECT_FALSE(caller.IsInvoking(self));
    if (c.all) {
      // The later call was already due in the frame that cancelled it, so CancelInvokes must also
      // stop calls whose turn comes later in the same frame.
      EXPECT_EQ(later.count(), 0);
    } else {
      // Cancelling only itself leaves the later call in place, and it runs in the same frame as
      // the third repeat.
      EXPECT_EQ(later.frames, FrameList{repeat.frames.back()});
    }
    // Holds in both cases, because the call has either been cancelled or has run.
    EXPECT_FALSE(caller.IsInvoking(laterCall));
  }
}

TEST(DelayedCall, ThrowingCallIsLoggedAndTheOthersStillRun) {
  struct Case {
    const char* name;
    std::function<void()> fail;
    const char* logged;
  };
  // An int carries no message to log, so the second case expects a fixed text instead.
  const Case cases[] = {
      {"standard exception", [] { throw std::runtime_error("boom"); }, "boom"},
      {"other exception", [] { throw 7; }, "unknown exception"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ConsoleCapture console;
    Calls before, after, repeat;
    TestEngine engine;
    auto& caller = MakeCaller("Caller");
    caller.Invoke(Record(&before), 0.5);
    // The failing call is scheduled between two others with the same delay, so one that must still
    // run comes after it.
    caller.Invoke(c.fail, 0.5);
    caller.Invoke(Record(&after), 0.5);
    caller.InvokeRepeating(Record(&repeat), 0.2, 0.2);
    engine.Step(1.1);
    // One entry shows that the failed call counts as done and isn't tried again in later frames.
    EXPECT_EQ(console.Count(c.logged), 1);
    EXPECT_TRUE(console.Contains(LogLevel::Error, c.logged));
    EXPECT_EQ(before.count(), 1);
    EXPECT_EQ(after.count(), 1);
    // The exception must not push the remaining due calls into a later frame.
    EXPECT_EQ(before.frames, after.frames);
    // By 1.1 seconds the repeats at 0.2, 0.4, 0.6, 0.8 and 1 have run, on both sides of the
    // failure at 0.5.
    EXPECT_EQ(repeat.count(), 5);
  }
}

TEST(DelayedCall, RepeatingWithoutAPeriodRunsOnceAndWarns) {
  // Zero and negative periods are treated alike: the call falls back to a single run after its
  // delay.
  for (double period : {0.0, -1.0}) {
    SCOPED_TRACE(testing::Message() << "period " << period);
    ConsoleCapture console;
    Calls calls;
    TestEngine engine;
    auto& caller = MakeCaller("Caller");
    InvokeHandle h = caller.InvokeRepeating(Record(&calls), 0.1, period);
    // The warning comes from the scheduling itself, as no frame has run yet.
    EXPECT_TRUE(console.Contains(LogLevel::Warning, "period"));
    engine.Step(1);
    EXPECT_EQ(calls.count(), 1);
    // After its one run the handle is finished, just like that of a plain Invoke.
    EXPECT_FALSE(caller.IsInvoking(h));
  }
}

}  // namespace

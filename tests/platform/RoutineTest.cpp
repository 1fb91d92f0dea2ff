// Routines: when their bodies run, what they wait for, and every way they end.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "platform/engine/Component.h"
#include "platform/engine/Console.h"
#include "platform/engine/Routine.h"
#include "platform/engine/Scene.h"
#include "platform/engine/Time.h"
#include "tests/support/TestEngine.h"

namespace {

using platform::Component;
using platform::ConsoleCapture;
using platform::Frames;
using platform::LogLevel;
using platform::Routine;
using platform::RoutineHandle;
using platform::SceneObject;
using platform::Time;
using testing_support::TestEngine;
using Strings = std::vector<std::string>;
using FrameList = std::vector<std::int64_t>;

// Slack for rounding when many frame times are added up; far smaller than a frame.
constexpr double kEps = 1e-9;

// What routines report. Each test declares it before its engine, so it outlives every frame.
struct Trace {
  Strings events;
  FrameList frames;
  // Waits completed by StepEveryFrame, so it equals the number of frames in which that routine was
  // resumed.
  int steps = 0;
  int alive = 0;  // routine locals not yet destroyed
  bool flag = false;
  // Set past the point a test is about: some tests need it to become true, others need it to stay
  // false.
  bool reached = false;
  bool childFailed = false;
  double beganGame = 0, beganReal = 0;
  // Negative until the wait ends, since times never are. A test can thus tell a routine that is
  // still waiting from one that has resumed.
  double resumedGame = -1, resumedReal = -1;
};

// A routine local: its destructor runs only when the routine's frame is freed.
class Guard {
 public:
  // The count goes up when the body reaches the guard, so a routine whose body never started
  // leaves it at 0.
  explicit Guard(Trace* t) : trace_(t) { ++trace_->alive; }
  ~Guard() { --trace_->alive; }
  Guard(const Guard&) = delete;
  Guard& operator=(const Guard&) = delete;

 private:
  Trace* trace_;
};

// A component that owns routines. The hooks let a test act from inside Update or LateUpdate, and
// self holds the handle of a routine that has to stop itself.
struct RoutineHost : Component {
  std::function<void(RoutineHost&)> onUpdate;
  std::function<void(RoutineHost&)> onLateUpdate;
  RoutineHandle self;

  void Update() override {
    if (onUpdate) onUpdate(*this);
  }
  void LateUpdate() override {
    if (onLateUpdate) onLateUpdate(*this);
  }
};

// Gives each host an object of its own, so destroying or deactivating one leaves the others alone
// unless they share a parent.
RoutineHost& MakeHost(const std::string& name, SceneObject* parent = nullptr) {
  return SceneObject::Create(name, parent).AddComponent<RoutineHost>();
}

// True when a single line has the given level and contains all the fragments. Fragments spread
// over several lines do not count, and an empty list matches the first line of that level.
bool LoggedLine(const ConsoleCapture& console, LogLevel level,
                const std::vector<std::string_view>& fragments) {
  for (const auto& line : console.Lines()) {
    if (line.level != level) continue;
    bool all = true;
    for (auto f : fragments) all = all && line.text.find(f) != std::string::npos;
    if (all) return true;
  }
  return false;
}

// Never ends by itself, so its guard stays counted until the routine is stopped or its engine goes
// away.
Routine StepEveryFrame(Trace* t) {
  Guard g(t);
  for (;;) {
    co_await Frames{1};
    ++t->steps;
  }
}

Routine OneFrame() {
  co_await Frames{1};
}
Routine NoWait() {
  co_return;
}

Routine FramesThenNote(int frames, Trace* t) {
  co_await Frames{frames};
  t->frames.push_back(Time::frameCount());
}

// Leaves two notes, the inner routine's and then its own. If handing control back took an extra
// frame, the two numbers would differ.
Routine NestedFramesThenNote(int frames, Trace* t) {
  co_await FramesThenNote(frames, t);
  t->frames.push_back(Time::frameCount());
}

// A condition false when first asked and true from then on: only the check made as the wait
// begins can hold the routine.
struct FalseAtFirst {
  // Mutable because done() is const but has to count its calls: the first sees 0 and answers
  // false, the second sees 1 and answers true.
  mutable int asked = 0;
  bool done() const { return asked++ > 0; }
};

struct FlagDone {
  Trace* trace;
  bool done() const { return trace->flag; }
};

struct AlwaysDone {
  bool done() const { return true; }
};

// The kinds fall into two groups. Those up to Handle must hold the routine for one frame, those
// after it must not hold it at all.
enum class Wait {
  GameSeconds,
  RealSeconds,
  Frames,
  Yield,
  Until,
  While,
  DoneObject,
  Nested,
  Handle,
  // Satisfied when the wait begins.
  UntilTrue,
  WhileFalse,
  DoneObjectTrue,
  NestedWithoutWait,
  FinishedHandle,
};

// Notes the frame before and after one wait of the given kind. The difference between the two
// numbers is the length of the wait in frames: 1 for an unsatisfied wait, 0 for a satisfied one.
Routine WaitOnce(Wait kind, RoutineHost* host, Trace* t) {
  t->frames.push_back(Time::frameCount());
  switch (kind) {
    case Wait::GameSeconds:
      // A wait of zero seconds is still a wait and gives up the rest of the frame.
      co_await platform::Seconds{0};
      break;
    case Wait::RealSeconds:
      co_await platform::RealSeconds{0};
      break;
    case Wait::Frames:
      co_await Frames{0};
      break;
    case Wait::Yield:
      co_yield 1;
      break;
    case Wait::Until: {
      // The count is shared through a pointer, so copies of the condition go on from the same
      // number. A count stored in the lambda itself would start again in each copy.
      auto asked = std::make_shared<int>(0);
      auto holds = [asked] { return (*asked)++ > 0; };
      co_await platform::Until{holds};
      break;
    }
    case Wait::While: {
      auto asked = std::make_shared<int>(0);
      // The mirror image of the case above: true on the first call, so the wait begins, and false
      // from the second on, which ends it.
      auto holds = [asked] { return (*asked)++ == 0; };
      co_await platform::While{holds};
      break;
    }
    case Wait::DoneObject: {
      FalseAtFirst pending;
      co_await pending;
      break;
    }
    case Wait::Nested:
      co_await OneFrame();
      break;
    case Wait::Handle: {
      // The other routine has already run up to its own one-frame wait when the handle is awaited.
      RoutineHandle other = host->StartRoutine(OneFrame());
      co_await other;
      break;
    }
    case Wait::UntilTrue:
      co_await platform::Until{[] { return true; }};
      break;
    case Wait::WhileFalse:
      co_await platform::While{[] { return false; }};
      break;
    case Wait::DoneObjectTrue:
      co_await AlwaysDone{};
      break;
    case Wait::NestedWithoutWait:
      co_await NoWait();
      break;
    case Wait::FinishedHandle: {
      // This routine finishes inside StartRoutine, so the handle is done before anyone awaits it.
      RoutineHandle finished = host->StartRoutine(NoWait());
      co_await finished;
      break;
    }
  }
  t->frames.push_back(Time::frameCount());
}

Routine BeforeAndAfterAWait(Trace* t) {
  t->events.push_back("before");
  co_await Frames{1};
  t->events.push_back("after");
}

TEST(Routine, StartRunsTheBodyAtOnceUpToItsFirstWait) {
  Trace trace;
  TestEngine engine;
  auto& host = MakeHost("Host");
  RoutineHandle h = host.StartRoutine(BeforeAndAfterAWait(&trace));
  // No frame has run yet, so the first event can only have come from StartRoutine itself.
  EXPECT_EQ(trace.events, Strings{"before"});
  EXPECT_FALSE(h.done());
  engine.RunFrames(1);
  EXPECT_EQ(trace.events, (Strings{"before", "after"}));
  EXPECT_TRUE(h.done());
  EXPECT_FALSE(h.failed());
}

TEST(Routine, EveryUnsatisfiedWaitResumesInTheNextFrame) {
  struct Case {
    const char* name;
    Wait wait;
  };
  const Case cases[] = {
      {"Seconds{0}", Wait::GameSeconds},
      {"RealSeconds{0}", Wait::RealSeconds},
      {"Frames{0}", Wait::Frames},
      {"co_yield", Wait::Yield},
      {"Until, false when the wait begins", Wait::Until},
      {"While, true when the wait begins", Wait::While},
      {"done-object, not done when the wait begins", Wait::DoneObject},
      {"nested routine of one frame", Wait::Nested},
      {"handle of a routine of one frame", Wait::Handle},
  };
  for (const Case& c : cases) {
    for (bool fromUpdate : {false, true}) {
      SCOPED_TRACE(testing::Message()
                   << c.name << (fromUpdate ? ", started in Update" : ", started between frames"));
      Trace trace;
      TestEngine engine;
      auto& host = MakeHost("Host");
      // Starting from frame 2 gives known numbers: a start between frames notes 2 and then 3, a
      // start in Update notes 3 and then 4.
      engine.RunFrames(2);
      if (fromUpdate) {
        host.onUpdate = [&trace, wait = c.wait](RoutineHost& h) {
          // Update runs each frame but must start one routine only. The routine notes its frame
          // before it waits, so the list is no longer empty by the next Update.
          if (trace.frames.empty()) h.StartRoutine(WaitOnce(wait, &h, &trace));
        };
      } else {
        host.StartRoutine(WaitOnce(c.wait, &host, &trace));
      }
      engine.RunFrames(4);
      // Checked first, because the next line reads the second entry, which is there only if the
      // routine resumed.
      ASSERT_EQ(trace.frames.size(), 2u);
      EXPECT_EQ(trace.frames[1], trace.frames[0] + 1);
    }
  }
}

TEST(Routine, SatisfiedConditionContinuesAtOnce) {
  struct Case {
    const char* name;
    Wait wait;
  };
  const Case cases[] = {
      {"Until, already true", Wait::UntilTrue},
      {"While, already false", Wait::WhileFalse},
      {"done-object, already done", Wait::DoneObjectTrue},
      {"nested routine that never waits", Wait::NestedWithoutWait},
      {"handle of a finished routine", Wait::FinishedHandle},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Trace trace;
    TestEngine engine;
    auto& host = MakeHost("Host");
    engine.RunFrames(1);
    RoutineHandle h = host.StartRoutine(WaitOnce(c.wait, &host, &trace));
    EXPECT_TRUE(h.done());
    // No frame runs after the start, so both notes carry frame 1 and the whole body ran inside
    // StartRoutine.
    EXPECT_EQ(trace.frames, (FrameList{1, 1}));
  }
}

// A wait of game (platform::Seconds) or real (platform::RealSeconds) time, one awaiter type per
// routine: clang 14 at -O3 crashes splitting a coroutine that awaits the two on two branches.
template <typename Wait>
Routine WaitSeconds(double seconds, Trace* t) {
  t->beganGame = Time::time();
  t->beganReal = Time::realtimeSinceStartup();
  // The two clocks are read right before and right after the wait, so their differences measure
  // the wait and nothing else.
  co_await Wait{seconds};
  t->resumedGame = Time::time();
  t->resumedReal = Time::realtimeSinceStartup();
}

TEST(Routine, GameTimeWaitStopsAtTimeScaleZero) {
  Trace game, real;
  TestEngine engine;
  auto& host = MakeHost("Host");
  engine.RunFrames(1);
  Time::SetTimeScale(0);
  host.StartRoutine(WaitSeconds<platform::Seconds>(1, &game));
  host.StartRoutine(WaitSeconds<platform::RealSeconds>(1, &real));
  // Five real seconds pass while game time stands still, enough for the one-second real wait but
  // not for the game wait.
  engine.Step(5);
  EXPECT_LT(game.resumedGame, 0);
  EXPECT_GE(real.resumedReal - real.beganReal, 1 - kEps);
  // A wait can end only on a frame, so it may run over by up to one frame, but not by more.
  EXPECT_LT(real.resumedReal - real.beganReal, 1 + TestEngine::kFrame + kEps);

  Time::SetTimeScale(1);
  // The game wait still needs its full second, since none of the frozen time counted. The extra
  // 0.1 s leaves room for the frame on which it ends.
  engine.Step(1.1);
  EXPECT_GE(game.resumedGame - game.beganGame, 1 - kEps);
  EXPECT_LT(game.resumedGame - game.beganGame, 1 + TestEngine::kFrame + kEps);
}

TEST(Routine, TimedWaitsLastTheirTimeAtEveryTimeScale) {
  struct Case {
    double scale;
    double seconds;
  };
  const Case cases[] = {{1, 0.5}, {1, 2.5}, {0.5, 1}, {2, 1}, {4, 0.1}, {0.25, 0.2}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "scale " << c.scale << ", " << c.seconds << " s");
    Trace game, real;
    TestEngine engine;
    auto& host = MakeHost("Host");
    engine.RunFrames(1);
    Time::SetTimeScale(c.scale);
    host.StartRoutine(WaitSeconds<platform::Seconds>(c.seconds, &game));
    host.StartRoutine(WaitSeconds<platform::RealSeconds>(c.seconds, &real));
    // The game wait takes seconds / scale of real time and the real wait takes seconds, so this
    // covers both with a second to spare. At scale 0.25 and 0.2 s it is 0.8 + 0.2 + 1 = 2 s.
    engine.Step(c.seconds / c.scale + c.seconds + 1);
    // One frame moves game time by this much, so the allowed overrun grows with the scale: at
    // scale 4 it is four times the real one.
    const double gameFrame = TestEngine::kFrame * c.scale;
    EXPECT_GE(game.resumedGame - game.beganGame, c.seconds - kEps);
    EXPECT_LT(game.resumedGame - game.beganGame, c.seconds + gameFrame + kEps);
    EXPECT_GE(real.resumedReal - real.beganReal, c.seconds - kEps);
    EXPECT_LT(real.resumedReal - real.beganReal, c.seconds + TestEngine::kFrame + kEps);
  }
}

TEST(Routine, FramesWaitCountsFrames) {
  struct Case {
    int frames;
    int expected;
  };
  // Zero and negative counts behave like 1, because a wait lasts at least until the next frame.
  const Case cases[] = {{-3, 1}, {0, 1}, {1, 1}, {2, 2}, {7, 7}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "Frames{" << c.frames << "}");
    Trace trace;
    TestEngine engine;
    auto& host = MakeHost("Host");
    engine.RunFrames(3);
    host.StartRoutine(FramesThenNote(c.frames, &trace));
    // Stops one frame short to show that the wait does not end early. When one frame is expected,
    // this runs none.
    engine.RunFrames(c.expected - 1);
    EXPECT_TRUE(trace.frames.empty());
    engine.RunFrames(1);
    // The routine starts in frame 3, so a wait of 7 frames ends in frame 10.
    EXPECT_EQ(trace.frames, FrameList{3 + c.expected});
  }
}

Routine EndOfFrames(int count, Trace* t) {
  for (int i = 0; i < count; ++i) {
    co_await platform::EndOfFrame{};
    t->events.push_back("end " + std::to_string(Time::frameCount()));
  }
}

TEST(Routine, EndOfFrameResumesAfterLateUpdateOncePerFrame) {
  Trace trace;
  TestEngine engine;
  auto& host = MakeHost("Host");
  host.onUpdate = [&trace](RoutineHost& h) {
    trace.events.push_back("update " + std::to_string(Time::frameCount()));
    // Started during Update of frame 1, so its first end of frame belongs to that same frame and
    // not to the next.
    if (Time::frameCount() == 1) h.StartRoutine(EndOfFrames(3, &trace));
  };
  host.onLateUpdate = [&trace](RoutineHost&) {
    trace.events.push_back("late " + std::to_string(Time::frameCount()));
  };
  engine.RunFrames(4);
  // The routine makes three passes and ends, so frame 4 has no end entry.
  EXPECT_EQ(trace.events, (Strings{"update 1", "late 1", "end 1", "update 2", "late 2", "end 2", "update 3",
                                   "late 3", "end 3", "update 4", "late 4"}));
}

enum class Condition { Until, While, DoneObject };

// Waits for one flag in three ways, so the same timing can be expected of each. While takes the
// opposite condition because it waits for as long as that is true.
Routine WaitForFlag(Condition kind, Trace* t) {
  switch (kind) {
    case Condition::Until:
      co_await platform::Until{[t] { return t->flag; }};
      break;
    case Condition::While:
      co_await platform::While{[t] { return !t->flag; }};
      break;
    case Condition::DoneObject:
      co_await FlagDone{t};
      break;
  }
  t->frames.push_back(Time::frameCount());
}

TEST(Routine, ConditionWaitResumesInTheFrameAfterItHolds) {
  struct Case {
    const char* name;
    Condition kind;
  };
  const Case cases[] = {
      {"Until", Condition::Until},
      {"While", Condition::While},
      {"done-object", Condition::DoneObject},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Trace trace;
    TestEngine engine;
    auto& host = MakeHost("Host");
    RoutineHandle h = host.StartRoutine(WaitForFlag(c.kind, &trace));
    engine.RunFrames(3);
    EXPECT_FALSE(h.done());
    // Raised between frames 3 and 4. The condition is asked again in frame 4, and the routine goes
    // on in that frame rather than one later.
    trace.flag = true;
    engine.RunFrames(2);
    EXPECT_EQ(trace.frames, FrameList{4});
    EXPECT_TRUE(h.done());
  }
}

// The conditions are named before the co_await: see Until in Routine.h.
Routine WaitOnOwnedFlag(std::shared_ptr<bool> flag, Trace* t) {
  // Each condition holds its own share of the flag, so the count of owners shows whether a copy
  // was left behind or released twice.
  auto raised = [flag] { return *flag; };
  co_await platform::Until{raised};
  auto lowered = [flag] { return !*flag; };
  co_await platform::While{raised};
  // The wait before this one ended because the flag was lowered, so this condition already holds
  // and the routine goes straight on.
  co_await platform::Until{lowered};
  t->reached = true;
}

TEST(Routine, ConditionOwningItsStateReleasesItOnce) {
  Trace trace;
  TestEngine engine;
  auto& host = MakeHost("Host");
  auto flag = std::make_shared<bool>(false);
  RoutineHandle h = host.StartRoutine(WaitOnOwnedFlag(flag, &trace));
  engine.RunFrames(2);
  *flag = true;
  engine.RunFrames(2);
  // The first wait is over, but the routine now waits for the flag to be lowered again.
  EXPECT_FALSE(h.done());
  *flag = false;
  engine.RunFrames(2);
  EXPECT_TRUE(trace.reached);
  EXPECT_TRUE(h.done());
  // Only the test's own pointer is left, although the handle still exists. A finished routine must
  // therefore give up its argument and its conditions at once, without waiting for the handle to
  // go.
  EXPECT_EQ(flag.use_count(), 1);
}

enum class Await { Nested, NestedTwoDeep, HandleStartedBefore, HandleStartedInside };

// Awaits a three-frame routine in one of four ways and then adds its own note. The handle named
// before matters only to HandleStartedBefore, and other only to HandleStartedInside.
Routine AwaitThenNote(Await how, RoutineHost* other, RoutineHandle before, Trace* t) {
  switch (how) {
    case Await::Nested:
      co_await FramesThenNote(3, t);
      break;
    case Await::NestedTwoDeep:
      co_await NestedFramesThenNote(3, t);
      break;
    case Await::HandleStartedBefore:
      co_await before;
      break;
    case Await::HandleStartedInside: {
      RoutineHandle inside = other->StartRoutine(FramesThenNote(3, t));
      co_await inside;
      break;
    }
  }
  t->frames.push_back(Time::frameCount());
}

TEST(Routine, AwaiterResumesInTheFrameTheAwaitedRoutineEnds) {
  struct Case {
    const char* name;
    Await how;
    // One note for each routine in the chain that writes one: the awaited routine and the awaiter,
    // plus the middle routine when nested two deep.
    std::size_t notes;
  };
  const Case cases[] = {
      {"nested", Await::Nested, 2},
      {"nested two deep", Await::NestedTwoDeep, 3},
      {"handle of a routine started earlier", Await::HandleStartedBefore, 2},
      {"handle of a routine started by the awaiter", Await::HandleStartedInside, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Trace trace;
    TestEngine engine;
    auto& host = MakeHost("Host");
    auto& other = MakeHost("Other");
    RoutineHandle before;
    // The awaited routine runs on another host and is already waiting when the awaiter starts.
    if (c.how == Await::HandleStartedBefore) before = other.StartRoutine(FramesThenNote(3, &trace));
    host.StartRoutine(AwaitThenNote(c.how, &other, before, &trace));
    engine.RunFrames(5);
    // This constructor makes c.notes copies of 3. All notes must name frame 3, so passing control
    // from one routine to the next costs no frame at any depth.
    EXPECT_EQ(trace.frames, FrameList(c.notes, 3));
  }
}

// Waits far longer than any test here runs, so in these tests it ends only by being stopped or
// freed. The guard shows whether its locals went with it.
Routine WaitLong(Trace* t) {
  Guard g(t);
  co_await platform::Seconds{100};
}

// The handle is passed by value, so the routine keeps its own copy after the caller's has gone.
Routine AwaitHandle(RoutineHandle h, Trace* t) {
  co_await h;
  t->reached = true;
}

TEST(Routine, AwaiterResumesWhenTheAwaitedRoutineIsStopped) {
  struct Case {
    const char* name;
    std::function<void(RoutineHost&, const RoutineHandle&)> stop;
  };
  const Case cases[] = {
      {"StopRoutine", [](RoutineHost& h, const RoutineHandle& r) { h.StopRoutine(r); }},
      {"owner destroyed", [](RoutineHost& h, const RoutineHandle&) { platform::Destroy(&h.object()); }},
      {"owner deactivated", [](RoutineHost& h, const RoutineHandle&) { h.object().SetActive(false); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Trace awaiter, awaited;
    TestEngine engine;
    auto& host = MakeHost("Host");
    auto& other = MakeHost("Other");
    RoutineHandle target = other.StartRoutine(WaitLong(&awaited));
    // The awaiter has a different owner. On the same host, destroying or deactivating the owner
    // would stop the awaiter too, and it could not resume.
    host.StartRoutine(AwaitHandle(target, &awaiter));
    engine.RunFrames(2);
    c.stop(other, target);
    engine.RunFrames(2);
    EXPECT_TRUE(awaiter.reached);
    EXPECT_TRUE(target.done());
    // Being stopped counts as done but not as failed, so an awaiter can tell it from an exception.
    EXPECT_FALSE(target.failed());
    EXPECT_EQ(awaited.alive, 0);
  }
}

// Yields numbers first and a string last, so the type of the value changes during the routine.
// From 3 it yields 3, 2, 1 and then "go".
Routine Countdown(int from) {
  for (int i = from; i > 0; --i) co_yield i;
  co_yield std::string("go");
}

TEST(Routine, StarterReadsTheLastYieldedValue) {
  TestEngine engine;
  auto& host = MakeHost("Host");
  RoutineHandle h = host.StartRoutine(Countdown(3));
  // The first value can be read as soon as the routine has started. Each later one needs a frame,
  // because a yield also waits for the next frame.
  for (int expected : {3, 2, 1}) {
    ASSERT_NE(h.Value<int>(), nullptr);
    EXPECT_EQ(*h.Value<int>(), expected);
    // Asking for a type other than the one last yielded gives null instead of a conversion.
    EXPECT_EQ(h.Value<std::string>(), nullptr);
    engine.RunFrames(1);
  }
  EXPECT_EQ(h.Value<int>(), nullptr);
  ASSERT_NE(h.Value<std::string>(), nullptr);
  EXPECT_EQ(*h.Value<std::string>(), "go");
  EXPECT_FALSE(h.done());
  engine.RunFrames(1);
  EXPECT_TRUE(h.done());
  // The last value stays readable through the handle after the routine has ended.
  ASSERT_NE(h.Value<std::string>(), nullptr);
  EXPECT_EQ(*h.Value<std::string>(), "go");
  EXPECT_EQ(RoutineHandle().Value<int>(), nullptr);
}

enum class Stop {
  StopRoutine,
  HandleStop,
  StopAllRoutines,
  DestroyObject,
  DestroyComponent,
  DeactivateObject,
  DeactivateParent,
};

// Ends a routine in the given way. The handle matters only to the first two kinds, as the others
// act on all the routines of the owner.
void Apply(Stop how, RoutineHost& host, RoutineHandle h) {
  switch (how) {
    case Stop::StopRoutine:
      host.StopRoutine(h);
      break;
    case Stop::HandleStop:
      h.Stop();
      break;
    case Stop::StopAllRoutines:
      host.StopAllRoutines();
      break;
    case Stop::DestroyObject:
      platform::Destroy(&host.object());
      break;
    case Stop::DestroyComponent:
      platform::Destroy(&host);
      break;
    case Stop::DeactivateObject:
      host.object().SetActive(false);
      break;
    case Stop::DeactivateParent:
      // Needs a host that was made under a parent, as the tests that use this kind do.
      host.object().parent()->SetActive(false);
      break;
  }
}

TEST(Routine, StoppedRoutineNeverResumesAndFreesItsLocals) {
  struct Case {
    const char* name;
    Stop how;
    // Stopping by handle must leave the owner's other routine running, while the wider kinds take
    // it down as well.
    bool stopsTheOwnersOtherRoutines;
  };
  const Case cases[] = {
      {"StopRoutine", Stop::StopRoutine, false},
      {"RoutineHandle::Stop", Stop::HandleStop, false},
      {"StopAllRoutines", Stop::StopAllRoutines, true},
      {"object destroyed", Stop::DestroyObject, true},
      {"component destroyed", Stop::DestroyComponent, true},
      {"object deactivated", Stop::DeactivateObject, true},
      {"parent deactivated", Stop::DeactivateParent, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Trace stopped, sameOwner, bystander;
    TestEngine engine;
    auto& parent = SceneObject::Create("Parent");
    auto& host = MakeHost("Host", &parent);
    auto& other = MakeHost("Bystander");
    RoutineHandle h = host.StartRoutine(StepEveryFrame(&stopped));
    host.StartRoutine(StepEveryFrame(&sameOwner));
    other.StartRoutine(StepEveryFrame(&bystander));
    engine.RunFrames(2);

    Apply(c.how, host, h);
    engine.RunFrames(3);
    // The two steps made before the stop are all it gets, even though three more frames have run.
    EXPECT_EQ(stopped.steps, 2);
    EXPECT_EQ(stopped.alive, 0);
    EXPECT_TRUE(h.done());
    EXPECT_FALSE(h.failed());
    // A routine left alone reaches 2 + 3 = 5 steps.
    EXPECT_EQ(sameOwner.steps, c.stopsTheOwnersOtherRoutines ? 2 : 5);
    EXPECT_EQ(bystander.steps, 5);

    // Activating again does not bring a stopped routine back.
    if (c.how == Stop::DeactivateObject) host.object().SetActive(true);
    if (c.how == Stop::DeactivateParent) parent.SetActive(true);
    engine.RunFrames(2);
    EXPECT_EQ(stopped.steps, 2);
  }
}

TEST(Routine, DestroyedOwnerIsNotResumedInTheFrameItIsDestroyed) {
  Trace trace;
  TestEngine engine;
  auto& killer = MakeHost("Killer");
  auto& host = MakeHost("Host");
  host.StartRoutine(StepEveryFrame(&trace));
  engine.RunFrames(2);
  platform::Ref<SceneObject> target(&host.object());
  // Captures a reference object and not a pointer, so an Update after the host has been freed
  // would find it empty.
  killer.onUpdate = [target](RoutineHost&) {
    if (target) platform::Destroy(target.get());
  };
  engine.RunFrames(1);
  // The third step was due in the frame of the destroy. It must not happen, so a routine is
  // dropped as soon as its owner is marked and not only when the owner is freed.
  EXPECT_EQ(trace.steps, 2);
  EXPECT_EQ(trace.alive, 0);
}

// Ends itself while its own body is running, so its frame cannot be freed on the spot: the body
// goes on to the next wait and must never come back from it. The guard then shows that the frame
// was freed.
Routine EndsItsOwnLife(Stop how, bool atStart, RoutineHost* host, Trace* t) {
  Guard g(t);
  if (!atStart) co_await Frames{1};
  // Before the first wait host->self is still empty, because StartRoutine has not returned yet.
  // The cases that act at the start therefore use only kinds that need no handle.
  Apply(how, *host, host->self);
  co_await Frames{1};
  t->reached = true;
}

TEST(Routine, RoutineCanEndItsOwnLifeFromItsBody) {
  struct Case {
    const char* name;
    Stop how;
    bool atStart;
  };
  const Case cases[] = {
      {"StopRoutine with its own handle", Stop::StopRoutine, false},
      {"Stop on its own handle", Stop::HandleStop, false},
      {"StopAllRoutines", Stop::StopAllRoutines, false},
      {"StopAllRoutines before its first wait", Stop::StopAllRoutines, true},
      {"destroys its object", Stop::DestroyObject, false},
      {"destroys its object before its first wait", Stop::DestroyObject, true},
      {"destroys its component", Stop::DestroyComponent, false},
      {"deactivates its object", Stop::DeactivateObject, false},
      {"deactivates its object before its first wait", Stop::DeactivateObject, true},
      {"deactivates its parent", Stop::DeactivateParent, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Trace trace, bystander;
    TestEngine engine;
    auto& parent = SceneObject::Create("Parent");
    auto& host = MakeHost("Host", &parent);
    auto& other = MakeHost("Bystander");
    // A routine on another object shows that the self-stop does not disturb the frame loop for the
    // others.
    other.StartRoutine(StepEveryFrame(&bystander));
    host.self = host.StartRoutine(EndsItsOwnLife(c.how, c.atStart, &host, &trace));
    RoutineHandle h = host.self;  // the host may be freed
    engine.RunFrames(4);
    EXPECT_FALSE(trace.reached);
    EXPECT_EQ(trace.alive, 0);
    EXPECT_TRUE(h.done());
    EXPECT_EQ(bystander.steps, 4);
  }
}

// Throws either a standard exception, whose text can be logged, or a plain int, which carries no
// text. The guard is released when the exception leaves the body.
Routine Throws(bool atStart, bool standard, Trace* t) {
  Guard g(t);
  if (!atStart) co_await Frames{1};
  if (standard) throw std::runtime_error("boom");
  throw 42;
}

// The exception does not pass through co_await: the awaiter carries on after it as if the routine
// had ended normally. With a handle it can ask whether the routine failed.
Routine AwaitsThrower(bool nested, bool atStart, bool standard, RoutineHost* host, Trace* t) {
  if (nested) {
    co_await Throws(atStart, standard, t);
  } else {
    RoutineHandle h = host->StartRoutine(Throws(atStart, standard, t));
    co_await h;
    t->childFailed = h.failed();
  }
  t->frames.push_back(Time::frameCount());
  // One more wait shows that the awaiter is still a working routine after the failure, and not
  // just finishing the current call.
  co_await Frames{1};
  t->reached = true;
}

TEST(Routine, ExceptionEndsThatRoutineAloneAndResumesItsAwaiter) {
  struct Case {
    const char* name;
    bool nested;
    bool atStart;
    bool standard;
    const char* logged;
  };
  const Case cases[] = {
      {"nested, throws after a wait", true, false, true, "boom"},
      {"nested, throws before its first wait", true, true, true, "boom"},
      {"by handle, throws after a wait", false, false, true, "boom"},
      {"by handle, throws a non-standard exception", false, false, false, "unknown exception"},
      {"by handle, throws before its first wait", false, true, false, "unknown exception"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ConsoleCapture console;
    Trace trace, sameOwner, bystander;
    TestEngine engine;
    auto& host = MakeHost("Thrower");
    auto& other = MakeHost("Bystander");
    engine.RunFrames(1);
    // Shares its owner with the thrower, so it shows that a failure does not stop the owner's
    // other routines.
    host.StartRoutine(StepEveryFrame(&sameOwner));
    other.StartRoutine(StepEveryFrame(&bystander));
    RoutineHandle awaiter = host.StartRoutine(AwaitsThrower(c.nested, c.atStart, c.standard, &host, &trace));
    engine.RunFrames(3);

    // The log line must name the object that owns the routine as well as the error, or nobody
    // could tell whose routine it was.
    EXPECT_TRUE(LoggedLine(console, LogLevel::Error, {"Thrower", c.logged}));
    // One failure gives one line, so neither the awaiter nor a later frame may report it again.
    EXPECT_EQ(console.Lines().size(), 1u);
    EXPECT_EQ(trace.alive, 0);
    // Everything starts in frame 1. A throw at the start lets the awaiter go on in that frame, and
    // a throw after one wait lets it go on in frame 2.
    EXPECT_EQ(trace.frames, FrameList{c.atStart ? 1 : 2});
    EXPECT_TRUE(trace.reached);
    EXPECT_FALSE(awaiter.failed());
    if (!c.nested) {
      // Only set when a handle was used; a nested routine has none to ask.
      EXPECT_TRUE(trace.childFailed);
    }
    EXPECT_EQ(sameOwner.steps, 3);
    EXPECT_EQ(bystander.steps, 3);
  }
}

Routine WaitsOnFailingCondition(Trace* t) {
  Guard g(t);
  auto asked = std::make_shared<int>(0);
  auto holds = [asked]() -> bool {
    // The first answer must be false so that the wait begins. The exception then comes from a
    // later check of the condition, while the body is suspended.
    if ((*asked)++ == 0) return false;
    throw std::runtime_error("sensor gone");
  };
  co_await platform::Until{holds};
  t->reached = true;
}

TEST(Routine, FailingWaitConditionEndsTheRoutineAndIsLogged) {
  ConsoleCapture console;
  Trace failing, awaiter, bystander;
  TestEngine engine;
  auto& host = MakeHost("Watcher");
  auto& other = MakeHost("Bystander");
  RoutineHandle h = host.StartRoutine(WaitsOnFailingCondition(&failing));
  // An awaiter on another object must be released when the condition fails, just as when a body
  // throws.
  other.StartRoutine(AwaitHandle(h, &awaiter));
  other.StartRoutine(StepEveryFrame(&bystander));
  engine.RunFrames(3);
  EXPECT_TRUE(LoggedLine(console, LogLevel::Error, {"Watcher", "sensor gone"}));
  EXPECT_EQ(console.Lines().size(), 1u);
  EXPECT_TRUE(h.done());
  // An exception from a condition counts as a failure of the routine that waits on it.
  EXPECT_TRUE(h.failed());
  EXPECT_FALSE(failing.reached);
  EXPECT_EQ(failing.alive, 0);
  EXPECT_TRUE(awaiter.reached);
  EXPECT_EQ(bystander.steps, 3);
}

// The first statement shows whether the body ran at all. The shared argument shows whether the
// routine's frame was freed, since the frame owns a copy of it.
Routine HoldsArgument(std::shared_ptr<int> argument, Trace* t) {
  t->reached = *argument == 1;
  co_await Frames{1};
}

TEST(Routine, InactiveOrDestroyedObjectRunsNoRoutine) {
  struct Case {
    const char* name;
    std::function<void(RoutineHost&)> prepare;
  };
  const Case cases[] = {
      {"inactive object", [](RoutineHost& h) { h.object().SetActive(false); }},
      {"inactive parent", [](RoutineHost& h) { h.object().parent()->SetActive(false); }},
      {"destroyed object", [](RoutineHost& h) { platform::Destroy(&h.object()); }},
      {"destroyed component", [](RoutineHost& h) { platform::Destroy(&h); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ConsoleCapture console;
    Trace trace;
    TestEngine engine;
    auto& parent = SceneObject::Create("Parent");
    auto& host = MakeHost("Host", &parent);
    c.prepare(host);
    auto argument = std::make_shared<int>(1);
    RoutineHandle h = host.StartRoutine(HoldsArgument(argument, &trace));
    EXPECT_FALSE(trace.reached);
    // A refused start gives a handle that is not valid but does count as done, so code that waits
    // for done() does not hang.
    EXPECT_FALSE(h.valid());
    EXPECT_TRUE(h.done());
    // Back to the test's own pointer: the argument is released at once, although the body that
    // would have used it never ran.
    EXPECT_EQ(argument.use_count(), 1);
    EXPECT_TRUE(LoggedLine(console, LogLevel::Warning, {"Host"}));
    // The start is refused for good and not put off to a later frame.
    engine.RunFrames(2);
    EXPECT_FALSE(trace.reached);
  }
}

// Has two guards in play, its own and that of the nested routine, which must both be released when
// the outer one is freed.
Routine AwaitsForever(Trace* t) {
  Guard g(t);
  co_await WaitLong(t);
}

Routine EndOfFramesForever(Trace* t) {
  Guard g(t);
  for (;;) co_await platform::EndOfFrame{};
}

Routine UntilForever(Trace* t) {
  Guard g(t);
  co_await platform::Until{[] { return false; }};
}

TEST(Routine, SuspendedRoutinesAreFreedWithTheEngine) {
  Trace trace;
  // Declared outside the block so that it outlives the engine that ran its routine.
  RoutineHandle kept;
  {
    TestEngine engine;
    auto& host = MakeHost("Host");
    auto& other = MakeHost("Other");
    kept = host.StartRoutine(WaitLong(&trace));
    host.StartRoutine(AwaitsForever(&trace));
    host.StartRoutine(EndOfFramesForever(&trace));
    other.StartRoutine(UntilForever(&trace));
    other.StartRoutine(AwaitHandle(kept, &trace));
    engine.RunFrames(2);
    // One guard each for WaitLong, EndOfFramesForever and UntilForever, and two for AwaitsForever
    // with its nested routine. AwaitHandle has no guard, so the sum is 5.
    EXPECT_EQ(trace.alive, 5);
  }
  EXPECT_EQ(trace.alive, 0);
  // A handle must be able to answer after its engine has gone, and then it reports the routine as
  // done.
  EXPECT_TRUE(kept.done());
  // There is no result to check here; the call only has to return with the engine already gone.
  kept.Stop();
}

}  // namespace

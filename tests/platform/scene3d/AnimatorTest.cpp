// Animator state machines on the manual clock: event timing, triggers, conditions, exit times and
// the faults of their layout data.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/engine/Animator.h"
#include "platform/engine/Console.h"
#include "platform/engine/Registry.h"
#include "platform/engine/Resources.h"
#include "platform/engine/Scene.h"
#include "platform/engine/Time.h"
#include "tests/support/TestEngine.h"

namespace {

using platform::AnimationEvent;
using platform::Animator;
using platform::AnimatorConditionMode;
using platform::AnimatorParameterType;
using platform::AnimatorState;
using platform::AnimatorTransition;
using platform::ConsoleCapture;
using platform::SceneObject;
using platform::Time;
using testing_support::TestEngine;

// Sets up small state machines in code, or takes the chest from its layout, moves the clock by
// whole frames and compares the current state, its normalized time and the moments at which events
// arrived. Events reach the test by two routes: a handler registered under the event's function
// name, or a component that implements the receiver interface. Expected moments count from game
// time zero, so tests that run a table of cases build a new engine for each one.
constexpr double kEps = 1e-6;

// Takes the chest's lid event through a registered handler.
struct Scene3dLidProbe : platform::Component {
  std::vector<double> popped;  // game time of each call
  std::vector<std::string> parts;
  void LidPopped(const AnimationEvent& e) {
    popped.push_back(Time::time());
    parts.push_back(e.stringParameter);
  }
};
// The chest's layout brings this component along, so its type must be known by name. The other
// components here are added in code.
REGISTER_COMPONENT(Scene3dLidProbe);
REGISTER_ANIMATION_EVENT(Scene3dLidProbe, LidPopped);

// Takes events through the receiver interface and records when each came.
struct BeatReceiver : platform::Component, platform::AnimationEventReceiver {
  std::vector<std::string> calls;
  std::vector<double> times;
  bool OnAnimationEvent(const AnimationEvent& e) override {
    // Takes only names that start with "Beat"; false tells the animator that this receiver did not
    // handle the event.
    if (e.function.rfind("Beat", 0) != 0) return false;
    calls.push_back(e.function);
    times.push_back(Time::time());
    return true;
  }
};

// Acts on the animator from inside an event, as taunt effects do.
struct Interrupter : platform::Component {
  int interrupts = 0;
  void Interrupt() {
    ++interrupts;
    // Changes the state while the animator is still handing out events. The animator is looked up
    // at the call because the test adds it to the object after this component.
    GetComponent<Animator>()->Play("Rest");
  }
};
REGISTER_ANIMATION_EVENT(Interrupter, Interrupt);

AnimatorState State(std::string name, float length, bool loop, std::vector<AnimationEvent> events = {}) {
  AnimatorState s;
  s.name = std::move(name);
  s.length = length;
  s.loop = loop;
  s.events = std::move(events);
  return s;
}

// The time is in seconds of the state's own clock, not a fraction of its length: 0.4 in a state
// 0.5 long fires 0.4 s in at normal speed.
AnimationEvent Event(float time, std::string function) {
  AnimationEvent e;
  e.time = time;
  e.function = std::move(function);
  return e;
}

// No default state is named, so the machine starts in the first of the list; callers put their
// starting state there.
Animator& MakeAnimator(SceneObject& o, std::vector<AnimatorState> states,
                       std::vector<AnimatorTransition> transitions = {}) {
  auto& a = o.AddComponent<Animator>();
  a.states = std::move(states);
  a.transitions = std::move(transitions);
  return a;
}

// Each firing comes in the frame that reaches its moment: not before it, and less than a frame after.
void ExpectFiredAt(const std::vector<double>& fired, const std::vector<double>& expected) {
  // Stops before the loop when the counts differ, since the loop reads both lists at the same
  // index.
  ASSERT_EQ(fired.size(), expected.size());
  for (std::size_t i = 0; i < expected.size(); ++i) {
    EXPECT_GE(fired[i], expected[i] - kEps) << "firing " << i;
    EXPECT_LT(fired[i], expected[i] + TestEngine::kFrame + kEps) << "firing " << i;
  }
}

TEST(Animator, AnEventFiresAtItsTimeOncePerLoop) {
  struct Case {
    const char* name;
    float animatorSpeed, stateSpeed, eventTime;
    std::vector<double> expected;  // game times within 3.1 s
  };
  // A firing comes at (event time + n x length) / (animator speed x state speed). At double speed
  // that is 0.125, 0.625 and so on up to 2.625; the next, 3.125, falls just after the 3.1 s that
  // are run.
  const Case cases[] = {
      {"plain", 1, 1, 0.25f, {0.25, 1.25, 2.25}},
      {"animator at double speed", 2, 1, 0.25f, {0.125, 0.625, 1.125, 1.625, 2.125, 2.625}},
      {"state at half speed", 1, 0.5f, 0.25f, {0.5, 2.5}},
      {"at the state's start", 1, 1, 0, {0, 1, 2, 3}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TestEngine engine;
    auto& o = SceneObject::Create("Spinner");
    auto& beats = o.AddComponent<BeatReceiver>();
    auto& a = MakeAnimator(o, {State("Spin", 1, true, {Event(c.eventTime, "Beat")})});
    a.speed = c.animatorSpeed;
    a.states[0].speed = c.stateSpeed;
    engine.Step(3.1);
    ExpectFiredAt(beats.times, c.expected);
  }
}

TEST(Animator, AOneShotStateFiresItsEventsOnceAndHoldsPastItsEnd) {
  TestEngine engine;
  auto& o = SceneObject::Create("Glove");
  auto& beats = o.AddComponent<BeatReceiver>();
  auto& a =
      MakeAnimator(o, {State("Punch", 0.5f, false, {Event(0.4f, "BeatLate"), Event(0.1f, "BeatEarly")})});
  engine.Step(2);
  // In time order, whatever the order written.
  EXPECT_EQ(beats.calls, (std::vector<std::string>{"BeatEarly", "BeatLate"}));
  ExpectFiredAt(beats.times, {0.1, 0.4});
  EXPECT_EQ(a.currentState(), "Punch");
  // Time goes on counting in a state that does not loop: after 2 s of a 0.5 s state it is about 4,
  // with the state still current.
  EXPECT_GT(a.normalizedTime(), 1.0f);
}

TEST(Animator, GameClockAnimatorsFreezeAtTimeScaleZeroUnscaledOnesGoOn) {
  TestEngine engine;
  auto& scaledObject = SceneObject::Create("Scaled");
  auto& scaledBeats = scaledObject.AddComponent<BeatReceiver>();
  auto& scaled = MakeAnimator(scaledObject, {State("Loop", 1, true, {Event(0.5f, "Beat")})});
  auto& realObject = SceneObject::Create("Real");
  auto& realBeats = realObject.AddComponent<BeatReceiver>();
  auto& real = MakeAnimator(realObject, {State("Loop", 1, true, {Event(0.5f, "Beat")})});
  real.useUnscaledTime = true;
  engine.Step(0.3);
  Time::SetTimeScale(0);
  // Frozen at 0.3, before the event at 0.5, so the scaled animator must not have fired at all.
  const float frozenAt = scaled.normalizedTime();
  engine.Step(2);
  EXPECT_FLOAT_EQ(scaled.normalizedTime(), frozenAt);
  EXPECT_TRUE(scaledBeats.times.empty());
  EXPECT_NEAR(real.normalizedTime(), 2.3, 1e-4);
  // The unscaled clock reaches 2.3 and passes 0.5 and 1.5; the next firing, at 2.5, is still to
  // come.
  EXPECT_EQ(realBeats.calls.size(), 2u);
}

TEST(Animator, ATriggerMovesTheChestToOpeningAndTheExitTimeOnToOpened) {
  TestEngine engine;
  SceneObject* chest = platform::Resources::Instantiate("Scene3D/Chest");
  ASSERT_NE(chest, nullptr);
  auto* a = chest->GetComponent<Animator>();
  auto* lid = chest->GetComponent<Scene3dLidProbe>();
  engine.Step(1.5);
  EXPECT_EQ(a->currentState(), "Closed");

  a->SetTrigger("Open");
  engine.RunFrames(1);
  // The time at the end of the frame that made the transition. That frame's whole length already
  // counts in the new state, so Opening was entered at opened - kFrame.
  const double opened = Time::time();
  EXPECT_EQ(a->currentState(), "Opening");
  EXPECT_FALSE(a->IsTriggerSet("Open")) << "a transition uses its trigger up";
  EXPECT_NEAR(a->normalizedTime(), TestEngine::kFrame / 0.55, 1e-4);

  engine.Step(0.6);
  EXPECT_EQ(a->currentState(), "Opened");
  // The frame that crossed the exit moment handed its rest to the next state.
  const double intoOpened = Time::time() - (opened - TestEngine::kFrame + 0.55);
  EXPECT_NEAR(a->normalizedTime(), intoOpened / 2, 1e-4);
  ExpectFiredAt(lid->popped, {opened - TestEngine::kFrame + 0.25});
  EXPECT_EQ(lid->parts, (std::vector<std::string>{"lid"}));

  // From any state.
  a->SetTrigger("Shut");
  engine.RunFrames(1);
  EXPECT_EQ(a->currentState(), "Closed");
}

TEST(Animator, ATriggerStaysSetUntilATransitionCanUseIt) {
  TestEngine engine;
  SceneObject* chest = platform::Resources::Instantiate("Scene3D/Chest");
  ASSERT_NE(chest, nullptr);
  auto* a = chest->GetComponent<Animator>();
  // The second condition on the way out of Closed. While it blocks the transition, the trigger
  // must wait and not be used up.
  a->SetBool("Locked", true);
  a->SetTrigger("Open");
  engine.Step(1);
  EXPECT_EQ(a->currentState(), "Closed");
  EXPECT_TRUE(a->IsTriggerSet("Open"));
  a->SetBool("Locked", false);
  engine.RunFrames(1);
  EXPECT_EQ(a->currentState(), "Opening");
  a->SetTrigger("Open");  // nothing leaves Opening on it
  a->ResetTrigger("Open");
  engine.Step(1);
  EXPECT_EQ(a->currentState(), "Opened");
  a->SetTrigger("Shut");
  engine.RunFrames(1);
  EXPECT_EQ(a->currentState(), "Closed");
  // Opening the chest is possible again from here, so an Open trigger left over from before the
  // reset would act within these frames.
  engine.RunFrames(2);
  EXPECT_EQ(a->currentState(), "Closed") << "the reset trigger must not reopen it";
}

TEST(Animator, NumberConditionsDecideTheTransition) {
  struct Case {
    AnimatorConditionMode mode;
    float threshold;
    bool asInteger;
    float initial;  // does not meet the condition
    float value;
    bool moves;
  };
  // Greater and Less are strict: the rows where the value equals the threshold of 0.5 must stay in
  // Idle.
  const Case cases[] = {
      {AnimatorConditionMode::Greater, 0.5f, false, 0, 0.75f, true},
      {AnimatorConditionMode::Greater, 0.5f, false, 0, 0.5f, false},
      {AnimatorConditionMode::Less, 0.5f, false, 1, 0.25f, true},
      {AnimatorConditionMode::Less, 0.5f, false, 1, 0.5f, false},
      {AnimatorConditionMode::Equals, 3, true, 0, 3, true},
      {AnimatorConditionMode::Equals, 3, true, 0, 4, false},
      {AnimatorConditionMode::NotEqual, 3, true, 3, 4, true},
      {AnimatorConditionMode::NotEqual, 3, true, 3, 3, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "mode " << static_cast<int>(c.mode) << ", value " << c.value);
    TestEngine engine;
    auto& o = SceneObject::Create("Dial");
    AnimatorTransition t;
    t.from = "Idle";
    t.to = "Moved";
    t.conditions = {{"Level", c.mode, c.threshold}};
    auto& a = MakeAnimator(o, {State("Idle", 1, true), State("Moved", 1, true)}, {t});
    a.parameters = {
        {"Level", c.asInteger ? AnimatorParameterType::Int : AnimatorParameterType::Float, c.initial}};
    // Shows that the initial value alone does not move the machine, so a later move can only come
    // from the value set below.
    engine.RunFrames(2);
    ASSERT_EQ(a.currentState(), "Idle");
    // The setter has to match the parameter's type; a call of the wrong type is reported and
    // changes nothing.
    if (c.asInteger)
      a.SetInteger("Level", static_cast<int>(c.value));
    else
      a.SetFloat("Level", c.value);
    engine.RunFrames(1);
    EXPECT_EQ(a.currentState(), c.moves ? "Moved" : "Idle");
  }
}

TEST(Animator, PlayJumpsIntoAStateAndFiresTheEventAtItsStartingMoment) {
  TestEngine engine;
  ConsoleCapture console;
  auto& o = SceneObject::Create("Clock");
  auto& beats = o.AddComponent<BeatReceiver>();
  auto& a = MakeAnimator(o, {State("Idle", 1, true), State("Ring", 2, false, {Event(1, "Beat")})});
  engine.RunFrames(3);
  // Half of the 2 s state is second 1, exactly where its event lies, so the starting moment itself
  // counts as reached. The new state shows at once, but the event waits for the next frame.
  a.Play("Ring", 0.5f);
  EXPECT_EQ(a.currentState(), "Ring");
  EXPECT_FLOAT_EQ(a.normalizedTime(), 0.5f);
  engine.RunFrames(1);
  EXPECT_EQ(beats.calls.size(), 1u);
  // Runs past the end of the state to show that the event does not come a second time.
  engine.Step(3);
  EXPECT_EQ(beats.calls.size(), 1u);

  a.Play("Nowhere");
  EXPECT_EQ(a.currentState(), "Ring");
  EXPECT_TRUE(console.Contains(platform::LogLevel::Warning, "no state \"Nowhere\""));
}

TEST(Animator, AStateChangedByAnEventStopsTheRestOfThatStep) {
  TestEngine engine;
  auto& o = SceneObject::Create("Taunt");
  auto& interrupter = o.AddComponent<Interrupter>();
  auto& beats = o.AddComponent<BeatReceiver>();
  // Both events are due at the same moment and come in the order written. The first moves the
  // machine to Rest, so the second, though already due, must be dropped.
  MakeAnimator(o, {State("Swing", 1, false, {Event(0.1f, "Interrupt"), Event(0.1f, "BeatAfter")}),
                   State("Rest", 1, true)});
  engine.Step(0.5);
  EXPECT_EQ(interrupter.interrupts, 1);
  EXPECT_TRUE(beats.calls.empty());
  EXPECT_EQ(o.GetComponent<Animator>()->currentState(), "Rest");
}

TEST(Animator, ReEnablingStartsOverInTheDefaultState) {
  TestEngine engine;
  SceneObject* chest = platform::Resources::Instantiate("Scene3D/Chest");
  ASSERT_NE(chest, nullptr);
  auto* a = chest->GetComponent<Animator>();
  a->Play("Opened");
  engine.RunFrames(2);
  chest->SetActive(false);
  // No frame runs while the chest is off, so the reset has to come from the switch itself.
  chest->SetActive(true);
  engine.RunFrames(1);
  EXPECT_EQ(a->currentState(), "Closed");
}

TEST(Animator, MisusedNamesAreReportedOnceAndChangeNothing) {
  TestEngine engine;
  ConsoleCapture console;
  auto& o = SceneObject::Create("Lonely");
  AnimatorTransition broken;
  broken.from = "Idle";
  broken.to = "Missing";
  broken.trigger = "Go";
  // The parameter list stays empty. "Go" is known only as the trigger of the broken transition,
  // which is why SetFloat below is told that it has another type and not that it is missing.
  auto& a = MakeAnimator(o, {State("Idle", 0.5f, true, {Event(0.25f, "NobodyListens")})}, {broken});
  a.SetTrigger("Typo");
  a.SetTrigger("Typo");
  a.SetFloat("Go", 1);  // a trigger is not a number
  a.SetTrigger("Go");
  // The looping event comes due four times in these 2 s, at 0.25, 0.75, 1.25 and 1.75, and is
  // still to be reported once.
  engine.Step(2);
  EXPECT_EQ(a.currentState(), "Idle");
  EXPECT_EQ(console.Count("no parameter \"Typo\""), 1);
  EXPECT_EQ(console.Count("\"Go\" is of another type"), 1);
  EXPECT_EQ(console.Count("unknown state \"Missing\""), 1);
  EXPECT_EQ(console.Count("\"NobodyListens\""), 1);
  EXPECT_FALSE(a.GetBool("Typo"));
}

TEST(Animator, MalformedLayoutDataFailsTheLayoutWithAClearLine) {
  struct Case {
    const char* layout;
    const char* says;
  };
  const Case cases[] = {
      {"Scene3D/Errors/TransitionBadMode", "expected one of \"if\""},
      {"Scene3D/Errors/StateWithoutLength", "\"length\" must be above 0"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.layout);
    TestEngine engine;
    ConsoleCapture console;
    // A single bad field makes the whole layout fail: the caller gets null and not an object
    // without its animator.
    EXPECT_EQ(platform::Resources::Instantiate(c.layout), nullptr);
    EXPECT_TRUE(console.Contains(platform::LogLevel::Error, c.says));
    EXPECT_TRUE(console.Contains(platform::LogLevel::Error, "Animator."));
  }
}

}  // namespace

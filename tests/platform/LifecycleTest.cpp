// The order in which the engine calls the steps of a component.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/engine/Console.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Registry.h"
#include "platform/engine/Resources.h"
#include "platform/engine/Scene.h"
#include "platform/engine/Time.h"
#include "tests/support/TestEngine.h"

namespace {

using platform::Component;
using platform::SceneObject;
using Strings = std::vector<std::string>;

// Records the calls that the engine makes on components as "label:Step" lines in one log, and
// compares their order with the expected one. Probes write their steps, a witness writes what it
// can see while waking, a hook runs test code inside Update, and a thrower fails in a chosen step.
// Helpers cut the log by label or by step. The log outlives tests and engines, so the fixture
// clears it and tests clear it again just before the part they check.
Strings& Log() {
  static Strings log;
  return log;
}

// Every step as "label:Step". FixedUpdate is counted, and logged only on request, because how
// many fall in a frame depends on the clock.
struct LifecycleProbe : Component {
  std::string label = "probe";
  bool logFixed = false;
  int fixedUpdates = 0;
  // The time step seen inside each fixed update, kept so that a test can compare it with the fixed
  // length.
  std::vector<double> fixedDeltas;

  // A component built from a layout is created by its type name without arguments and gets its
  // label afterwards.
  LifecycleProbe() = default;
  // Awake runs inside AddComponent, so a label assigned after that call would come too late for
  // the first two lines of the log.
  explicit LifecycleProbe(std::string l) : label(std::move(l)) {}

  void Note(const std::string& step) { Log().push_back(label + ":" + step); }
  void Awake() override { Note("Awake"); }
  void OnEnable() override { Note("OnEnable"); }
  void Start() override { Note("Start"); }
  void FixedUpdate() override {
    ++fixedUpdates;
    fixedDeltas.push_back(platform::Time::deltaTime());
    if (logFixed) Note("FixedUpdate");
  }
  void Update() override { Note("Update"); }
  void LateUpdate() override { Note("LateUpdate"); }
  void OnDisable() override { Note("OnDisable"); }
  void OnDestroy() override { Note("OnDestroy"); }
  void OnApplicationPause(bool paused) override { Note(paused ? "Pause" : "Unpause"); }
  void OnApplicationFocus(bool focused) override { Note(focused ? "Focus" : "Blur"); }
  void OnApplicationQuit() override { Note("Quit"); }
};
REGISTER_COMPONENT(LifecycleProbe, label);

// Reports in its Awake what the rest of the layout looked like by then.
struct LifecycleWitness : Component {
  platform::Ref<LifecycleProbe> later;
  std::string sibling;

  void Awake() override {
    // An unset reference gives "nothing" and a missing sibling gives "none", so the two lookups
    // can be told apart in the log.
    std::string seen = later ? later->label : "nothing";
    SceneObject* other = platform::Scene::Find(sibling);
    auto* otherProbe = other ? other->GetComponent<LifecycleProbe>() : nullptr;
    seen += ", " + (otherProbe ? otherProbe->label : std::string("none"));
    // The line ends with the object's name and not with ":Awake", so Who("Awake") leaves witnesses
    // out and the lists of probes stay free of them.
    Log().push_back("witness:Awake saw " + seen + " in " + object().name());
  }
};
REGISTER_COMPONENT(LifecycleWitness, later, sibling);

// Runs a test's code from inside a frame step.
struct LifecycleHook : Component {
  // Receives the hook itself, so a test can reach the object that the hook sits on without
  // capturing it.
  std::function<void(LifecycleHook&)> onUpdate;
  void Update() override {
    // Calling an empty std::function would throw, and the hook may be updated before a test has
    // set one.
    if (onUpdate) onUpdate(*this);
  }
};
REGISTER_COMPONENT(LifecycleHook);

// Tells apart an exception with a message to log from a thrown value that has none.
enum class Kind { Std, Other };

// Throws from one chosen step.
struct LifecycleThrower : Component {
  std::string throwIn;
  Kind kind = Kind::Std;

  // The names passed in are the ones that the engine puts in its error lines, so a test can use
  // one string both to choose the step and to find the message. A step that was not chosen returns
  // without effect.
  void Maybe(const char* step) {
    if (throwIn != step) return;
    if (kind == Kind::Std) throw std::runtime_error("boom");
    throw 7;
  }
  void Awake() override { Maybe("Awake"); }
  void OnEnable() override { Maybe("OnEnable"); }
  void Start() override { Maybe("Start"); }
  void FixedUpdate() override { Maybe("FixedUpdate"); }
  void Update() override { Maybe("Update"); }
  void LateUpdate() override { Maybe("LateUpdate"); }
  void OnDisable() override { Maybe("OnDisable"); }
  void OnDestroy() override { Maybe("OnDestroy"); }
  void OnApplicationPause(bool) override { Maybe("OnApplicationPause"); }
  void OnApplicationFocus(bool) override { Maybe("OnApplicationFocus"); }
  void OnApplicationQuit() override { Maybe("OnApplicationQuit"); }
};
REGISTER_COMPONENT(LifecycleThrower);

// The steps logged for one label, without the label.
Strings Of(const std::string& label) {
  Strings out;
  for (const auto& line : Log())
    if (line.starts_with(label + ":")) out.push_back(line.substr(label.size() + 1));
  return out;
}

// The labels that logged a step, in order.
Strings Who(const std::string& step) {
  Strings out;
  for (const auto& line : Log())
    if (line.ends_with(":" + step)) out.push_back(line.substr(0, line.size() - step.size() - 1));
  return out;
}

Strings Witnessed() {
  Strings out;
  for (const auto& line : Log())
    if (line.starts_with("witness:")) out.push_back(line);
  return out;
}

// Gives -1 when nothing matches. As the right side of a less-than check, a step that was never
// logged therefore fails the check.
std::ptrdiff_t FirstIndex(const std::string& suffix) {
  auto it =
      std::find_if(Log().begin(), Log().end(), [&](const std::string& l) { return l.ends_with(suffix); });
  return it == Log().end() ? -1 : it - Log().begin();
}

std::ptrdiff_t LastIndex(const std::string& suffix) {
  auto it =
      std::find_if(Log().rbegin(), Log().rend(), [&](const std::string& l) { return l.ends_with(suffix); });
  // Turns the reverse position into a forward index. In a log of 5 lines with the match at index
  // 3, rend is 4 steps from the match, less 1 gives 3.
  return it == Log().rend() ? -1 : Log().rend() - it - 1;
}

class Lifecycle : public testing::Test {
 protected:
  Lifecycle() { Log().clear(); }
};

std::string Texts(const platform::ConsoleCapture& console) {
  std::string out;
  for (const auto& line : console.Lines()) out += line.text + "\n";
  return out;
}

TEST_F(Lifecycle, AwakeRunsInsideAddComponentOnAnActiveObject) {
  testing_support::TestEngine t;
  auto& host = SceneObject::Create("Host");
  host.AddComponent<LifecycleProbe>("p");
  // Both calls have happened before any frame, by the time AddComponent returns.
  EXPECT_EQ(Log(), (Strings{"p:Awake", "p:OnEnable"}));
  t.RunFrames(2);
  // Fixed updates are missing from this list because logFixed is off; the exact lists here and
  // below depend on that.
  EXPECT_EQ(Of("p"), (Strings{"Awake", "OnEnable", "Start", "Update", "LateUpdate", "Update", "LateUpdate"}));
}

TEST_F(Lifecycle, AwakeWaitsForTheFirstActivationOfAnInactiveObject) {
  testing_support::TestEngine t;
  // An object is inactive through its own flag or through a parent's. Waking must wait in both
  // cases and follow when the one that was switched off is switched on.
  for (bool parentInactive : {false, true}) {
    SCOPED_TRACE(parentInactive ? "inactive parent" : "inactive object");
    Log().clear();
    auto& parent = SceneObject::Create("Parent");
    auto& host = SceneObject::Create("Host", &parent);
    SceneObject& switched = parentInactive ? parent : host;
    switched.SetActive(false);
    host.AddComponent<LifecycleProbe>("p");
    t.RunFrames(2);
    EXPECT_TRUE(Log().empty());

    switched.SetActive(true);
    EXPECT_EQ(Log(), (Strings{"p:Awake", "p:OnEnable"}));
    t.RunFrames(1);
    EXPECT_EQ(Of("p"), (Strings{"Awake", "OnEnable", "Start", "Update", "LateUpdate"}));
    // Destroying the parent takes Host along, and the frame completes it before the next pass
    // creates objects with the same names.
    platform::Destroy(&parent);
    t.RunFrames(1);
  }
}

TEST_F(Lifecycle, LayoutIsBuiltWholeBeforeAnyAwakeAndAwakesInTreeOrder) {
  testing_support::TestEngine t;
  struct Case {
    const char* name;
    std::function<bool()> load;
    // The order in which the probes are expected to wake, and later to start. The probe in the
    // inactive branch is not in it.
    Strings awakened;
    Strings witnesses;
  };
  // The witness in the tree wakes early but already sees "leaf", which wakes last in that tree. In
  // the scene it also sees "other", so the roots are built together before any of them wakes.
  // Instantiate adds "(Clone)" to the root's name and LoadScene does not.
  const Case cases[] = {
      {"Instantiate",
       [] { return platform::Resources::Instantiate("Layouts/Lifecycle") != nullptr; },
       {"root", "first", "inner", "leaf"},
       {"witness:Awake saw leaf, none in Tree(Clone)", "witness:Awake saw nothing, leaf in Sleeper"}},
      {"LoadScene",
       [] { return platform::Resources::LoadScene("Layouts/LifecycleScene"); },
       {"root", "first", "inner", "leaf", "other"},
       {"witness:Awake saw leaf, other in Tree", "witness:Awake saw nothing, leaf in Sleeper"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Log().clear();
    ASSERT_TRUE(c.load());
    EXPECT_EQ(Who("Awake"), c.awakened);
    // The sleeper is a template made active by the outer layout while it is being built.
    EXPECT_EQ(Witnessed(), c.witnesses);
    EXPECT_EQ(Who("Start"), Strings{}) << "no Start before the first frame";

    t.RunFrames(1);
    EXPECT_EQ(Who("Start"), c.awakened);
    // The waking pass is complete across the whole layout before the first Start, so a Start may
    // rely on what another component prepared in its Awake.
    EXPECT_LT(LastIndex(":Awake"), FirstIndex(":Start"));

    // The inactive branch wakes when it is first activated.
    SceneObject* asleep = platform::Scene::FindByPattern("*/Asleep").at(0);
    asleep->SetActive(true);
    EXPECT_EQ(Of("asleep"), (Strings{"Awake", "OnEnable"}));
    // The witnesses look up objects by name in the whole scene, so the old tree has to be gone
    // before the next case loads its own.
    platform::Scene::Clear();
    t.RunFrames(1);
  }
}

TEST_F(Lifecycle, StartRunsOnceBeforeTheFirstUpdate) {
  testing_support::TestEngine t;
  auto& host = SceneObject::Create("Host");
  auto& hook = host.AddComponent<LifecycleHook>();
  auto& off = host.AddComponent<LifecycleProbe>("off");
  // The component was enabled when added, so its log begins with Awake and OnEnable, and this call
  // adds the OnDisable.
  off.SetEnabled(false);
  auto& sleeper = SceneObject::Create("Sleeper");
  sleeper.SetActive(false);
  // Added to an inactive object, so its Awake is held back until the hook activates the object in
  // the middle of a frame.
  sleeper.AddComponent<LifecycleProbe>("woken");
  // Added or woken mid-frame, even ahead of their turn in the Update pass: they wait for the
  // next frame's Start.
  bool fired = false;
  hook.onUpdate = [&sleeper, &fired](LifecycleHook& self) {
    if (fired) return;
    fired = true;
    self.object().AddComponent<LifecycleProbe>("late");
    sleeper.SetActive(true);
  };

  t.RunFrames(1);
  for (const char* label : {"late", "woken"}) {
    SCOPED_TRACE(label);
    // LateUpdate is missing as well: a component that has not had its Start takes no part in the
    // later passes of the same frame.
    EXPECT_EQ(Of(label), (Strings{"Awake", "OnEnable"}));
  }
  t.RunFrames(2);
  for (const char* label : {"late", "woken"}) {
    SCOPED_TRACE(label);
    EXPECT_EQ(Of(label),
              (Strings{"Awake", "OnEnable", "Start", "Update", "LateUpdate", "Update", "LateUpdate"}));
  }
  EXPECT_EQ(Of("off"), (Strings{"Awake", "OnEnable", "OnDisable"})) << "a disabled component is not started";

  off.SetEnabled(true);
  // Start was only postponed. It comes after the second OnEnable and before the first Update,
  // however many frames passed while the component was off.
  t.RunFrames(2);
  EXPECT_EQ(Of("off"), (Strings{"Awake", "OnEnable", "OnDisable", "OnEnable", "Start", "Update", "LateUpdate",
                                "Update", "LateUpdate"}));
}

TEST_F(Lifecycle, ActivationAndEnableChangesSendOnEnableAndOnDisable) {
  testing_support::TestEngine t;
  struct Setup {
    SceneObject& parent;
    SceneObject& host;
    LifecycleProbe& probe;
    // Inactive from the beginning, so moving the host below it switches the host off without
    // touching the host's own flag.
    SceneObject& elsewhere;
  };
  using Op = std::function<void(Setup&)>;
  const Op hostOff = [](Setup& s) { s.host.SetActive(false); };
  const Op hostOn = [](Setup& s) { s.host.SetActive(true); };
  const Op parentOff = [](Setup& s) { s.parent.SetActive(false); };
  const Op parentOn = [](Setup& s) { s.parent.SetActive(true); };
  const Op disable = [](Setup& s) { s.probe.SetEnabled(false); };
  const Op enable = [](Setup& s) { s.probe.SetEnabled(true); };
  const Op moveAway = [](Setup& s) { s.host.SetParent(&s.elsewhere); };
  const Op moveBack = [](Setup& s) { s.host.SetParent(&s.parent); };
  const Strings none, on{"OnEnable"}, off{"OnDisable"};
  struct Case {
    const char* name;
    // A component hears of a change only when its effective state flips, that is, its own switch
    // together with the activity of its object and of the parents.
    std::vector<std::pair<Op, Strings>> steps;  // each change and what it sends
  };
  // Most rows pair changes that cancel out. In the third, the host is already off while its parent
  // goes off and on, so both of those steps send nothing, and OnEnable comes when the host itself
  // is switched on.
  const Case cases[] = {
      {"object deactivated and reactivated", {{hostOff, off}, {hostOn, on}}},
      {"parent deactivated and reactivated", {{parentOff, off}, {parentOn, on}}},
      {"parent toggled while the object is off",
       {{hostOff, off}, {parentOff, none}, {parentOn, none}, {hostOn, on}}},
      {"component disabled and enabled", {{disable, off}, {enable, on}}},
      {"enabled while the object is off", {{disable, off}, {hostOff, none}, {enable, none}, {hostOn, on}}},
      {"activated while disabled", {{disable, off}, {hostOff, none}, {hostOn, none}, {enable, on}}},
      {"the same value twice",
       {{hostOff, off}, {hostOff, none}, {hostOn, on}, {disable, off}, {disable, none}}},
      {"moved under an inactive object and back", {{moveAway, off}, {moveBack, on}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto& parent = SceneObject::Create("Parent");
    auto& host = SceneObject::Create("Host", &parent);
    auto& elsewhere = SceneObject::Create("Elsewhere");
    elsewhere.SetActive(false);
    // Adding the probe logs Awake and OnEnable; the clear at the top of each step keeps them out
    // of the comparison.
    Setup s{parent, host, host.AddComponent<LifecycleProbe>("p"), elsewhere};
    for (std::size_t i = 0; i < c.steps.size(); ++i) {
      SCOPED_TRACE(i);
      Log().clear();
      c.steps[i].first(s);
      EXPECT_EQ(Of("p"), c.steps[i].second);
    }
    platform::Scene::Clear();
    t.RunFrames(1);
  }
}

TEST_F(Lifecycle, DestroySendsOnDisableThenOnDestroyAtTheEndOfTheFrame) {
  testing_support::TestEngine t;
  auto& host = SceneObject::Create("Host");
  auto& probe = host.AddComponent<LifecycleProbe>("p");
  t.RunFrames(1);
  Log().clear();
  // Only marks the component. The log must still be empty right after the call, and both notices
  // come while the next frame runs.
  platform::Destroy(&probe);
  EXPECT_TRUE(Log().empty());
  t.RunFrames(1);
  EXPECT_EQ(Of("p"), (Strings{"OnDisable", "OnDestroy"})) << "no Update once marked";
}

TEST_F(Lifecycle, FixedUpdateFollowsGameTimeAtItsOwnStep) {
  struct Case {
    const char* name;
    double timeScale;
    int frames;
    double gapBefore;  // clock time without frames, as after a long frame
  };
  const Case cases[] = {
      {"one second", 1.0, 30, 0},
      {"half speed", 0.5, 30, 0},
      {"stopped", 0.0, 10, 0},
      {"long frame", 1.0, 1, 0.1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case has an engine of its own, so the time scale and clock of one case do not run into
    // the next.
    testing_support::TestEngine engine;
    platform::Time::SetTimeScale(c.timeScale);
    auto& probe = SceneObject::Create("Host").AddComponent<LifecycleProbe>("p");
    engine.RunFrames(1);  // Start; fixed steps wait for a started component
    // The frame that starts the probe may already contain fixed steps, so the count is taken as a
    // difference from here.
    const int before = probe.fixedUpdates;
    const double from = platform::Time::time();
    engine.AdvanceClock(c.gapBefore);
    engine.RunFrames(c.frames);
    // Measured on the game clock, so the time scale is already included. At 0.02 a step, 0.1
    // seconds of game time is worth 5 steps.
    const double expected = (platform::Time::time() - from) / 0.02;
    // Time that does not fill a whole step is carried over, so the count can differ by up to one
    // from the exact quotient.
    EXPECT_NEAR(probe.fixedUpdates - before, expected, 1.0);
    if (c.timeScale == 0) {
      // The tolerance above would let one stray step through, so stopped time needs an exact
      // check.
      EXPECT_EQ(probe.fixedUpdates, before);
    }
    // Inside a fixed step deltaTime is the fixed length, also at half speed: scaling changes how
    // many steps run, not how long each one is.
    for (double d : probe.fixedDeltas) EXPECT_DOUBLE_EQ(d, 0.02);
  }
}

TEST_F(Lifecycle, FixedUpdateAndUpdateComeBeforeLateUpdateInCreationOrder) {
  testing_support::TestEngine t;
  auto& a = SceneObject::Create("A").AddComponent<LifecycleProbe>("a");
  auto& b = SceneObject::Create("B").AddComponent<LifecycleProbe>("b");
  // Logging is on here because the place of the fixed step among the passes is what is being
  // tested; the first frame holds exactly one.
  a.logFixed = b.logFixed = true;
  Log().clear();
  t.RunFrames(1);
  // Each pass goes through both objects before the next begins, so a's LateUpdate comes after b's
  // Update. Awake and OnEnable are absent because they ran before the log was cleared.
  EXPECT_EQ(Log(), (Strings{"a:Start", "b:Start", "a:FixedUpdate", "b:FixedUpdate", "a:Update", "b:Update",
                            "a:LateUpdate", "b:LateUpdate"}));
}

TEST_F(Lifecycle, PauseAndFocusNoticesReachEveryLiveComponent) {
  testing_support::TestEngine t;
  SceneObject::Create("A").AddComponent<LifecycleProbe>("a");
  SceneObject::Create("B").AddComponent<LifecycleProbe>("b");
  t.RunFrames(1);
  Log().clear();
  t.Pause();
  t.Resume();
  t.Focus(false);
  // Pause sends a loss of focus and then the pause; Resume undoes them in reverse order. The last
  // Blur comes from Focus(false), which sends no pause.
  EXPECT_EQ(Of("a"), (Strings{"Blur", "Pause", "Unpause", "Focus", "Blur"}));
  EXPECT_EQ(Of("b"), Of("a"));
}

TEST_F(Lifecycle, QuitSendsApplicationQuitToAllThenOnDestroyToAll) {
  testing_support::TestEngine t;
  auto& a = SceneObject::Create("A");
  auto& ap = a.AddComponent<LifecycleProbe>("a");
  SceneObject::Create("Child", &a).AddComponent<LifecycleProbe>("child");
  auto& hidden = SceneObject::Create("Hidden");
  hidden.AddComponent<LifecycleProbe>("hidden");
  t.RunFrames(1);
  // Hidden was awake for one frame before being switched off, so it is still owed the quit notice
  // and OnDestroy although it is inactive now.
  hidden.SetActive(false);
  a.AddComponent<LifecycleHook>().onUpdate = [](LifecycleHook&) { platform::Engine::Current().Quit(); };
  // Created after the hook, so its Start, Update and LateUpdate in the same frame show whether the
  // request to quit cuts the frame short.
  auto& last = SceneObject::Create("Last").AddComponent<LifecycleProbe>("last");
  // Quitting destroys the components, so the plain references are not to be used afterwards. A Ref
  // turns empty instead and can still be tested.
  platform::Ref<LifecycleProbe> aRef(&ap), lastRef(&last);
  Log().clear();

  t.RunFrames(1);
  EXPECT_TRUE(t.engine().hasQuit());
  // The frame in which Quit was asked for runs to its end first.
  EXPECT_EQ(Of("last"), (Strings{"Start", "Update", "LateUpdate", "Quit", "OnDisable", "OnDestroy"}));
  for (const char* label : {"a", "child", "hidden", "last"}) {
    SCOPED_TRACE(label);
    Strings steps = Of(label);
    EXPECT_EQ(std::count(steps.begin(), steps.end(), "Quit"), 1);
    EXPECT_EQ(std::count(steps.begin(), steps.end(), "OnDestroy"), 1);
  }
  // Every quit notice comes before the first destruction, so a component can still reach the
  // others while it handles the notice.
  EXPECT_LT(LastIndex(":Quit"), FirstIndex(":OnDestroy"));
  EXPECT_FALSE(aRef);
  EXPECT_FALSE(lastRef);

  Log().clear();
  t.RunFrames(2);
  EXPECT_TRUE(Log().empty()) << "no frames after quitting";
}

TEST_F(Lifecycle, ThrowingStepIsLoggedAndTheOtherComponentsStillRunIt) {
  const char* steps[] = {"Awake",
                         "OnEnable",
                         "Start",
                         "FixedUpdate",
                         "Update",
                         "LateUpdate",
                         "OnDisable",
                         "OnDestroy",
                         "OnApplicationPause",
                         "OnApplicationFocus",
                         "OnApplicationQuit"};
  for (Kind kind : {Kind::Std, Kind::Other}) {
    for (const char* step : steps) {
      SCOPED_TRACE(std::string(step) + (kind == Kind::Std ? " std::exception" : " other exception"));
      // Each run ends by quitting its engine, and no frames follow a quit, so every combination
      // needs a new one.
      testing_support::TestEngine engine;
      Log().clear();
      platform::ConsoleCapture console;
      auto& host = SceneObject::Create("Host");
      // Awake would otherwise run inside AddComponent, before throwIn and kind are set, and a
      // failure in Awake or OnEnable could not be arranged.
      host.SetActive(false);
      auto& thrower = host.AddComponent<LifecycleThrower>();
      thrower.throwIn = step;
      thrower.kind = kind;
      // Placed behind the thrower on the same object, so in each pass its turn comes after the
      // failure.
      host.AddComponent<LifecycleProbe>("after");

      // Every step once, in an order that reaches each of them.
      host.SetActive(true);
      engine.RunFrames(1);
      engine.Pause();
      engine.Resume();
      // Switching off and on again sends OnDisable to a component that stays alive, apart from the
      // one sent when quitting.
      host.SetActive(false);
      host.SetActive(true);
      // Called outside a frame, it sends the quit and destruction steps at once; no further frame
      // is run before the log is read.
      engine.engine().Quit();

      const Strings got = Of("after");
      // The same list is expected whichever step failed. Fixed updates are not logged here, so for
      // that step the error line below is what shows that it was reached.
      EXPECT_EQ(got,
                (Strings{"Awake", "OnEnable", "Start", "Update", "LateUpdate", "Blur", "Pause", "Unpause",
                         "Focus", "OnDisable", "OnEnable", "Quit", "OnDisable", "OnDestroy"}));
      const std::string expected = std::string(step) + " of LifecycleThrower on Host failed";
      int matching = 0;
      for (const auto& line : console.Lines())
        if (line.level == platform::LogLevel::Error && line.text.starts_with(expected)) ++matching;
      // At least one and not exactly one, because this sequence passes through OnEnable, OnDisable
      // and the focus notice more than once.
      EXPECT_GE(matching, 1) << Texts(console);
      // The thrown int carries no text, so for that kind the error line is checked by its
      // beginning alone.
      if (kind == Kind::Std) {
        EXPECT_TRUE(console.Contains(expected + ": boom"));
      }
    }
  }
}

}  // namespace

// References that outlive their targets, and when destroyed things go away.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "platform/engine/Registry.h"
#include "platform/engine/Scene.h"
#include "platform/engine/Time.h"
#include "tests/support/TestEngine.h"

namespace {

using platform::Ref;
using platform::SceneObject;
using Strings = std::vector<std::string>;

// One list shared by the probes, so entries stand in the order the callbacks ran. It lives as long
// as the process, so a test that counts entries has to start from a cleared list.
Strings& Log() {
  static Strings log;
  return log;
}

// A component whose callbacks a test can fill in. An empty hook is skipped, while the disable and
// destroy entries are logged under the label whether or not a hook is set.
struct RefProbe : platform::Component {
  std::string label = "probe";
  int updates = 0;
  std::function<void(RefProbe&)> onUpdate, onLateUpdate, onDestroy;

  RefProbe() = default;
  explicit RefProbe(std::string l) : label(std::move(l)) {}

  void Update() override {
    ++updates;
    if (onUpdate) onUpdate(*this);
  }
  void LateUpdate() override {
    if (onLateUpdate) onLateUpdate(*this);
  }
  void OnDisable() override { Log().push_back(label + ":OnDisable"); }
  void OnDestroy() override {
    // Logged before the hook runs, so anything the hook destroys directly shows up after this
    // entry.
    Log().push_back(label + ":OnDestroy");
    if (onDestroy) onDestroy(*this);
  }
};
REGISTER_COMPONENT(RefProbe, label);

int Count(const std::string& line) {
  return static_cast<int>(std::count(Log().begin(), Log().end(), line));
}

class RefAndDestroy : public testing::Test {
 protected:
  // Members are built before this body runs, so the clear also drops anything logged while the
  // engine started, along with what earlier tests left behind.
  RefAndDestroy() { Log().clear(); }
  testing_support::TestEngine t;
};

TEST_F(RefAndDestroy, RefReadsTheTargetUntilTheEndOfTheFrameItWasDestroyedIn) {
  auto& target = SceneObject::Create("Target");
  auto& targetProbe = target.AddComponent<RefProbe>("target");
  Ref<SceneObject> object(&target);
  Ref<RefProbe> component(&targetProbe);
  Ref<platform::Component> base = component;
  Ref<platform::Transform> transform(&target.transform());

  std::string seenLate;
  std::string seenInOnDestroy;
  auto& actor = SceneObject::Create("Actor").AddComponent<RefProbe>("actor");
  actor.onUpdate = [&](RefProbe&) {
    // Frame 1 passes with everything alive. The destroy comes in the Update of frame 2, so the
    // LateUpdate of that same frame can show whether the references still read.
    if (platform::Time::frameCount() == 2) platform::Destroy(object.get());
  };
  actor.onLateUpdate = [&](RefProbe&) {
    // If even one of the references reads empty here, seenLate stays empty and the comparison
    // below fails.
    if (object && component && transform) seenLate = object->name() + "/" + component->label;
  };
  targetProbe.onDestroy = [&](RefProbe& self) {
    // A new reference made to a component inside its own OnDestroy must still find it, so the
    // target has to stay registered until the callback has returned.
    seenInOnDestroy = Ref<RefProbe>(&self) ? "itself" : "nothing";
  };

  t.RunFrames(1);
  EXPECT_TRUE(object && component && base && transform);
  // Frame 1 already wrote the expected text, so without this the check could pass on an old value.
  seenLate.clear();
  t.RunFrames(1);
  EXPECT_EQ(seenLate, "Target/target") << "still readable later in the frame it was destroyed in";
  EXPECT_EQ(seenInOnDestroy, "itself");
  EXPECT_FALSE(object);
  EXPECT_FALSE(component);
  EXPECT_FALSE(base);
  EXPECT_FALSE(transform);
  EXPECT_EQ(object.get(), nullptr);
  EXPECT_TRUE(object == nullptr);
}

TEST_F(RefAndDestroy, DestroyedBetweenFramesIsFreedAtTheEndOfTheNextFrame) {
  auto& target = SceneObject::Create("Target");
  Ref<SceneObject> ref(&target);
  platform::Destroy(&target);
  // The mark is set inside Destroy itself, but the reference stays readable until a frame has
  // ended.
  EXPECT_TRUE(target.IsMarkedForDestroy());
  EXPECT_TRUE(ref);
  t.RunFrames(1);
  EXPECT_FALSE(ref);
  EXPECT_TRUE(platform::Scene::Roots().empty());
}

TEST_F(RefAndDestroy, DestroyedComponentIsHiddenAtOnceAndFreedAtTheEndOfTheFrame) {
  auto& host = SceneObject::Create("Host");
  auto& first = host.AddComponent<RefProbe>("first");
  auto& second = host.AddComponent<RefProbe>("second");
  t.RunFrames(1);
  Ref<RefProbe> firstRef(&first);
  int updatesAfterDestroy = 0;
  // Set after the first frame, so it counts just the updates that come after the destroy.
  first.onUpdate = [&](RefProbe&) { ++updatesAfterDestroy; };

  platform::Destroy(&first);
  EXPECT_TRUE(first.IsMarkedForDestroy());
  // Lookups skip the marked component even though it was added first and is still in memory.
  EXPECT_EQ(host.GetComponent<RefProbe>(), &second);
  EXPECT_EQ(host.GetComponents<RefProbe>(), std::vector<RefProbe*>{&second});
  EXPECT_EQ(platform::FindObjectOfType<RefProbe>(), &second);
  EXPECT_TRUE(firstRef);
  EXPECT_TRUE(Log().empty()) << "OnDestroy waits for the end of the frame";

  t.RunFrames(1);
  EXPECT_EQ(updatesAfterDestroy, 0) << "no Update once marked";
  EXPECT_FALSE(firstRef);
  // The order matters: a component is disabled before its OnDestroy runs.
  EXPECT_EQ(Log(), (Strings{"first:OnDisable", "first:OnDestroy"}));
  EXPECT_EQ(host.components().size(), 1u);
  EXPECT_FALSE(host.IsMarkedForDestroy());
}

TEST_F(RefAndDestroy, DelayedDestroyWaitsForGameSeconds) {
  struct Case {
    const char* name;
    bool wholeObject;
    double timeScale;
    // The counts step around the frame that lands on 0.5 s, where rounding could decide either
    // way. At full speed 14 frames give 0.467 s and 16 give 0.533 s; at half speed 29 give 0.483 s
    // and 31 give 0.517 s.
    int framesStillThere;  // 1/30 s frames
    int framesGone;
  };
  // 0.5 s of game time: 15 frames at full speed, 30 at half.
  const Case cases[] = {
      {"object", true, 1.0, 14, 16},
      {"component", false, 1.0, 14, 16},
      {"object at half speed", true, 0.5, 29, 31},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Set anew for each case, because all cases share the fixture's engine.
    platform::Time::SetTimeScale(c.timeScale);
    auto& host = SceneObject::Create("Host");
    auto& probe = host.AddComponent<RefProbe>("p");
    Ref<SceneObject> hostRef(&host);
    Ref<RefProbe> probeRef(&probe);
    if (c.wholeObject)
      platform::Destroy(&host, 0.5);
    else
      platform::Destroy(&probe, 0.5);

    t.RunFrames(c.framesStillThere);
    ASSERT_TRUE(hostRef && probeRef);
    EXPECT_EQ(platform::Scene::Find("Host"), &host);
    EXPECT_EQ(host.GetComponent<RefProbe>(), &probe);
    // A pending delay neither hides the component nor stops its updates: after 14 frames it has
    // had 14.
    EXPECT_EQ(probe.updates, c.framesStillThere);

    t.RunFrames(c.framesGone - c.framesStillThere);
    EXPECT_FALSE(probeRef);
    EXPECT_EQ(static_cast<bool>(hostRef), !c.wholeObject);
    // Removes the host that the component case leaves behind, so the next case's lookup by name
    // finds its own host. In the object cases the reference is already empty and Destroy is given
    // null.
    platform::Destroy(hostRef.get());
    t.RunFrames(1);
  }
}

TEST_F(RefAndDestroy, DestroyingAParentDestroysItsChildren) {
  auto& parent = SceneObject::Create("Parent");
  auto& child = SceneObject::Create("Child", &parent);
  auto& grandchild = SceneObject::Create("Grandchild", &child);
  auto& sibling = SceneObject::Create("Sibling");
  // Each probe takes its object's name as label, so the log can be counted by object name below.
  for (SceneObject* o : {&parent, &child, &grandchild, &sibling}) o->AddComponent<RefProbe>(o->name());
  Ref<SceneObject> childRef(&child), grandRef(&grandchild);
  Ref<RefProbe> grandProbe(grandchild.GetComponent<RefProbe>());

  platform::Destroy(&parent);
  // Only the parent was passed to Destroy, yet the mark reaches child and grandchild at once, and
  // lookups stop finding them before a frame has run.
  EXPECT_TRUE(child.IsMarkedForDestroy());
  EXPECT_TRUE(grandchild.IsMarkedForDestroy());
  EXPECT_EQ(platform::Scene::Find("Grandchild"), nullptr);
  EXPECT_EQ(child.GetComponent<RefProbe>(), nullptr);

  t.RunFrames(1);
  EXPECT_FALSE(childRef);
  EXPECT_FALSE(grandRef);
  EXPECT_FALSE(grandProbe);
  for (const char* name : {"Parent", "Child", "Grandchild"}) {
    SCOPED_TRACE(name);
    // Exactly one entry each: a child reached through its parent must not be torn down a second
    // time on its own account.
    EXPECT_EQ(Count(std::string(name) + ":OnDisable"), 1);
    EXPECT_EQ(Count(std::string(name) + ":OnDestroy"), 1);
  }
  EXPECT_EQ(Count("Sibling:OnDestroy"), 0);
  EXPECT_EQ(platform::Scene::Roots(), std::vector<SceneObject*>{&sibling});
}

TEST_F(RefAndDestroy, DestroyingAChildLeavesItsParent) {
  auto& parent = SceneObject::Create("Parent");
  auto& child = SceneObject::Create("Child", &parent);
  platform::Destroy(&child);
  // The parent stops finding the child at once, while the child leaves its list of children by the
  // end of the frame.
  EXPECT_EQ(parent.Find("Child"), nullptr);
  t.RunFrames(1);
  EXPECT_TRUE(parent.children().empty());
  EXPECT_FALSE(parent.IsMarkedForDestroy());
}

TEST_F(RefAndDestroy, OnDestroyThatDestroysMoreIsHandledInTheSameFrame) {
  auto& first = SceneObject::Create("First");
  auto& second = SceneObject::Create("Second");
  auto& third = SceneObject::Create("Third");
  auto& firstProbe = first.AddComponent<RefProbe>("first");
  auto& secondProbe = second.AddComponent<RefProbe>("second");
  auto& doomed = third.AddComponent<RefProbe>("doomed");
  third.AddComponent<RefProbe>("kept");
  // A chain of destroys: the first object's OnDestroy destroys the second object, whose OnDestroy
  // destroys one component of the third. All of it has to finish within one frame, so the
  // end-of-frame work must go on until no new requests appear.
  firstProbe.onDestroy = [&](RefProbe&) { platform::Destroy(&second); };
  secondProbe.onDestroy = [&](RefProbe&) { platform::Destroy(&doomed); };
  Ref<SceneObject> secondRef(&second);
  Ref<RefProbe> doomedRef(&doomed);

  platform::Destroy(&first);
  t.RunFrames(1);
  EXPECT_EQ(Count("first:OnDestroy"), 1);
  EXPECT_EQ(Count("second:OnDestroy"), 1);
  EXPECT_EQ(Count("doomed:OnDestroy"), 1);
  EXPECT_FALSE(secondRef);
  EXPECT_FALSE(doomedRef);
  // The third object loses one component and keeps the other, so a destroy aimed at a component
  // must not spread to its object.
  EXPECT_EQ(Count("kept:OnDestroy"), 0);
  EXPECT_EQ(platform::Scene::AllObjects(), std::vector<SceneObject*>{&third});
}

TEST_F(RefAndDestroy, AnythingDestroyedTwiceIsFreedOnce) {
  // What a case may destroy: a parent, its child and the probe on that child.
  struct Tree {
    SceneObject& parent;
    SceneObject& child;
    RefProbe& childProbe;
  };
  struct Case {
    const char* name;
    std::function<void(Tree&)> destroy;
  };
  const Case cases[] = {
      {"child then parent",
       [](Tree& s) {
         platform::Destroy(&s.child);
         platform::Destroy(&s.parent);
       }},
      {"parent then child",
       [](Tree& s) {
         platform::Destroy(&s.parent);
         platform::Destroy(&s.child);
       }},
      {"the same object twice",
       [](Tree& s) {
         platform::Destroy(&s.parent);
         platform::Destroy(&s.parent);
       }},
      {"a component then its object",
       [](Tree& s) {
         platform::Destroy(&s.childProbe);
         platform::Destroy(&s.parent);
       }},
      {"an object then its component",
       [](Tree& s) {
         platform::Destroy(&s.parent);
         platform::Destroy(&s.childProbe);
       }},
      {"from its own OnDestroy",
       [](Tree& s) {
         // The hook runs later, inside RunFrames, and reaches the tree by reference, so the tree
         // must live until the frames have run.
         s.childProbe.onDestroy = [&s](RefProbe& self) {
           platform::Destroy(&self);
           platform::Destroy(&s.parent);
         };
         // Only the child is destroyed here; its OnDestroy then asks for itself again and for the
         // parent above it.
         platform::Destroy(&s.child);
       }},
      {"now and with a delay",
       [](Tree& s) {
         // The delay is shorter than one frame, so this request falls due within the frames run
         // below, although the second call has already claimed the same object.
         platform::Destroy(&s.parent, 0.01);
         platform::Destroy(&s.parent);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The labels repeat from case to case, so entries from the last case would spoil the counts.
    Log().clear();
    auto& parent = SceneObject::Create("Parent");
    parent.AddComponent<RefProbe>("parent");
    auto& child = SceneObject::Create("Child", &parent);
    Tree tree{parent, child, child.AddComponent<RefProbe>("child")};
    c.destroy(tree);
    // The second frame gives a leftover request the chance to act again, which would raise a count
    // to 2.
    t.RunFrames(2);
    EXPECT_EQ(Count("parent:OnDestroy"), 1);
    EXPECT_EQ(Count("child:OnDestroy"), 1);
    EXPECT_TRUE(platform::Scene::Roots().empty());
  }
}

TEST(RefAndDestroyEngine, RefsReadEmptyOnceTheEngineIsGone) {
  // Declared outside the block so that they outlive the engine and the objects they point to.
  Ref<SceneObject> object;
  Ref<RefProbe> component;
  {
    testing_support::TestEngine t;
    auto& o = SceneObject::Create("Host");
    object = &o;
    component = &o.AddComponent<RefProbe>();
    t.RunFrames(1);
  }
  EXPECT_FALSE(object);
  EXPECT_FALSE(component);
}

}  // namespace

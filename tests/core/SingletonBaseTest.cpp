// One live instance per manager class: found in the scene, made on first use only by a manager
// that declares it, duplicates removing themselves, nothing made again after shutdown.
#include "core/SingletonBase.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "platform/engine/Console.h"
#include "platform/engine/Registry.h"
#include "platform/engine/Scene.h"
#include "tests/support/TestEngine.h"

namespace {

using testing_support::TestEngine;

// The manager that Instance may build by itself. It counts its completed set-ups, so a test can
// tell whether a duplicate got past the check in Awake.
struct ScoreKeeper : SingletonBase<ScoreKeeper> {
  static constexpr bool kCreatedOnFirstUse = true;
  // Static, so it outlives a test and its engine. A test that checks the count sets it to 0 first.
  static inline int setUps = 0;
  void Awake() override {
    // The base step must come first, because it settles whether this copy is a duplicate. Set-up
    // work placed above the check would also run for a copy that is about to be removed.
    SingletonBase::Awake();
    if (IsDuplicate()) return;
    ++setUps;
  }
};

TEST(SingletonBase, MakesOneInstanceOnFirstUseAndReturnsItAfterwards) {
  TestEngine engine;
  ScoreKeeper::setUps = 0;
  // Taken once the engine exists, so the checks below measure the difference made by Instance and
  // not an absolute number of objects.
  const std::size_t objects = platform::Scene::AllObjects().size();
  ScoreKeeper* first = ScoreKeeper::Instance();
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(platform::Scene::AllObjects().size(), objects + 1);
  EXPECT_EQ(ScoreKeeper::Instance(), first);
  EXPECT_EQ(platform::Scene::AllObjects().size(), objects + 1);
  EXPECT_EQ(ScoreKeeper::setUps, 1);
  EXPECT_TRUE(first->object().survivesSceneChange());
}

TEST(SingletonBase, KeepsTheFirstCopyAndRemovesLaterOnes) {
  TestEngine engine;
  ScoreKeeper::setUps = 0;
  auto& original = platform::SceneObject::Create("Keeper").AddComponent<ScoreKeeper>();
  EXPECT_EQ(ScoreKeeper::Instance(), &original);
  // The copy's Awake runs inside AddComponent: the mark is already visible on the next line, with
  // no frame in between. The object itself leaves the scene when a frame runs, which is why Find
  // is checked after RunFrames.
  auto& copy = platform::SceneObject::Create("KeeperCopy").AddComponent<ScoreKeeper>();
  EXPECT_TRUE(copy.object().IsMarkedForDestroy());
  engine.RunFrames(1);
  EXPECT_EQ(ScoreKeeper::Instance(), &original);
  EXPECT_EQ(platform::Scene::Find("KeeperCopy"), nullptr);
  EXPECT_EQ(ScoreKeeper::setUps, 1);
}

TEST(SingletonBase, RegistersAnInstanceFoundBeforeItsOwnCreationStep) {
  TestEngine engine;
  // A component found by Instance while its object is still being built stays the instance when
  // its creation step runs.
  struct Probe : platform::Component {
    ScoreKeeper* seen = nullptr;
    // Records what Instance returns at the moment this component is created. The test reads the
    // pointer without running a frame, so the lookup cannot be put off until later.
    void Awake() override { seen = ScoreKeeper::Instance(); }
  };
  auto& holder = platform::SceneObject::Create("Holder");
  auto& keeper = holder.AddComponent<ScoreKeeper>();
  auto& probe = platform::SceneObject::Create("Probe").AddComponent<Probe>();
  EXPECT_EQ(probe.seen, &keeper);
  EXPECT_FALSE(keeper.object().IsMarkedForDestroy());
}

TEST(SingletonBase, GivesNothingAfterTheInstanceWasDestroyed) {
  TestEngine engine;
  ScoreKeeper* keeper = ScoreKeeper::Instance();
  platform::Scene::Destroy(&keeper->object());
  // Destroy takes effect with the frame, so Instance is asked after it has run.
  engine.RunFrames(1);
  // A fresh capture per call proves that the second call warns again and does not merely return
  // null in silence.
  for (int call = 0; call < 2; ++call) {
    platform::ConsoleCapture console;
    EXPECT_EQ(ScoreKeeper::Instance(), nullptr);
    EXPECT_TRUE(
        console.Contains(platform::LogLevel::Warning,
                         "[Singleton] Instance '(anonymous namespace)::ScoreKeeper' already destroyed on "
                         "application quit. Won't create again - returning null."));
  }
}

// When the copy goes away, its clean-up must not clear the registered instance or record the
// manager as destroyed; otherwise the last check would get null in place of the original.
TEST(SingletonBase, DestroyingADuplicateChangesNothing) {
  TestEngine engine;
  auto& original = platform::SceneObject::Create("Keeper").AddComponent<ScoreKeeper>();
  platform::SceneObject::Create("KeeperCopy").AddComponent<ScoreKeeper>();
  engine.RunFrames(2);
  EXPECT_EQ(ScoreKeeper::Instance(), &original);
}

// A manager that, like those of the launch scene, is only ever built by a layout.
struct SceneKeeper : SingletonBase<SceneKeeper> {};

enum class Before { Nothing, InTheScene, DestroyedAtQuit };
enum class Answer { TheSceneOne, ANewOne, Null };

struct FindingCase {
  const char* name;
  // Selects the manager type: true runs the case with ScoreKeeper, false with SceneKeeper.
  bool createdOnFirstUse;
  Before before;
  Answer answer;
  // Console lines over two calls.
  int missingWarnings;
  // Both calls warn after a destruction, so those cases expect 2. A manager that was never there
  // is reported once for the two calls and expects 1.
  int quitWarnings;
};

// The test framework finds this by overload and prints the case name in failure messages in place
// of the raw bytes of the struct.
void PrintTo(const FindingCase& c, std::ostream* out) {
  *out << c.name;
}

class Finding : public testing::TestWithParam<FindingCase> {
 protected:
  // typeName must match the spelling of T inside the console messages, since the expected texts
  // are put together from it.
  template <typename T>
  void Check(const char* typeName) {
    const FindingCase& c = GetParam();
    TestEngine engine;
    T* placed = nullptr;
    if (c.before != Before::Nothing) placed = &platform::SceneObject::Create("Placed").AddComponent<T>();
    if (c.before == Before::DestroyedAtQuit) {
      platform::Scene::Destroy(&placed->object());
      engine.RunFrames(1);
      // The component is gone after the frame, so the pointer is cleared and cannot be compared or
      // used by mistake.
      placed = nullptr;
    }
    // Counted after the scene has been prepared, so an increase can come from the two Instance
    // calls alone.
    const std::size_t objects = platform::Scene::AllObjects().size();
    platform::ConsoleCapture console;
    T* first = T::Instance();
    T* second = T::Instance();
    EXPECT_EQ(first, second);
    switch (c.answer) {
      case Answer::TheSceneOne:
        EXPECT_EQ(first, placed);
        EXPECT_EQ(platform::Scene::AllObjects().size(), objects);
        break;
      case Answer::ANewOne:
        ASSERT_NE(first, nullptr);
        EXPECT_NE(first, placed);
        EXPECT_EQ(platform::Scene::AllObjects().size(), objects + 1);
        break;
      case Answer::Null:
        EXPECT_EQ(first, nullptr);
        EXPECT_EQ(platform::Scene::AllObjects().size(), objects);
        break;
    }
    EXPECT_EQ(
        console.Count("[Singleton] No live instance of '(anonymous namespace)::" + std::string(typeName) +
                      "': the launch scene builds it, none is made here - returning null."),
        c.missingWarnings);
    EXPECT_EQ(console.Count("[Singleton] Instance '(anonymous namespace)::" + std::string(typeName) +
                            "' already destroyed on application quit. Won't create again - returning null."),
              c.quitWarnings);
  }
};

TEST_P(Finding, AnswersByWhoBuildsTheManager) {
  // The type has to be known at compile time, so the run-time flag chooses between two
  // instantiations of Check.
  if (GetParam().createdOnFirstUse) {
    Check<ScoreKeeper>("ScoreKeeper");
  } else {
    Check<SceneKeeper>("SceneKeeper");
  }
}

// The flag matters when nothing was placed: SceneKeeper then gives null with one warning, while
// ScoreKeeper is made without any. Found in the scene or destroyed earlier, both types answer
// alike.
INSTANTIATE_TEST_SUITE_P(
    Managers, Finding,
    testing::Values(
        FindingCase{"SceneOwnedIsFound", false, Before::InTheScene, Answer::TheSceneOne, 0, 0},
        FindingCase{"SceneOwnedMissingIsNotMade", false, Before::Nothing, Answer::Null, 1, 0},
        FindingCase{"SceneOwnedAfterQuitIsNull", false, Before::DestroyedAtQuit, Answer::Null, 0, 2},
        FindingCase{"FirstUseInTheSceneIsFound", true, Before::InTheScene, Answer::TheSceneOne, 0, 0},
        FindingCase{"FirstUseMissingIsMade", true, Before::Nothing, Answer::ANewOne, 0, 0},
        FindingCase{"FirstUseAfterQuitIsNull", true, Before::DestroyedAtQuit, Answer::Null, 0, 2}),
    [](const auto& p) { return std::string(p.param.name); });

TEST(SingletonBase, WarnsAgainAboutAMissingManagerInTheNextTest) {
  for (int run = 0; run < 2; ++run) {
    // A new engine per run must also reset the memory of having warned. If that memory outlived
    // the engine, the second run would count 0 in place of 1.
    TestEngine engine;
    platform::ConsoleCapture console;
    EXPECT_EQ(SceneKeeper::Instance(), nullptr);
    EXPECT_EQ(console.Count("[Singleton] No live instance of '(anonymous namespace)::SceneKeeper'"), 1);
  }
}

}  // namespace

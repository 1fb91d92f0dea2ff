// One live instance per manager class: found in the scene or made on first use, duplicates
// removing themselves, nothing made again after shutdown.
#include "core/SingletonBase.h"

#include <gtest/gtest.h>

#include "platform/engine/Console.h"
#include "platform/engine/Registry.h"
#include "platform/engine/Scene.h"
#include "tests/support/TestEngine.h"

namespace {

using testing_support::TestEngine;

struct ScoreKeeper : SingletonBase<ScoreKeeper> {
  static inline int setUps = 0;
  void Awake() override {
    SingletonBase::Awake();
    if (IsDuplicate()) return;
    ++setUps;
  }
};

TEST(SingletonBase, MakesOneInstanceOnFirstUseAndReturnsItAfterwards) {
  TestEngine engine;
  ScoreKeeper::setUps = 0;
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
  engine.RunFrames(1);
  for (int call = 0; call < 2; ++call) {
    platform::ConsoleCapture console;
    EXPECT_EQ(ScoreKeeper::Instance(), nullptr);
    EXPECT_TRUE(
        console.Contains(platform::LogLevel::Warning,
                         "[Singleton] Instance '(anonymous namespace)::ScoreKeeper' already destroyed on "
                         "application quit. Won't create again - returning null."));
  }
}

TEST(SingletonBase, DestroyingADuplicateChangesNothing) {
  TestEngine engine;
  auto& original = platform::SceneObject::Create("Keeper").AddComponent<ScoreKeeper>();
  platform::SceneObject::Create("KeeperCopy").AddComponent<ScoreKeeper>();
  engine.RunFrames(2);
  EXPECT_EQ(ScoreKeeper::Instance(), &original);
}

}  // namespace

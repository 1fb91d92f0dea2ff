// A 3D suit card's pop-in waits its delay from the last Init, or from the game's start without one.
#include <gtest/gtest.h>

#include "platform/engine/SceneObject.h"
#include "platform/engine/Time.h"
#include "table/KolvisaSelect_PopIn.h"
#include "tests/support/TestEngine.h"

namespace {

using platform::SceneObject;
using testing_support::TestEngine;

// The scale is set before the component is added, because adding it stores that scale as the one
// to grow to and shrinks the card to 0. The delay is set only afterwards, so it can't be used
// while the component is being added.
KolvisaSelect_PopIn& Card(float delay) {
  SceneObject& card = SceneObject::Create("SuitCard");
  card.transform().SetLocalScale({1.5f, 1.5f, 1.5f});
  auto& pop = card.AddComponent<KolvisaSelect_PopIn>();
  pop.startDelay = delay;
  return pop;
}

TEST(SuitCardPopTest, TheDelayCountsFromInit) {
  TestEngine engine;
  // Game time is now well past the delay, so a card that counted from the game's start would grow
  // at once and fail the lower limit below.
  engine.Step(1);
  KolvisaSelect_PopIn& pop = Card(0.2f);
  EXPECT_EQ(pop.startScale, 1.5f);
  EXPECT_EQ(pop.transform().localScale().x, 0);
  pop.Init();
  const double start = platform::Time::time();
  engine.RunUntil([&] { return pop.transform().localScale().x > 0; }, 1);
  EXPECT_GT(platform::Time::time() - start, 0.2);
  EXPECT_LT(platform::Time::time() - start, 0.2 + 2 * TestEngine::kFrame);
  engine.Step(1);
  EXPECT_NEAR(pop.transform().localScale().x, 1.5f, 1e-3);
}

TEST(SuitCardPopTest, WithoutInitACardGrowsAtOnceOnceTheGameHasRunLongerThanTheDelay) {
  TestEngine engine;
  // 0.5 s is already more than the 0.2 s delay, so without Init nothing is left to wait for.
  engine.Step(0.5);
  KolvisaSelect_PopIn& pop = Card(0.2f);
  engine.RunFrames(2);
  EXPECT_GT(pop.transform().localScale().x, 0);
}

}  // namespace

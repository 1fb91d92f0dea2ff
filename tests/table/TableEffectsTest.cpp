// The small effect pieces of the table on the manual clock: effects that go when their particles
// die out or after a set time, a turning piece that stops after a while, and one that follows
// another object for its two seconds.
#include <gtest/gtest.h>

#include <string>

#include "platform/engine/ParticleSystem.h"
#include "platform/engine/Resources.h"
#include "platform/engine/Scene.h"
#include "platform/engine/SceneObject.h"
#include "platform/engine/Time.h"
#include "table/DestroyParticleSystem.h"
#include "table/GenericRotate.h"
#include "table/MatchTransform.h"
#include "tests/support/TestEngine.h"

namespace {

using platform::Quaternion;
using platform::SceneObject;
using platform::Vector3;
using testing_support::TestEngine;

constexpr double kFrame = TestEngine::kFrame;

class TableEffectsTest : public ::testing::Test {
 protected:
  TableEffectsTest() { platform::Resources::SetRoot(TestEngine::GameResources()); }

  // Game time from now until the object is no longer found.
  double LifeOf(std::string name, double limit) {
    // The name is a copy on purpose: a caller passes the name held by the very object that is
    // about to go, and a reference to it would outlive it. The search is by name, so no other
    // object may share it during the wait, and the limit ends the wait if the object never goes.
    const double from = platform::Time::time();
    EXPECT_TRUE(engine.RunUntil([&] { return platform::Scene::Find(name) == nullptr; }, limit)) << name;
    return platform::Time::time() - from;
  }

  TestEngine engine;
};

TEST_F(TableEffectsTest, EffectLayoutsGoOnceTheirParticlesDie) {
  for (const char* layout : {"PowFX", "HighFiveSmackFX", "SmokeParticleSmall01", "AlarmClockZzzFX"}) {
    SceneObject* effect = platform::Resources::Instantiate(layout);
    ASSERT_NE(effect, nullptr) << layout;
    auto* system = effect->GetComponent<platform::ParticleSystem>();
    ASSERT_NE(system, nullptr) << layout;
    ASSERT_NE(effect->GetComponent<DestroyParticleSystem>(), nullptr) << layout;
    // The particles need a frame or two to appear. The life measured below starts after these
    // frames, which the tolerance of three frames covers.
    engine.RunFrames(2);
    EXPECT_GT(system->particleCount(), 0) << layout;
    // Read before the wait, since the system is destroyed together with the effect.
    const double lifetime = system->startLifetime;
    const double life = LifeOf(effect->name(), 5);
    EXPECT_GT(life, lifetime - 3 * kFrame) << layout;
    EXPECT_LT(life, lifetime + 3 * kFrame) << layout;
  }
}

// A looping system never dies out by itself.
SceneObject& LoopingEffect(const std::string& name, SceneObject* parent = nullptr) {
  SceneObject& o = SceneObject::Create(name, parent);
  auto& system = o.AddComponent<platform::ParticleSystem>();
  system.looping = true;
  system.duration = 1;
  system.startLifetime = 1;
  return o;
}

TEST_F(TableEffectsTest, TimedEffectGoesAfterItsSeconds) {
  SceneObject& effect = LoopingEffect("Sparks");
  // The particles never run out, so only the timer can end this effect.
  effect.AddComponent<DestroyParticleSystem>().destroyAfterSeconds = 1.5f;
  engine.RunFrames(1);
  const double life = LifeOf("Sparks", 3);
  // The first frame ran before the measuring began, so the life may come out a little under 1.5 s.
  // At the upper end it may run one frame over, plus a trace of rounding.
  EXPECT_GT(life, 1.5 - 2 * kFrame);
  EXPECT_LE(life, 1.5 + kFrame + 1e-9);
}

TEST_F(TableEffectsTest, UntimedLoopingEffectStays) {
  SceneObject& effect = LoopingEffect("Sparks");
  effect.AddComponent<DestroyParticleSystem>();
  // Five times the particles' lifetime. With no time set and particles always being renewed,
  // neither reason to destroy the effect arises.
  engine.Step(5);
  EXPECT_NE(platform::Scene::Find("Sparks"), nullptr);
}

TEST_F(TableEffectsTest, EffectTakesItsNamedParentWithIt) {
  SceneObject& holder = SceneObject::Create("Holder");
  SceneObject& effect = LoopingEffect("Sparks", &holder);
  auto& destroyer = effect.AddComponent<DestroyParticleSystem>();
  // The parent goes only because it is named here; being the parent isn't enough, as the next test
  // shows. Destroying it takes the effect along as its child.
  destroyer.destroyParent = &holder;
  destroyer.destroyAfterSeconds = 0.5f;
  engine.Step(1);
  EXPECT_EQ(platform::Scene::Find("Holder"), nullptr);
  EXPECT_EQ(platform::Scene::Find("Sparks"), nullptr);
}

TEST_F(TableEffectsTest, DestroyTargetTakesOnlyItsOwnObjectWithoutParent) {
  SceneObject& holder = SceneObject::Create("Holder");
  SceneObject& effect = LoopingEffect("Sparks", &holder);
  auto& destroyer = effect.AddComponent<DestroyParticleSystem>();
  engine.RunFrames(1);
  destroyer.DestroyTarget();
  // The destruction is seen only after a frame has run, so the lookups wait for one.
  engine.RunFrames(1);
  EXPECT_NE(platform::Scene::Find("Holder"), nullptr);
  EXPECT_EQ(platform::Scene::Find("Holder/Sparks"), nullptr);
}

TEST_F(TableEffectsTest, RotatorTurnsBySpeedPerSixtiethAndStopsAfterItsTime) {
  SceneObject& piece = SceneObject::Create("Piece");
  piece.transform().SetPosition({1, 2, 3});
  auto& rotate = piece.AddComponent<GenericRotate>();
  // The speed is in degrees per sixtieth of a second: 0.5 * 60 = 30 degrees a second, which makes
  // 60 degrees in the 2 seconds allowed.
  rotate.rotateSpeed = {0, 0.5f, 0};  // 30 degrees a second
  rotate.selfDestroyTimerMax = 2;
  engine.RunFrames(1);
  // Taken after the first frame, in which the piece may already have turned a little; the
  // tolerances below allow for that.
  const float startYaw = piece.transform().eulerAngles().y;
  engine.Step(1);
  EXPECT_NEAR(piece.transform().eulerAngles().y - startYaw, 30, 1.5);
  // Now 2.2 s in, past the limit: without the stop the yaw would have grown by about 66 degrees,
  // outside the tolerance around 60.
  engine.Step(1.2);
  const Quaternion stopped = piece.transform().rotation();
  EXPECT_NEAR(piece.transform().eulerAngles().y - startYaw, 60, 2);
  engine.Step(1);
  // Compared exactly, because a stopped piece must not drift at all. Despite the timer's name, the
  // object itself stays in the scene.
  EXPECT_EQ(piece.transform().rotation(), stopped);
  EXPECT_NE(platform::Scene::Find("Piece"), nullptr);
  EXPECT_EQ(piece.transform().position(), (Vector3{1, 2, 3}));
}

TEST_F(TableEffectsTest, RotatorInWorldSpaceTurnsAboutTheWorldAxis) {
  for (auto space : {GenericRotate::Space::Local, GenericRotate::Space::World}) {
    SceneObject& piece = SceneObject::Create("Piece");
    // Lying on its side: its own up is the world's x.
    piece.transform().SetRotation(Quaternion::Euler({0, 0, -90}));
    auto& rotate = piece.AddComponent<GenericRotate>();
    // 1 degree per sixtieth is 60 degrees a second, so the 1.5 s below make a quarter turn. The
    // default time limit must not be shorter than that.
    rotate.rotateSpeed = {0, 1, 0};
    rotate.useSpace = space;
    engine.Step(1.5);  // 90 degrees
    // The piece's own up, expressed in world axes. It tells the two spaces apart: a turn about
    // itself leaves it alone, a turn about the world's vertical swings it round.
    const Vector3 up = piece.transform().TransformDirection({0, 1, 0});
    if (space == GenericRotate::Space::Local) {
      EXPECT_NEAR(up.x, 1, 0.01);  // turning about its own up leaves that axis put
    } else {
      EXPECT_NEAR(up.z, -1, 0.05);  // the world's vertical carries its up from +x to -z
    }
    platform::Destroy(&piece);
    engine.RunFrames(1);
  }
}

TEST_F(TableEffectsTest, FollowerCopiesPositionAndGoesAfterTwoSeconds) {
  SceneObject& symbol = SceneObject::Create("Symbol");
  SceneObject& sparkle = SceneObject::Create("Sparkle");
  auto& follow = sparkle.AddComponent<MatchTransform>();
  follow.matchThisObject = &symbol;
  symbol.transform().SetPosition({1, 0, 2});
  symbol.transform().SetRotation(Quaternion::Euler({0, 90, 0}));
  engine.RunFrames(1);
  EXPECT_EQ(sparkle.transform().position(), (Vector3{1, 0, 2}));
  // The symbol has been turned by 90 degrees, but rotation isn't copied unless asked for.
  EXPECT_EQ(sparkle.transform().rotation(), Quaternion::Identity());
  symbol.transform().SetPosition({-3, 1, 0});
  engine.RunFrames(1);
  EXPECT_EQ(sparkle.transform().position(), (Vector3{-3, 1, 0}));
  // Two frames had already passed when the measuring began, so they are added back before
  // comparing with the full life.
  const double life = LifeOf("Sparkle", 3) + 2 * kFrame;
  EXPECT_NEAR(life, MatchTransform::kLifeSeconds, 2 * kFrame);
}

TEST_F(TableEffectsTest, FollowerCopiesRotationWhenAskedAndOnlyThat) {
  SceneObject& symbol = SceneObject::Create("Symbol");
  SceneObject& sparkle = SceneObject::Create("Sparkle");
  sparkle.transform().SetPosition({5, 5, 5});
  auto& follow = sparkle.AddComponent<MatchTransform>();
  follow.matchThisObject = &symbol;
  // Position is followed by default, as the test above relies on, so it has to be switched off to
  // see rotation alone.
  follow.matchPosition = false;
  follow.matchRotation = true;
  symbol.transform().SetRotation(Quaternion::Euler({0, 90, 0}));
  engine.RunFrames(1);
  EXPECT_EQ(sparkle.transform().rotation(), symbol.transform().rotation());
  EXPECT_EQ(sparkle.transform().position(), (Vector3{5, 5, 5}));
}

TEST_F(TableEffectsTest, FollowerOfAGoneObjectStaysPutUntilItsEnd) {
  SceneObject& symbol = SceneObject::Create("Symbol");
  SceneObject& sparkle = SceneObject::Create("Sparkle");
  sparkle.AddComponent<MatchTransform>().matchThisObject = &symbol;
  symbol.transform().SetPosition({1, 1, 1});
  engine.RunFrames(1);
  platform::Destroy(&symbol);
  // Enough frames for the symbol to be gone and for the follower to update without it. It must
  // then keep its last position and not read the destroyed object.
  engine.RunFrames(2);
  EXPECT_EQ(sparkle.transform().position(), (Vector3{1, 1, 1}));
  // Losing its target neither ends the follower early nor keeps it alive: its two seconds still
  // run out.
  engine.Step(2);
  EXPECT_EQ(platform::Scene::Find("Sparkle"), nullptr);
}

}  // namespace

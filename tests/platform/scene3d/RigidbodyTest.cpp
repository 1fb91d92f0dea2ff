// Rigid bodies at the fixed step: falling, force modes, kinematic bodies, drag, sleep, torque and
// explosions.
#include <gtest/gtest.h>

#include <cmath>

#include "platform/engine/Console.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Resources.h"
#include "platform/engine/Rigidbody.h"
#include "platform/engine/Scene.h"
#include "platform/engine/Time.h"
#include "platform/widgets/Collider.h"
#include "tests/support/TestEngine.h"

namespace {

using platform::ForceMode;
using platform::Rigidbody;
using platform::SceneObject;
using platform::Vector3;
using testing_support::TestEngine;

// Counts the engine's fixed steps.
struct FixedStepCounter : platform::Component {
  // Comparing this count before and after a frame tells a test whether that frame ran a fixed
  // step.
  int steps = 0;
  void FixedUpdate() override { ++steps; }
};

// The transform is placed before the Rigidbody is added, so the body starts at the given point.
// The object itself is reached later through object() or transform().
Rigidbody& Body(const char* name, Vector3 at = {}) {
  auto& o = SceneObject::Create(name);
  o.transform().SetPosition(at);
  return o.AddComponent<Rigidbody>();
}

// Three bodies start at the same height. One falls, one is held by the kinematic flag alone and
// one by useGravity alone, so each switch is checked by itself.
TEST(Rigidbody, FallsUnderGravityOnlyAtTheFixedStep) {
  TestEngine engine;
  engine.engine().time().fixedDeltaTime = 0.1;
  auto& counter = SceneObject::Create("Counter").AddComponent<FixedStepCounter>();
  auto& falling = Body("Falling", {0, 10, 0});
  auto& kinematic = Body("Kinematic", {0, 10, 0});
  kinematic.SetKinematic(true);
  auto& floating = Body("Floating", {0, 10, 0});
  floating.useGravity = false;

  float lastY = 10;
  for (int frame = 0; frame < 46; ++frame) {
    // Taken before the frame, since the frame may or may not run a fixed step.
    const int before = counter.steps;
    engine.RunFrames(1);
    const float y = falling.transform().position().y;
    // 46 frames give 15 steps, so at least 31 frames take this branch. The comparison is exact
    // because a frame without a step must not touch the position at all.
    if (counter.steps == before) {
      EXPECT_EQ(y, lastY) << "frame " << frame << " ran no fixed step";
    }
    lastY = y;
  }
  // Semi-implicit steps: after n steps of dt the body has fallen g dt^2 n(n+1)/2.
  const double n = counter.steps, dt = 0.1;
  EXPECT_EQ(counter.steps, 15);
  // With n = 15 the fall is 9.81 * 0.01 * 120 = 11.772, so y ends near -1.772. Moving before
  // updating the velocity would give n(n-1)/2 = 105 instead of 120 and miss the tolerance by far.
  EXPECT_NEAR(falling.transform().position().y, 10 - 9.81 * dt * dt * n * (n + 1) / 2, 1e-3);
  EXPECT_NEAR(falling.velocity().y, -9.81 * dt * n, 1e-3);
  EXPECT_EQ(kinematic.transform().position(), (Vector3{0, 10, 0}));
  EXPECT_EQ(floating.transform().position(), (Vector3{0, 10, 0}));
}

TEST(Rigidbody, EachForceModeChangesVelocityAsItSays) {
  struct Case {
    ForceMode mode;
    float expectedVx;  // mass 2, force 10 along x, one step of 0.02 s
  };
  // Force and Impulse divide by the mass, Force and Acceleration scale with the step: 0.1, 0.2, 5
  // and 10. The 0.02 is the engine's default fixed step, which this test leaves unchanged.
  const Case cases[] = {{ForceMode::Force, 10.0f / 2 * 0.02f},
                        {ForceMode::Acceleration, 10.0f * 0.02f},
                        {ForceMode::Impulse, 10.0f / 2},
                        {ForceMode::VelocityChange, 10.0f}};
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.mode));
    // A new engine for each case starts the step count and the body from zero.
    TestEngine engine;
    auto& counter = SceneObject::Create("Counter").AddComponent<FixedStepCounter>();
    auto& body = Body("Body");
    body.mass = 2;
    body.useGravity = false;
    body.AddForce({10, 0, 0}, c.mode);
    EXPECT_EQ(body.velocity().x, 0) << "forces act at the next fixed step";
    // The predicate stops the run once a step has been counted. The check for exactly one step
    // below matters because a second step in the same run would hide a force applied twice.
    engine.RunUntil([&] { return counter.steps >= 1; }, 1);
    EXPECT_EQ(counter.steps, 1);
    EXPECT_NEAR(body.velocity().x, c.expectedVx, 1e-5f);
    // Spent: the next step keeps the velocity.
    engine.RunUntil([&] { return counter.steps >= 2; }, 1);
    EXPECT_NEAR(body.velocity().x, c.expectedVx, 1e-5f);
  }
}

// The order matters: the body first moves as a dynamic one, so that switching to kinematic has a
// real velocity to clear.
TEST(Rigidbody, AKinematicBodyIgnoresForcesAndMovesWhereCodePutsIt) {
  TestEngine engine;
  auto& body = Body("Card", {1, 2, 3});
  body.SetVelocity({0, 0, 5});
  engine.Step(0.1);
  EXPECT_GT(body.transform().position().z, 3);
  body.SetKinematic(true);
  EXPECT_EQ(body.velocity(), Vector3{});
  const Vector3 stopped = body.transform().position();
  // Both pushes are large enough to show at once if a kinematic body took them.
  body.AddForce({0, -100, 250}, ForceMode::Impulse);
  body.AddTorque({5, 0, 5});
  engine.Step(0.5);
  EXPECT_EQ(body.transform().position(), stopped);
  // MovePosition only records the target. The position changes when the next fixed step runs, so
  // reading it straight away still gives the old place.
  body.MovePosition({0, 0, 0});
  EXPECT_EQ(body.transform().position(), stopped) << "moved at the next fixed step";
  // Long enough for at least one fixed step, which carries out the move in full.
  engine.Step(0.05);
  EXPECT_EQ(body.transform().position(), Vector3{});
  // Dynamic again, it falls from rest.
  body.SetKinematic(false);
  engine.Step(0.5);
  EXPECT_LT(body.transform().position().y, 0);
  // The kinematic move went from x = 1 to x = 0. An x of exactly 0 after the fall shows that the
  // move left no sideways velocity behind.
  EXPECT_EQ(body.transform().position().x, 0);
}

TEST(Rigidbody, DragSlowsABodyUntilItSleeps) {
  TestEngine engine;
  auto& body = Body("Puck");
  body.useGravity = false;
  body.drag = 5;
  body.SetVelocity({1, 0, 0});
  // Half a second at drag 5 leaves about e^-2.5 = 0.08 of the speed, or 0.9^25 = 0.07 when counted
  // in steps of 0.02. Both lie between the two bounds, and the body is still awake.
  engine.Step(0.5);
  EXPECT_LT(body.velocity().x, 0.1f);
  EXPECT_GT(body.velocity().x, 0);
  EXPECT_FALSE(body.IsSleeping());
  engine.Step(2);
  EXPECT_TRUE(body.IsSleeping());
  // Falling asleep sets the velocity to exactly zero, where drag alone would leave a tiny
  // remainder.
  EXPECT_EQ(body.velocity(), Vector3{});
  const Vector3 rest = body.transform().position();
  // The body wakes as soon as the push is queued, before the step that applies it. The push is
  // along y because the earlier slide was along x only.
  body.AddForce({0, 1, 0}, ForceMode::VelocityChange);
  EXPECT_FALSE(body.IsSleeping()) << "a push wakes it";
  engine.Step(0.1);
  EXPECT_GT(body.transform().position().y, rest.y);
}

TEST(Rigidbody, ASleepingBodyHangsUnderGravityUntilWoken) {
  TestEngine engine;
  auto& body = Body("Held", {0, 1, 0});
  // Gravity stays on, so the sleep state is the only thing that holds the body at y = 1.
  body.Sleep();
  engine.Step(1);
  EXPECT_EQ(body.transform().position().y, 1);
  body.WakeUp();
  engine.Step(0.2);
  EXPECT_LT(body.transform().position().y, 1);
}

TEST(Rigidbody, TorqueTurnsThroughTheBoxInertiaUpToTheSpinLimit) {
  TestEngine engine;
  auto& body = Body("Card");
  body.useGravity = false;
  // Without angular drag the spin after one step is the impulse divided by the inertia, with
  // nothing lost.
  body.angularDrag = 0;
  // The inertia follows from the collider's size, so the box must be in place before the tensor is
  // read or a torque applied.
  body.object().AddComponent<platform::BoxCollider>().size = {1, 2, 0};
  // About z the box of 1 x 2 has inertia m (1 + 4) / 12.
  EXPECT_NEAR(body.inertiaTensor().z, 5.0f / 12, 1e-5f);
  body.AddTorque({0, 0, 1}, ForceMode::Impulse);
  engine.Step(0.02);
  // An impulse of 1 over an inertia of 5/12 gives 2.4 radians per second.
  EXPECT_NEAR(body.angularVelocity().z, 12.0f / 5 * 1, 1e-4f);
  EXPECT_GT(body.transform().eulerAngles().z, 0);
  // VelocityChange skips the inertia, so this adds 100 to the 2.4 and runs into the limit, which
  // holds for the length of the spin vector.
  body.AddTorque({0, 0, 100}, ForceMode::VelocityChange);
  engine.Step(0.02);
  EXPECT_NEAR(body.angularVelocity().Length(), body.maxAngularVelocity, 1e-4f);
}

TEST(Rigidbody, AnExplosionPushesAwayAndFadesWithDistance) {
  TestEngine engine;
  auto& near = Body("Near", {1, 0, 0});
  auto& far = Body("Far", {3, 0, 0});
  auto& outside = Body("Outside", {0, 0, 10});
  for (Rigidbody* b : {&near, &far, &outside}) b->useGravity = false;
  // Each call pushes only the body it is made on. Strength falls in a straight line to zero at the
  // radius of 4: 8 * 3/4 = 6 at distance 1, 8 * 1/4 = 2 at distance 3, and nothing at distance 10.
  for (Rigidbody* b : {&near, &far, &outside})
    b->AddExplosionForce(8, {0, 0, 0}, 4, 0, ForceMode::VelocityChange);
  engine.Step(0.02);
  EXPECT_NEAR(near.velocity().x, 8 * (1 - 1.0f / 4), 1e-4f);
  EXPECT_NEAR(far.velocity().x, 8 * (1 - 3.0f / 4), 1e-4f);
  EXPECT_EQ(outside.velocity(), Vector3{});
  // The upward modifier lowers the centre, so it lifts too.
  auto& lifted = Body("Lifted", {1, 0, 0});
  lifted.useGravity = false;
  // A radius of 0 turns the fading off, so the full 8 arrives at any distance. With the centre
  // lowered to (0, -1, 0) the push points along (1, 1, 0), about 5.66 on each axis.
  lifted.AddExplosionForce(8, {0, 0, 0}, 0, 1, ForceMode::VelocityChange);
  engine.Step(0.02);
  EXPECT_GT(lifted.velocity().y, 0);
  EXPECT_NEAR(lifted.velocity().Length(), 8, 1e-4f);
}

TEST(Rigidbody, LayoutSetsTheBodyAndGravityCanChange) {
  TestEngine engine;
  platform::ConsoleCapture console;  // the card's art is not among the fixtures
  SceneObject* card = platform::Resources::Instantiate("Scene3D/Card");
  ASSERT_NE(card, nullptr);
  auto* body = card->GetComponent<Rigidbody>();
  // The kinematic flag and the mass of 2 come from the layout, as nothing here sets them.
  EXPECT_TRUE(body->isKinematic());
  EXPECT_EQ(body->mass, 2);
  body->SetKinematic(false);
  // Gravity is static and so applies to all bodies. One second at 1 along -z gives a fall of about
  // 0.5, and the bound of 0.4 leaves slack for the step count.
  Rigidbody::SetGravity({0, 0, -1});
  engine.Step(1);
  EXPECT_LT(card->transform().position().z, -0.4f);
  // An exact 0 shows that the new vector replaces the downward pull rather than adding to it.
  EXPECT_EQ(card->transform().position().y, 0);
}

}  // namespace

// Particle systems on the manual clock: bursts at their times, lifetimes, emission over time,
// play and stop with their children, the game clock against the unscaled one, and layout data.
#include <gtest/gtest.h>

#include "platform/engine/Console.h"
#include "platform/engine/ParticleSystem.h"
#include "platform/engine/Renderer.h"
#include "platform/engine/Resources.h"
#include "platform/engine/Scene.h"
#include "platform/engine/Time.h"
#include "tests/support/TestEngine.h"

namespace {

using platform::ParticleBurst;
using platform::ParticleStopBehavior;
using platform::ParticleSystem;
using platform::SceneObject;
using platform::Time;
using testing_support::TestEngine;

// A system that only bursts, added to a new object.
ParticleSystem& Burster(const char* name, std::vector<ParticleBurst> bursts, float lifetime, float duration,
                        bool looping, SceneObject* parent = nullptr) {
  auto& p = SceneObject::Create(name, parent).AddComponent<ParticleSystem>();
  // With no emission over time, the particle counts in the tests come from bursts and Emit alone.
  p.emissionRate = 0;
  p.bursts = std::move(bursts);
  p.startLifetime = lifetime;
  p.duration = duration;
  p.looping = looping;
  return p;
}

// Frames until the end of the frame that covers game time `t` (frames are 1/30 s).
int FramesBefore(double t) {
  // Taking off half a frame before truncating makes the result immune to rounding. For 0.5 s the
  // quotient is about 15, and whether it lands slightly above or below, 14.5 truncates to 14.
  // After 14 frames the clock is still short of 0.5 s, and the next frame reaches it.
  return static_cast<int>(t / TestEngine::kFrame - 0.5);
}

TEST(ParticleSystem, ABurstComesAtItsTimeAndItsParticlesDieAfterTheirLifetime) {
  struct Case {
    const char* name;
    float startDelay;
    float burstTime;
  };
  const Case cases[] = {{"burst at 0.5 s", 0, 0.5f}, {"burst at 0.2 s after a 0.3 s delay", 0.3f, 0.2f}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TestEngine engine;
    auto& p = Burster("Smoke", {{c.burstTime, 10}}, 1, 2, false);
    p.startDelay = c.startDelay;
    // Burst times count from the end of the start delay, so both cases expect their burst 0.5 s
    // after the start.
    const double burstAt = c.startDelay + c.burstTime;
    engine.RunFrames(FramesBefore(burstAt));
    EXPECT_EQ(p.particleCount(), 0);
    EXPECT_TRUE(p.isPlaying());
    engine.RunFrames(1);
    EXPECT_EQ(p.particleCount(), 10) << "at " << Time::time();
    // Runs up to the last frame in which the particles live. With the burst at 0.5 s they die at
    // 1.5 s: FramesBefore gives 44 and 14, one frame has already run since, so 29 remain. That
    // leaves the clock at 44/30 s and a remaining lifetime of about 0.033 s.
    engine.RunFrames(FramesBefore(burstAt + 1) - FramesBefore(burstAt) - 1);
    EXPECT_EQ(p.particleCount(), 10) << "at " << Time::time();
    ASSERT_FALSE(p.particles().empty());
    EXPECT_NEAR(p.particles().front().remainingLifetime, burstAt + 1 - Time::time(), 1e-4);
    engine.RunFrames(1);
    EXPECT_EQ(p.particleCount(), 0) << "at " << Time::time();
    // A one-shot system emits until its cycle ends and plays until its last particle is gone.
    EXPECT_EQ(p.isEmitting(), burstAt + 1 < c.startDelay + 2);
    // Moves just past the end of the 2 s cycle, which starts after the delay; by then the
    // particles are long dead, so nothing keeps the system playing.
    engine.Step(c.startDelay + 2.1 - Time::time());
    EXPECT_FALSE(p.isPlaying());
    EXPECT_TRUE(p.isStopped());
    EXPECT_FALSE(p.IsAlive());
  }
}

TEST(ParticleSystem, EmissionOverTimeAndRepeatedBurstsCountUp) {
  struct Case {
    const char* name;
    float rate;
    ParticleBurst burst;
    float duration;
    bool looping;
    double seconds;
    int expected;
  };
  // A burst lists its time, its count, how often it repeats and the interval; zero repeats means
  // until the cycle ends. The burst of 4 goes off at 0.1, 0.6, 1.1 and 1.6 s, which makes 16 by
  // 1.99 s. The last case fires at 0, 0.25, 0.5, 0.75 and 1 s, so the end of the cycle is included
  // and the total is 5.
  const Case cases[] = {
      {"10 a second for 1 s", 10, {0, 0}, 5, true, 1.01, 10},
      {"7.5 a second for 2 s", 7.5f, {0, 0}, 5, true, 2.01, 15},
      {"one-shot of 1 s stops emitting", 10, {0, 0}, 1, false, 3, 10},
      {"burst of 4 every cycle of 0.5 s", 0, {0.1f, 4}, 0.5f, true, 1.99, 16},
      {"burst of 2 three times 0.25 s apart", 0, {0, 2, 3, 0.25f}, 5, true, 1, 6},
      {"burst repeating until the cycle ends", 0, {0, 1, 0, 0.25f}, 1, false, 2, 5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TestEngine engine;
    auto& p = SceneObject::Create("Fountain").AddComponent<ParticleSystem>();
    p.emissionRate = c.rate;
    // A count of 0 marks the cases without a burst.
    if (c.burst.count > 0) p.bursts = {c.burst};
    p.duration = c.duration;
    p.looping = c.looping;
    // Longer than any case runs, so no particle dies and the count equals the total emitted.
    p.startLifetime = 100;
    engine.Step(c.seconds);
    EXPECT_EQ(p.particleCount(), c.expected);
  }
}

TEST(ParticleSystem, TimeScaleZeroFreezesGameClockSystemsOnly) {
  TestEngine engine;
  auto& scaled = SceneObject::Create("Scaled").AddComponent<ParticleSystem>();
  auto& real = SceneObject::Create("Real").AddComponent<ParticleSystem>();
  real.useUnscaledTime = true;
  for (ParticleSystem* p : {&scaled, &real}) {
    p->emissionRate = 30;
    p->startLifetime = 0.5f;
  }
  engine.Step(1);
  const int before = scaled.particleCount();
  const float remaining = scaled.particles().front().remainingLifetime;
  // After the first half second, deaths balance births: 30 a second times 0.5 s of life holds the
  // count at 15.
  EXPECT_EQ(before, 15);
  Time::SetTimeScale(0);
  // Step still moves the unscaled clock while the time scale is zero, which is why the second
  // system reaches 3 s in total.
  engine.Step(2);
  EXPECT_EQ(scaled.particleCount(), before);
  EXPECT_FLOAT_EQ(scaled.particles().front().remainingLifetime, remaining);
  EXPECT_TRUE(scaled.isEmitting());
  EXPECT_EQ(real.particleCount(), 15) << "the unscaled one keeps emitting and ageing";
  EXPECT_NEAR(real.time(), 3, 1e-3);
  Time::SetTimeScale(1);
  engine.Step(1);
  // One second before the freeze and one after it; the two frozen seconds leave no trace.
  EXPECT_NEAR(scaled.time(), 2, 1e-3);
}

TEST(ParticleSystem, StopLetsParticlesLiveOutOrClearsThem) {
  for (auto behavior : {ParticleStopBehavior::StopEmitting, ParticleStopBehavior::StopEmittingAndClear}) {
    const bool clears = behavior == ParticleStopBehavior::StopEmittingAndClear;
    SCOPED_TRACE(clears ? "and clear" : "emitting only");
    TestEngine engine;
    auto& p = SceneObject::Create("Fire").AddComponent<ParticleSystem>();
    p.emissionRate = 10;
    p.startLifetime = 1;
    engine.Step(0.5);
    ASSERT_EQ(p.particleCount(), 5);
    p.Stop(true, behavior);
    // Stop ends playing at once, even while particles remain; IsAlive is what tells whether some
    // are left. A one-shot that runs out by itself, in contrast, plays until its last particle is
    // gone.
    EXPECT_FALSE(p.isPlaying());
    EXPECT_FALSE(p.isEmitting());
    EXPECT_EQ(p.particleCount(), clears ? 0 : 5);
    EXPECT_EQ(p.IsAlive(), !clears);
    engine.Step(0.4);
    EXPECT_EQ(p.particleCount(), clears ? 0 : 5) << "no new ones, the old ones still live";
    engine.Step(0.2);
    // Particles appeared at about 0.1, 0.2 and so on up to 0.5 s, and each lives 1 s. At 1.1 s the
    // oldest has gone, so at most four are left. After the next step, at 1.6 s, the last one has
    // died as well.
    EXPECT_LE(p.particleCount(), clears ? 0 : 4);
    engine.Step(0.5);
    EXPECT_TRUE(p.isStopped());
    // Playing again starts a new cycle.
    p.Play();
    engine.Step(0.5);
    EXPECT_EQ(p.particleCount(), 5);
    EXPECT_NEAR(p.time(), 0.5, 1e-3);
  }
}

TEST(ParticleSystem, PauseHoldsEverythingAndPlayResumes) {
  TestEngine engine;
  auto& p = Burster("Sparkle", {{0.5f, 3}}, 1, 5, true);
  engine.Step(0.3);
  p.Pause();
  EXPECT_TRUE(p.isPaused());
  EXPECT_FALSE(p.isPlaying());
  engine.Step(1);
  EXPECT_EQ(p.particleCount(), 0);
  // The second spent paused is not counted; otherwise the burst at 0.5 s would already have come.
  EXPECT_NEAR(p.time(), 0.3, 1e-3);
  p.Play();
  engine.Step(0.3);
  EXPECT_EQ(p.particleCount(), 3);
  // Play after Pause goes on from 0.3 s, whereas after Stop it starts again from zero.
  EXPECT_NEAR(p.time(), 0.6, 1e-3);
  // Emit adds its particles immediately, without waiting for a frame.
  p.Emit(2);
  EXPECT_EQ(p.particleCount(), 5);
}

TEST(ParticleSystem, ChildrenPlayStopAndClearWithTheirParent) {
  TestEngine engine;
  auto& parent = Burster("Charge", {{0, 2}}, 10, 5, true);
  auto& child = Burster("Glow", {{0, 3}}, 10, 5, true, &parent.object());
  auto& grandchild = Burster("Dust", {{0, 4}}, 10, 5, true, &child.object());
  // Must be set before the first frame, or the systems would start by themselves and the test
  // could not tell that the parent's Play started the children.
  for (ParticleSystem* p : {&parent, &child, &grandchild}) p->playOnAwake = false;
  engine.RunFrames(2);
  EXPECT_FALSE(child.isPlaying());
  parent.Play();
  engine.RunFrames(1);
  // 2 + 3 + 4: Play reaches the grandchild too, not just direct children.
  EXPECT_EQ(parent.particleCount() + child.particleCount() + grandchild.particleCount(), 9);
  // This system only.
  parent.Stop(false, ParticleStopBehavior::StopEmittingAndClear);
  EXPECT_EQ(parent.particleCount(), 0);
  EXPECT_TRUE(child.isPlaying());
  EXPECT_TRUE(parent.IsAlive()) << "its children still live";
  EXPECT_FALSE(parent.IsAlive(false));
  // The parent is already empty, but Clear goes on to its descendants by default, as Stop does
  // below.
  parent.Clear();
  EXPECT_EQ(child.particleCount() + grandchild.particleCount(), 0);
  parent.Stop();
  EXPECT_FALSE(grandchild.isEmitting());
}

TEST(ParticleSystem, PlayOnAwakeStartsWithTheObjectAndDeactivationClears) {
  TestEngine engine;
  auto& on = Burster("On", {{0, 1}}, 10, 5, true);
  auto& off = Burster("Off", {{0, 1}}, 10, 5, true);
  off.playOnAwake = false;
  engine.RunFrames(1);
  EXPECT_EQ(on.particleCount(), 1);
  EXPECT_EQ(off.particleCount(), 0);
  EXPECT_FALSE(off.isPlaying());
  on.object().SetActive(false);
  // Deactivation clears the particles at once, before another frame runs.
  EXPECT_EQ(on.particleCount(), 0);
  EXPECT_FALSE(on.isPlaying());
  on.object().SetActive(true);
  engine.RunFrames(1);
  EXPECT_EQ(on.particleCount(), 1) << "played again from its start";
  // One frame after reactivation the system's time is one frame long, so its clock restarted
  // rather than went on.
  EXPECT_NEAR(on.time(), TestEngine::kFrame, 1e-6);
}

TEST(ParticleSystem, MaxParticlesCapsEveryWayOfEmitting) {
  TestEngine engine;
  auto& p = Burster("Crowd", {{0, 50}}, 10, 5, true);
  p.maxParticles = 20;
  p.emissionRate = 1000;
  // Both the burst of 50 and the rate of 1000 a second would pass the limit of 20 on their own.
  engine.Step(1);
  EXPECT_EQ(p.particleCount(), 20);
  p.Emit(5);
  EXPECT_EQ(p.particleCount(), 20);
}

TEST(ParticleSystem, ALayoutEffectPlaysItsChildrenAndKeepsItsRenderer) {
  TestEngine engine;
  SceneObject* effect = platform::Resources::Instantiate("Scene3D/Effect");
  ASSERT_NE(effect, nullptr);
  auto* root = effect->GetComponent<ParticleSystem>();
  auto* sparks = effect->Find("Sparks")->GetComponent<ParticleSystem>();
  // These frames run before Play, so the times below count from Play and not from the start of the
  // engine.
  engine.RunFrames(3);
  EXPECT_FALSE(root->isPlaying()) << "playOnAwake is off in the layout";
  root->Play();
  // Five frames, one short of 0.2 s; the root's burst comes in the sixth, while the sparks have
  // already had their first.
  engine.RunFrames(FramesBefore(0.2));
  EXPECT_EQ(root->particleCount(), 0);
  EXPECT_EQ(sparks->particleCount(), 3);
  engine.RunFrames(1);
  EXPECT_EQ(root->particleCount(), 5);
  engine.Step(0.4);
  EXPECT_EQ(sparks->particleCount(), 6);
  engine.Step(0.4);
  // The root's five particles appeared at 0.2 s and died at about 0.7 s; the system is now at
  // about 1 s.
  EXPECT_EQ(root->particleCount(), 0) << "half a second of life";
  auto* renderer = effect->GetComponent<platform::ParticleSystemRenderer>();
  ASSERT_NE(renderer, nullptr);
  ASSERT_NE(renderer->sharedMaterial(), nullptr);
  EXPECT_EQ(renderer->sharedMaterial()->renderQueue(), 3000);
  EXPECT_FLOAT_EQ(renderer->sharedMaterial()->tintColor().a, 0.5f);
  EXPECT_FLOAT_EQ(renderer->sharedMaterial()->GetFloat("_InvFade"), 2);
}

TEST(ParticleSystem, AMalformedBurstFailsTheLayoutWithAClearLine) {
  TestEngine engine;
  platform::ConsoleCapture console;
  // One unknown key fails the whole layout. The log then names the field, the position of the item
  // in its list and the key itself, which is enough to find the mistake in the data.
  EXPECT_EQ(platform::Resources::Instantiate("Scene3D/Errors/BurstUnknownKey"), nullptr);
  EXPECT_TRUE(console.Contains(platform::LogLevel::Error, "ParticleSystem.bursts: item 0"));
  EXPECT_TRUE(console.Contains(platform::LogLevel::Error, "no key \"when\""));
}

}  // namespace

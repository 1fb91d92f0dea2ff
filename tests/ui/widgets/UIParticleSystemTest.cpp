// The UI particle emitter built from layouts, on the manual clock: birth rate and cap, emission
// time, the draws and motion of both particle kinds, and what a frame of particles looks like.
#include "ui/widgets/UIParticleSystem.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <memory>
#include <numbers>
#include <set>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/engine/Console.h"
#include "platform/engine/Layout.h"
#include "platform/engine/Resources.h"
#include "platform/engine/Scene.h"
#include "platform/engine/SceneObject.h"
#include "platform/image/Image.h"
#include "platform/render/ScreenCapture.h"
#include "platform/widgets/Panel.h"
#include "platform/widgets/Screen.h"
#include "platform/widgets/Sprite.h"
#include "tests/platform/render/Golden.h"
#include "tests/support/TestEngine.h"

namespace {

using nlohmann::json;
using platform::SceneObject;
using testing_support::TestEngine;

// Builds particle emitters from JSON settings, advances them by frames of a chosen length and
// compares births, lifetimes and motion with values worked out by hand. Most motion tests use a
// very high rate and a cap of one, wait for the single particle to be born and then count its
// updates from the next frame on. Random draws are replaced by a fixed source where exact numbers
// are needed. Tests that build several emitters in turn destroy each one and run a frame before
// going on, so that the next case starts with an empty scene.
constexpr float kPi = std::numbers::pi_v<float>;

// Angles as the transform reports them, in [0, 360).
float Wrapped(float degrees) {
  // fmod keeps the sign of its input, so -45 stays -45 here and becomes 315 by the added turn.
  float a = std::fmod(degrees, 360.0f);
  return a < 0 ? a + 360 : a;
}

struct UIParticleSystemTest : ::testing::Test {
  TestEngine engine;

  // Frames of 1/fps seconds.
  void RunAt(int fps, int frames = 1) {
    for (int i = 0; i < frames; ++i) {
      // The clock moves first, so the frame that follows sees a step of exactly 1/fps.
      engine.clock().Advance(1.0 / fps);
      engine.engine().RunFrame();
    }
  }

  // Takes the settings by value because it adds the component type to them; a caller's json stays
  // as it was.
  UIParticleSystem& Build(json settings, SceneObject* parent = nullptr) {
    settings["type"] = "UIParticleSystem";
    // json::array makes the list of one explicit, since plain braces around a single json value
    // can collapse to the value itself.
    json layout = {{"name", "Emitter"}, {"components", json::array({settings})}};
    SceneObject* o = platform::Resources::Instantiate(
        std::make_shared<platform::Layout>("Test/Emitter", std::move(layout)), parent);
    EXPECT_NE(o, nullptr);
    return *o->GetComponent<UIParticleSystem>();
  }

  // An emitter that keeps every particle for long, so births can be counted.
  static json Counting(float rate) {
    // The longest run that counts births lasts 10 s, so neither the 1000 s life nor the cap can
    // take a particle out of the count.
    return {{"EmissionRate", rate}, {"MaxParticles", 100000}, {"ParticleLifespan", 1000}};
  }

  // Skips empty places and particles already marked for destruction. The pointers are borrowed and
  // hold only as long as the particles live.
  static std::vector<UIParticle*> Live(const UIParticleSystem& emitter) {
    std::vector<UIParticle*> out;
    for (const auto& p : emitter.Particles)
      if (p && !p->object().IsMarkedForDestroy()) out.push_back(p.get());
    return out;
  }
};

TEST_F(UIParticleSystemTest, LayoutSetsEverySettingKind) {
  // One setting of each kind is enough: whole and fractional numbers, text, flags, enums given as
  // numbers, vectors as arrays, and colours both as an array and as a hex string.
  UIParticleSystem& e = Build({{"width", 12},
                               {"height", 14},
                               {"depth", 7},
                               {"Atlas", "Render"},
                               {"SpriteName", "Dot"},
                               {"SimulationSpace", 1},
                               {"MaxParticles", 9},
                               {"Duration", 2.5},
                               {"StartColor", json::array({0.5, 0.25, 1, 1})},
                               {"FinishColorVariance", "#ff000080"},
                               {"SourcePositionVariance", json::array({3, 4})},
                               {"EmitterType", 1},
                               {"Gravity", json::array({0, -9.5})},
                               {"RotationIsDir", true},
                               {"RotatePerSecondVariance", 15}});
  EXPECT_EQ(e.width(), 12);
  EXPECT_EQ(e.height(), 14);
  EXPECT_EQ(e.depth(), 7);
  EXPECT_EQ(e.Atlas, "Render");
  EXPECT_EQ(e.SpriteName, "Dot");
  EXPECT_EQ(e.SimulationSpace, UIParticleSimulationSpace::World);
  EXPECT_EQ(e.MaxParticles, 9);
  EXPECT_FLOAT_EQ(e.Duration, 2.5f);
  EXPECT_EQ(e.StartColor, (platform::Color{0.5f, 0.25f, 1, 1}));
  EXPECT_FLOAT_EQ(e.FinishColorVariance.r, 1);
  // Hex 80 is 128 of 255, about 0.502, so a plain 0.5 would miss this tolerance.
  EXPECT_NEAR(e.FinishColorVariance.a, 128.0f / 255, 1e-6);
  EXPECT_EQ(e.SourcePositionVariance, (platform::Vector2{3, 4}));
  EXPECT_EQ(e.EmitterType, UIParticleMode::Radius);
  EXPECT_EQ(e.Gravity, (platform::Vector2{0, -9.5f}));
  EXPECT_TRUE(e.RotationIsDir);
  EXPECT_FLOAT_EQ(e.RotatePerSecondVariance, 15);
  // Unset variances draw nothing.
  EXPECT_EQ(e.StartColorVariance, platform::Color::Clear());
}

TEST_F(UIParticleSystemTest, RateTenAtSixtyFramesASecondGivesOneAboutEverySixthFrame) {
  UIParticleSystem& e = Build(Counting(10));
  std::vector<int> births;
  int before = 0;
  for (int frame = 1; frame <= 600; ++frame) {
    RunAt(60);
    const int now = e.ParticleCount();
    // The interval of 0.1 s is longer than a frame, so two births in one frame would be wrong.
    ASSERT_LE(now - before, 1) << "frame " << frame;
    if (now > before) births.push_back(frame);
    before = now;
  }
  // Ten seconds at ten a second make 100 at most; the two below that leave room for a late first
  // birth and for rounding.
  ASSERT_GE(births.size(), 98u);
  EXPECT_LE(births.size(), 100u);
  for (std::size_t i = 1; i < births.size(); ++i) {
    const int gap = births[i] - births[i - 1];
    // The interval is six frames of 1/60 s; a birth slips to the seventh when the summed steps do
    // not yet pass it.
    EXPECT_TRUE(gap == 6 || gap == 7) << "gap " << gap << " before birth " << i;
  }
}

TEST_F(UIParticleSystemTest, AFullEmitterGathersNoBacklog) {
  UIParticleSystem& e = Build({{"EmissionRate", 10}, {"MaxParticles", 3}, {"ParticleLifespan", 1}});
  std::set<std::uint64_t> seen;
  std::vector<int> births;
  bool wasFull = false;
  for (int frame = 1; frame <= 300; ++frame) {
    const int before = e.ParticleCount();
    // Read before the frame runs, to be compared with the value after it.
    const float counter = e.EmitCounter;
    RunAt(60);
    ASSERT_LE(e.ParticleCount(), 3) << "frame " << frame;
    // The counter may exceed the interval of 0.1 s by no more than the frame that crossed it.
    EXPECT_LE(e.EmitCounter, 0.1f + 1.0f / 60) << "frame " << frame;
    if (before == 3) {
      wasFull = true;
      // Compared exactly: while the emitter is full the counter must stand still, not merely grow
      // slowly.
      EXPECT_EQ(e.EmitCounter, counter) << "a full emitter gathered time at frame " << frame;
    }
    int born = 0;
    // Births are told by new instance ids, since a death and a birth in the same frame would leave
    // the count unchanged.
    for (const auto& p : e.Particles)
      if (p && seen.insert(p->InstanceId()).second) ++born;
    // A place freed after a long wait is filled by one birth, never by a burst of missed ones.
    ASSERT_LE(born, 1) << "frame " << frame;
    if (born) births.push_back(frame);
  }
  EXPECT_TRUE(wasFull);
  // After the first three, each death frees a place that fills a tenth of a second later.
  ASSERT_GE(births.size(), 4u);
  EXPECT_EQ(births[0], 7);
  for (std::size_t i = 3; i < births.size(); ++i) {
    // The particle born three births earlier held the place that is filled now, and it dies 61
    // frames after its own birth. The first one, born at frame 7, dies at 68, so the fourth birth
    // is due at frame 73 or 74.
    const int sinceDeath = births[i] - (births[i - 3] + 61);
    EXPECT_TRUE(sinceDeath == 5 || sinceDeath == 6) << "birth " << i << " at frame " << births[i];
  }
}

TEST_F(UIParticleSystemTest, DurationEndsEmissionOnceElapsedPassesIt) {
  struct Case {
    float duration;
    double seconds;
    bool playing;
    int minBirths, maxBirths;
  };
  // At ten a second, 2 s give about 20 births and 0.5 s about 5, each with one to spare either
  // way. A duration of -1, or a float next to it, means no end.
  for (const Case& c : {Case{2, 3, false, 19, 21}, Case{-1, 10, true, 98, 100},
                        Case{-1.0000005f, 10, true, 98, 100}, Case{0.5f, 1, false, 4, 6}}) {
    SCOPED_TRACE(testing::Message() << "Duration " << c.duration);
    json settings = Counting(10);
    settings["Duration"] = c.duration;
    UIParticleSystem& e = Build(settings);
    // The frame of the last birth shows when emission really ended, which the final count alone
    // would not.
    int lastBirthFrame = 0, before = 0;
    const int frames = static_cast<int>(c.seconds * 30);
    for (int frame = 1; frame <= frames; ++frame) {
      RunAt(30);
      if (e.ParticleCount() > before) lastBirthFrame = frame;
      before = e.ParticleCount();
    }
    EXPECT_EQ(e.IsPlaying, c.playing);
    EXPECT_GE(e.ParticleCount(), c.minBirths);
    EXPECT_LE(e.ParticleCount(), c.maxBirths);
    if (c.duration > 0) {
      // One frame of slack, because emission ends only once the elapsed time has passed the
      // duration: frame 61 at the latest for 2 s.
      EXPECT_LE(lastBirthFrame, static_cast<int>(c.duration * 30) + 1);
    }
    platform::Destroy(&e.object());
    // Lets the destruction take effect before the next case builds its emitter.
    RunAt(30);
  }
}

TEST_F(UIParticleSystemTest, StopKeepsLiveParticlesAndResetClearsThem) {
  UIParticleSystem& e = Build(Counting(10));
  // One second at ten a second gives about ten particles, nine if the last one is late.
  RunAt(30, 30);
  const int alive = e.ParticleCount();
  ASSERT_GE(alive, 9);
  e.StopSystem();
  RunAt(30, 30);
  // With a life of 1000 s nothing dies in this second, so an equal count means no births and no
  // removals.
  EXPECT_EQ(e.ParticleCount(), alive);
  EXPECT_FALSE(e.IsPlaying);

  e.ResetSystem();
  RunAt(30);
  // The one frame since the reset is shorter than the 0.1 s interval, so no new particle can be
  // among the children yet.
  EXPECT_EQ(e.object().children().size(), 0u);
  EXPECT_TRUE(e.IsPlaying);
  // Elapsed starts over: a single frame adds 0.033 s, while the time before the reset was at least
  // a second.
  EXPECT_LT(e.Elapsed, 0.05f);
}

TEST_F(UIParticleSystemTest, OneParticleShowsTheSameAngleAtThirtyAndSixtyFramesASecond) {
  struct Case {
    float start, end, expectedAtOneSecond;
  };
  // A 2 s life: the spin goes from start to end at an even pace.
  for (const Case& c : {Case{0, 90, 45}, Case{30, 30, 30}, Case{-20, 60, 20}}) {
    std::vector<float> angles;
    for (int fps : {30, 60}) {
      SCOPED_TRACE(testing::Message() << "spin " << c.start << " to " << c.end << " at " << fps << " fps");
      UIParticleSystem& e = Build({{"EmissionRate", 1000},
                                   {"MaxParticles", 1},
                                   {"ParticleLifespan", 2},
                                   {"RotationStart", c.start},
                                   {"RotationEnd", c.end}});
      while (e.ParticleCount() == 0) RunAt(fps);
      // Its first update is the next frame; one second of updates follows.
      RunAt(fps, fps);
      const auto live = Live(e);
      ASSERT_EQ(live.size(), 1u);
      EXPECT_NEAR(live[0]->Rotation, c.expectedAtOneSecond, 0.01);
      const float shown = live[0]->transform().localEulerAngles().z;
      // Both sides are wrapped, because the transform reports 0 to 360 while a spin may be
      // negative.
      EXPECT_NEAR(Wrapped(shown), Wrapped(c.expectedAtOneSecond), 0.01);
      angles.push_back(Wrapped(shown));
      platform::Destroy(&e.object());
      RunAt(fps);
    }
    // The first entry is from 30 frames a second and the second from 60; the frame rate must not
    // change the spin.
    EXPECT_NEAR(angles[0], angles[1], 0.01);
  }
}

TEST_F(UIParticleSystemTest, ALifeDrawnAtZeroOrBelowDiesOnItsFirstUpdateUnseen) {
  for (float lifespan : {0.0f, -0.5f}) {
    for (int kind : {0, 1}) {
      SCOPED_TRACE(testing::Message() << "lifespan " << lifespan << " kind " << kind);
      // The finish values are set away from the plain start on purpose, so that a change per
      // second would show up if it were worked out for these particles.
      UIParticleSystem& e = Build({{"EmissionRate", 30},
                                   {"MaxParticles", 1},
                                   {"ParticleLifespan", lifespan},
                                   {"EmitterType", kind},
                                   {"FinishColor", "#00000000"},
                                   {"FinishParticleSize", 3},
                                   {"RotationEnd", 90},
                                   {"FinishRadius", 40}});
      int seen = 0, births = 0;
      for (int frame = 0; frame < 20; ++frame) {
        RunAt(30);
        for (SceneObject* child : e.object().children()) {
          if (child->IsMarkedForDestroy()) continue;
          // Counts sightings of live children, not separate particles. It only has to be above
          // zero, to show that the check for unseen ones had something to look at.
          ++births;
          if (auto* s = child->GetComponent<platform::Sprite>(); s && s->enabled()) ++seen;
        }
      }
      EXPECT_GT(births, 0);
      EXPECT_EQ(seen, 0);

      // The start draws of such a particle change nothing per second: no rate divides by its life.
      e.StopSystem();
      // With a cap of one, the place has to be free before a particle can be added by hand;
      // stopping first keeps the emitter from filling it.
      RunAt(30, 2);
      UIParticle* p = e.AddParticle();
      ASSERT_NE(p, nullptr);
      p->Setup();
      // A negative life is raised to zero, so -0.5 and 0 end up the same.
      EXPECT_EQ(p->TimeToLive, 0);
      EXPECT_EQ(p->DeltaColor, platform::Color::Clear());
      EXPECT_EQ(p->DeltaSize, 0);
      EXPECT_EQ(p->DeltaRotation, 0);
      // Only the circling kind has a radius to change; for the other kind the cast gives null and
      // the check is skipped.
      if (auto* radius = dynamic_cast<UIRadiusParticle*>(p)) {
        EXPECT_EQ(radius->DeltaRadius, 0);
      }
      platform::Destroy(&e.object());
      RunAt(30);
    }
  }
}

// The two kinds are numbered 0 and 1, so 2 is the first number that stands for neither.
TEST_F(UIParticleSystemTest, AnUnknownEmitterTypeRefusesEveryBirth) {
  platform::ConsoleCapture console;
  UIParticleSystem& e =
      Build({{"EmissionRate", 30}, {"EmitterType", 2}, {"Atlas", "Render"}, {"SpriteName", "Dot"}});
  RunAt(30, 30);
  EXPECT_TRUE(console.Contains(platform::LogLevel::Error, "emitterType error"));
  // A refused birth must leave nothing behind, neither an entry in the list nor a child object.
  EXPECT_TRUE(e.Particles.empty());
  EXPECT_TRUE(e.object().children().empty());
  EXPECT_EQ(e.AddParticle(), nullptr);
}

TEST_F(UIParticleSystemTest, GravityParticleDrawsAndFlight) {
  // A drawn value is its base plus the variance times r. With r = -0.5 the angle is 90 - 45 = 45,
  // the speed 10 - 2.5 = 7.5, and the size 1 - 0.5 = 0.5.
  UIParticleSystem& e = Build({{"EmissionRate", 1000},
                               {"MaxParticles", 1},
                               {"ParticleLifespan", 4},
                               {"Angle", 90},
                               {"AngleVariance", 90},
                               {"Speed", 10},
                               {"SpeedVariance", 5},
                               {"Gravity", json::array({0, -30})},
                               {"SourcePosition", json::array({2, 3})},
                               {"SourcePositionVariance", json::array({1, 1})},
                               {"StartParticleSize", 1},
                               {"StartParticleSizeVariance", 1},
                               {"FinishParticleSize", 0},
                               {"RotationIsDir", true}});
  // Every r is -1/2: angle 45 degrees, speed 7.5, birth point (1.5, 2.5), size 0.5.
  e.randomSource = [] { return -0.5f; };
  while (e.ParticleCount() == 0) RunAt(30);
  // The loop above ends on the frame of the birth; this one is the particle's first update.
  RunAt(30);
  // at(0) throws on an empty list, which fails the test instead of reading past the end.
  auto* p = dynamic_cast<UIGravityParticle*>(Live(e).at(0));
  ASSERT_NE(p, nullptr);
  const float dt = 1.0f / 30;
  // At 45 degrees both parts of the speed are equal, about 5.303, so one value serves for x and y.
  const float d = 7.5f * std::cos(kPi / 4);
  // The sprite turns by the negative of its heading when it follows its direction.
  EXPECT_NEAR(p->Rotation, -45, 1e-3);
  // One frame of flight: velocity first takes gravity and the (zero) accelerations, then moves.
  EXPECT_NEAR(p->Dir.x, d, 1e-4);
  // Gravity takes 30 / 30 = 1 off in this frame, leaving about 4.303.
  EXPECT_NEAR(p->Dir.y, d - 30 * dt, 1e-4);
  EXPECT_NEAR(p->Pos.x, 1.5f + d * dt, 1e-4);
  // Moves by the speed already changed in this frame: 2.5 + 4.303 / 30 is about 2.643. Using the
  // old speed would give 2.677 and fail.
  EXPECT_NEAR(p->Pos.y, 2.5f + (d - 30 * dt) * dt, 1e-4);
  EXPECT_NEAR(p->transform().localPosition().x, p->Pos.x, 1e-5);
  EXPECT_NEAR(p->transform().localPosition().y, p->Pos.y, 1e-5);
  // Size 0.5 shrinks to 0 over 4 s.
  EXPECT_NEAR(p->Size, 0.5f - 0.125f * dt, 1e-5);
  // Size is applied as the scale of the object, so a shrinking particle needs no new width or
  // height.
  EXPECT_NEAR(p->transform().localScale().x, p->Size, 1e-6);
  EXPECT_TRUE(p->Sprite && p->Sprite->enabled());
}

TEST_F(UIParticleSystemTest, GravityParticleAtTheSourceGetsNoRadialOrTangentialPush) {
  struct Case {
    float x, y;
    bool moves;
  };
  // The push is directed away from the emitter's own origin and not from SourcePosition: a
  // particle born at (10, 0) goes outwards along x. At (0, 0) there is no such direction, so there
  // must be no push.
  for (const Case& c : {Case{0, 0, false}, Case{10, 0, true}}) {
    SCOPED_TRACE(testing::Message() << "born at " << c.x << ", " << c.y);
    UIParticleSystem& e = Build({{"EmissionRate", 1000},
                                 {"MaxParticles", 1},
                                 {"ParticleLifespan", 10},
                                 {"RadialAcceleration", 100},
                                 {"TangentialAcceleration", 50},
                                 {"SourcePosition", json::array({c.x, c.y})}});
    while (e.ParticleCount() == 0) RunAt(30);
    RunAt(30);
    auto* p = dynamic_cast<UIGravityParticle*>(Live(e).at(0));
    ASSERT_NE(p, nullptr);
    if (!c.moves) {
      RunAt(30, 30);
      // Compared exactly after 31 updates: a direction made by dividing by a zero length would
      // give NaN, which equals nothing.
      EXPECT_EQ(p->Pos, (platform::Vector2{0, 0}));
      EXPECT_EQ(p->Dir, (platform::Vector2{0, 0}));
    } else {
      // Radial outwards along x, tangential across it along y.
      const float dt = 1.0f / 30;
      // One frame of each push: 100 / 30 is about 3.33 outwards and 50 / 30 about 1.67 across.
      EXPECT_NEAR(p->Dir.x, 100 * dt, 1e-4);
      EXPECT_NEAR(p->Dir.y, 50 * dt, 1e-4);
    }
    platform::Destroy(&e.object());
    RunAt(30);
  }
}

TEST_F(UIParticleSystemTest, RadiusParticleCirclesTheSource) {
  struct Case {
    float finishRadius;
    float radiusAfterOneSecond;
  };
  // A 2 s life from radius 100; -1 keeps the radius.
  for (const Case& c : {Case{50, 75}, Case{-1, 100}}) {
    SCOPED_TRACE(testing::Message() << "FinishRadius " << c.finishRadius);
    UIParticleSystem& e = Build({{"EmissionRate", 1000},
                                 {"MaxParticles", 1},
                                 {"EmitterType", 1},
                                 {"ParticleLifespan", 2},
                                 {"StartRadius", 100},
                                 {"FinishRadius", c.finishRadius},
                                 {"Angle", 0},
                                 {"RotatePerSecond", 90},
                                 {"FinishParticleSize", -1},
                                 {"StartParticleSize", 2}});
    while (e.ParticleCount() == 0) RunAt(30);
    // Thirty updates after the birth frame make exactly one second of motion.
    RunAt(30, 30);
    auto* p = dynamic_cast<UIRadiusParticle*>(Live(e).at(0));
    ASSERT_NE(p, nullptr);
    // Holds radians despite its name: the 90 degrees of the layout become pi / 2. Angle below is
    // in radians as well.
    EXPECT_NEAR(p->DegreesPerSecond, kPi / 2, 1e-6);
    EXPECT_NEAR(p->Angle, kPi / 2, 1e-4);
    EXPECT_NEAR(p->Radius, c.radiusAfterOneSecond, 1e-3);
    // A quarter turn from angle 0: the particle sits below the source at the radius.
    EXPECT_NEAR(p->transform().localPosition().x, 0, 1e-3);
    // The y is negative at a positive quarter turn, so the offset from the source is taken with
    // its sign turned.
    EXPECT_NEAR(p->transform().localPosition().y, -c.radiusAfterOneSecond, 1e-3);
    // A finish size of -1 keeps the start size.
    EXPECT_FLOAT_EQ(p->Size, 2);
    EXPECT_FLOAT_EQ(p->transform().localScale().y, 2);
    platform::Destroy(&e.object());
    RunAt(30);
  }
}

TEST_F(UIParticleSystemTest, WorldParticlesStayWhereTheyWereBornLocalOnesFollowTheEmitter) {
  struct Case {
    int space;
    float expectedX;
  };
  // The holder moves from 50 to 150 after the birth. Space 0 is local and goes along to 150; space
  // 1 is the world and stays at 50.
  for (const Case& c : {Case{0, 150}, Case{1, 50}}) {
    SCOPED_TRACE(testing::Message() << "space " << c.space);
    SceneObject& holder = SceneObject::Create("Holder");
    holder.transform().SetPosition({50, 0, 0});
    UIParticleSystem& e = Build(
        {{"EmissionRate", 1000}, {"MaxParticles", 1}, {"ParticleLifespan", 10}, {"SimulationSpace", c.space}},
        &holder);
    while (e.ParticleCount() == 0) RunAt(30);
    // Gives the particle an update at the old place before the holder moves.
    RunAt(30);
    holder.transform().SetPosition({150, 0, 0});
    RunAt(30);
    EXPECT_NEAR(Live(e).at(0)->transform().position().x, c.expectedX, 1e-3);
    platform::Destroy(&holder);
    RunAt(30);
  }
}

// -1 is a mark in several settings: no end for the duration, no change for the finish size and
// radius. Half a millionth off still counts as -1, a hundred-thousandth does not.
TEST_F(UIParticleSystemTest, MinusOneIsMatchedWithinFloatTolerance) {
  struct Case {
    float x;
    bool minusOne;
  };
  for (const Case& c : {Case{-1, true}, Case{-1.0000005f, true}, Case{-0.9999995f, true},
                        Case{-1.00001f, false}, Case{-0.999f, false}, Case{0, false}, Case{1, false}}) {
    EXPECT_EQ(UIParticleSystem::IsMinusOne(c.x), c.minusOne) << c.x;
  }
}

TEST_F(UIParticleSystemTest, DrawsComeFromTheRandomSourceWithinMinusOneToOne) {
  // The empty braces give a null json, which turns into an object when Build writes the type into
  // it.
  UIParticleSystem& e = Build({});
  // Both start outside the allowed range, so the first draw replaces them.
  float lowest = 2, highest = -2;
  for (int i = 0; i < 2000; ++i) {
    const float r = e.DrawUnit();
    lowest = std::min(lowest, r);
    highest = std::max(highest, r);
  }
  EXPECT_GE(lowest, -1);
  EXPECT_LE(highest, 1);
  // With 2000 draws spread over the range, missing the outer twentieth on either side is
  // practically impossible; a source giving only 0 to 1 would fail here.
  EXPECT_LT(lowest, -0.9f);
  EXPECT_GT(highest, 0.9f);
  // A source of our own is bounded to [-1, 1].
  e.randomSource = [] { return 7.0f; };
  // The limit sits in DrawUnit itself, so a replaced source cannot push a value beyond its base
  // plus or minus the variance.
  EXPECT_EQ(e.DrawUnit(), 1);
  e.randomSource = [] { return std::nanf(""); };
  // NaN passes through ordinary comparisons, so it needs its own treatment; as 0 it leaves the
  // base value as it is.
  EXPECT_EQ(e.DrawUnit(), 0);
}

// One frame of a fountain, drawn by the software renderer.
TEST_F(UIParticleSystemTest, AFountainDrawsItsParticlesAsSprites) {
  // A small picture keeps the golden image small. The size is shared by the whole program, so it
  // is put back at the end.
  platform::Screen::SetSize(160, 120);
  SceneObject& root = SceneObject::Create("UI");
  root.AddComponent<platform::Panel>();
  UIParticleSystem& e = Build({{"width", 8},
                               {"height", 8},
                               {"Atlas", "Render"},
                               {"SpriteName", "Dot"},
                               {"EmissionRate", 40},
                               {"MaxParticles", 60},
                               {"ParticleLifespan", 1.5},
                               {"Angle", 90},
                               {"AngleVariance", 25},
                               {"Speed", 90},
                               {"SpeedVariance", 10},
                               {"Gravity", json::array({0, -80})},
                               {"SourcePosition", json::array({0, -40})},
                               {"StartColor", "#ffd040ff"},
                               {"FinishColor", "#ff402000"}},
                              &root);
  int n = 0;
  // The sine of a running number looks scattered but is the same on each run, as a golden image
  // needs, and stays within -1 to 1. It refers to the local n, so the emitter may draw only while
  // this test body runs.
  e.randomSource = [&n] { return std::sin(static_cast<float>(++n) * 12.9898f); };
  // 45 frames are 1.5 s, one whole life, so the picture holds particles of many ages; at 40 a
  // second that also comes to about the cap of 60.
  RunAt(30, 45);
  const platform::Image frame = platform::ScreenCapture::CaptureFrame();
  render_tests::ExpectGolden(frame, "ui_particle_fountain");
  // Counted apart from the golden image, so that an empty picture fails even if the stored one
  // were empty too.
  int lit = 0;
  for (int y = 0; y < frame.height(); ++y)
    for (int x = 0; x < frame.width(); ++x)
      if (frame.Pixel(x, y).r > 100) ++lit;
  EXPECT_GT(lit, 200);
  // Nothing rises above the top of the arc: speed 100 against gravity 80 peaks ~62 px above the source.
  for (int x = 0; x < frame.width(); ++x) EXPECT_LT(frame.Pixel(x, 2).r, 50) << "column " << x;
  // Restores the default size for the tests that follow.
  platform::Screen::SetSize(platform::Screen::kDefaultWidth, platform::Screen::kDefaultHeight);
}

}  // namespace

// The neon effect built from a layout: its particles run the laid-out path once from the first
// frame.
#include "ui/widgets/NeonVFX.h"

#include <gtest/gtest.h>

#include <memory>

#include <nlohmann/json.hpp>

#include "platform/engine/Console.h"
#include "platform/engine/Layout.h"
#include "platform/engine/Resources.h"
#include "platform/engine/SceneObject.h"
#include "tests/support/TestEngine.h"

namespace {

using platform::SceneObject;
using testing_support::TestEngine;

// Sends a particle child along a path laid out in JSON and checks where it is halfway, at the end
// and afterwards. Build wraps the given component in an object with a "Particles" child, which
// ParticleSys names. The parent stands away from the origin, yet the tests read the child's local
// position, so its offset does not enter the expected numbers.
SceneObject* Build(nlohmann::json neon) {
  nlohmann::json layout = {
      {"name", "Neon"},
      {"position", {300, 200, 0}},
      {"components", {neon}},
      {"children", {{{"name", "Particles"}, {"components", {{{"type", "ParticleSystem"}}}}}}}};
  return platform::Resources::Instantiate(std::make_shared<platform::Layout>("Test/Neon", std::move(layout)));
}

TEST(NeonVFX, RunsTheParticlesAlongThePathOnceFromTheFirstFrame) {
  TestEngine engine;
  SceneObject* neon = Build(
      {{"type", "NeonVFX"}, {"Path", {{0, 100}, {100, 100}, {100, 0, 0}}}, {"ParticleSys", "Particles"}});
  ASSERT_NE(neon, nullptr);
  SceneObject& particles = *neon->Find("Particles");
  engine.RunFrames(1);
  engine.Step(NeonVFX::kPathSeconds / 2);
  const platform::Vector3 halfway = particles.transform().localPosition();
  // A child still at its origin would give 0, while points on the straight lines between the
  // path's corners give between 100 and 200.
  EXPECT_GT(halfway.x + halfway.y, 50) << "on its way";
  // The extra 0.1 s absorbs frame rounding, so the particles are at the last point, (100, 0).
  engine.Step(NeonVFX::kPathSeconds / 2 + 0.1);
  EXPECT_NEAR(particles.transform().localPosition().x, 100, 0.01);
  EXPECT_NEAR(particles.transform().localPosition().y, 0, 0.01);
  engine.Step(2);
  EXPECT_NEAR(particles.transform().localPosition().x, 100, 0.01) << "once, not in a loop";
  EXPECT_NEAR(particles.transform().localPosition().y, 0, 0.01);
}

TEST(NeonVFX, WithoutAPathItIsLoggedAndNothingMoves) {
  TestEngine engine;
  platform::ConsoleCapture capture;
  SceneObject* neon = Build({{"type", "NeonVFX"}, {"ParticleSys", "Particles"}});
  ASSERT_NE(neon, nullptr);
  engine.Step(1);
  // The child keeps the zero position it was built with, and the missing path shows up as a
  // warning.
  EXPECT_EQ(neon->Find("Particles")->transform().localPosition(), platform::Vector3{});
  EXPECT_TRUE(capture.Contains(platform::LogLevel::Warning, "[NeonVFX]"));
}

}  // namespace

// The engine on a manual clock for tests. Each TestEngine starts from clean statics (every
// registered reset runs), pins the wall clocks and uses a fresh data directory of its own.
#pragma once

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "platform/engine/Clock.h"
#include "platform/engine/Engine.h"

namespace platform {
class SceneObject;
}

namespace testing_support {

class TestEngine {
 public:
  static constexpr double kFrame = 1.0 / 30.0;

  // Wall clocks start at 2026-01-01 12:00:00 UTC with the local clock 3 hours ahead.
  TestEngine();
  ~TestEngine();
  TestEngine(const TestEngine&) = delete;
  TestEngine& operator=(const TestEngine&) = delete;

  platform::Engine& engine() { return *engine_; }
  platform::ManualClock& clock() { return *clock_; }

  // Runs frames of 1/30 s until `seconds` of manual time have passed (at least one frame).
  void Step(double seconds);
  void RunFrames(int frames);
  // Runs frames until the predicate holds or `limitSeconds` of manual time have passed. Between
  // frames it waits briefly (real time) for posted callbacks and I/O completions, so a loopback
  // reply is not mistaken for a time-out. True when the predicate held.
  bool RunUntil(const std::function<bool()>& predicate, double limitSeconds);

  // Application notices, as the platform sends them.
  void Pause();
  void Resume();
  void Focus(bool focused);

  // Moves the clocks without running frames (a device asleep).
  void AdvanceClock(double seconds) { clock_->Advance(seconds); }

  // The fixture layouts of the tests (tests/fixtures/resources).
  static std::filesystem::path FixtureResources();
  // The game's own resources of the source tree, for tests of real layouts.
  static std::filesystem::path GameResources();
  std::filesystem::path dataDir() const { return dataDir_; }

 private:
  std::filesystem::path dataDir_;
  platform::ManualClock* clock_ = nullptr;
  std::unique_ptr<platform::Engine> engine_;
};

// Default start of the pinned wall clock.
platform::Clock::TimePoint TestWallStart();

// The UI root every dialog and popup is added under: "DialogueUI", tagged so, with its panel.
platform::SceneObject& CreateDialogueRoot();

// The UI camera of the launch scene, for screens that bring cameras of their own (without any
// camera, touches go to UI space directly).
platform::SceneObject& CreateUICamera();

}  // namespace testing_support

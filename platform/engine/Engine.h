// The engine run time: one scene, its clock and the main loop's frame.
//
// One frame, in order: advance the clock; keys and touches; callbacks posted to the main thread;
// Start of new components; input hooks (UI events, gestures); FixedUpdate at its fixed step;
// Update; routines whose wait is over and due delayed calls; LateUpdate; frame hooks (tweens);
// end-of-frame routine waits; free what was destroyed.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/engine/Clock.h"
#include "platform/engine/Time.h"

namespace platform {

class World;
class Scheduler;

enum class FramePhase { BeforeUpdate, AfterLateUpdate, EndOfFrame };

class Engine {
 public:
  // Without a clock the engine runs on the system's monotonic clock.
  explicit Engine(std::unique_ptr<MonotonicClock> clock = nullptr);
  ~Engine();
  Engine(const Engine&) = delete;
  Engine& operator=(const Engine&) = delete;

  // The running engine; one is made on the system clock if none exists, unless a fallback is
  // forbidden: then a call without an engine ends the process with a message.
  static Engine& Current();
  static Engine* TryCurrent();
  // Test binaries forbid the fallback, so a test that forgot its engine fails where it asks for
  // one instead of running on a hidden engine that outlives it.
  static void ForbidFallback();

  World& world() { return *world_; }
  Scheduler& scheduler() { return *scheduler_; }
  TimeState& time() { return time_; }
  MonotonicClock& clock() { return *clock_; }
  // Real seconds since start at this instant, not at the frame's start.
  double RealtimeNow() const;

  void RunFrame();

  // Application notices to every live component.
  void Pause(bool paused);
  void Focus(bool focused);
  bool paused() const { return paused_; }
  bool focused() const { return focused_; }

  // Quit at the end of the current frame (or at once outside a frame): OnApplicationQuit to
  // every component, then OnDestroy to every component.
  void RequestQuit() { quitRequested_ = true; }
  bool quitRequested() const { return quitRequested_; }
  bool hasQuit() const { return hasQuit_; }
  void Quit();

  int targetFrameRate() const { return targetFrameRate_; }
  void SetTargetFrameRate(int fps) { targetFrameRate_ = fps; }

  // Hooks run every frame by every engine (the widget toolkit steps its tweens after LateUpdate;
  // the UI input system and gestures read the frame's touches before Update).
  static void AddFrameHook(FramePhase phase, std::function<void()> hook);

 private:
  void AdvanceClock();

  std::unique_ptr<MonotonicClock> clock_;
  std::unique_ptr<World> world_;
  std::unique_ptr<Scheduler> scheduler_;
  TimeState time_;
  double startTime_ = 0;
  double lastNow_ = 0;
  bool inFrame_ = false;
  bool paused_ = false;
  bool focused_ = true;
  bool quitRequested_ = false;
  bool hasQuit_ = false;
  int targetFrameRate_ = 30;
  Engine* previous_ = nullptr;
};

// What the game asks of the application as a whole.
class Application {
 public:
  static void Quit();
  static bool isQuitting();
  static int targetFrameRate();
  static void SetTargetFrameRate(int fps);
  static constexpr int kNeverSleep = -1;
  static int sleepTimeout();
  static void SetSleepTimeout(int timeout);
};

}  // namespace platform

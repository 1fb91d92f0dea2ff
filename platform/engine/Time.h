// Frame time of the running engine.
#pragma once

#include <cstdint>

namespace platform {

struct TimeState {
  double time = 0;       // scaled game time
  double deltaTime = 0;  // scaled, clamped to maximumDeltaTime
  double unscaledTime = 0;
  double unscaledDeltaTime = 0;
  double realtimeSinceStartup = 0;
  double fixedTime = 0;
  double fixedDeltaTime = 0.02;
  double maximumDeltaTime = 1.0 / 3.0;
  double timeScale = 1;
  std::int64_t frameCount = 0;
  bool inFixedStep = false;
};

class Time {
 public:
  static double deltaTime();
  static double time();
  static double unscaledTime();
  static double unscaledDeltaTime();
  static double realtimeSinceStartup();
  // The same at this instant: for notices that come between frames, such as a resume after the
  // device slept.
  static double realtimeSinceStartupNow();
  static double fixedDeltaTime();
  static std::int64_t frameCount();
  static double timeScale();
  static void SetTimeScale(double scale);
};

}  // namespace platform

// Which shape of screen the device has, from its width over its height in pixels (a
// single-precision division, as the layouts were tuned with).
#pragma once

#include <string>

class ScreenRatioUtils {
 public:
  // 2.1 < w/h < 2.2 (the long phones).
  static bool isIphoneXRatio();
  // w/h written with two decimals reads "1.33" (4:3 tablets).
  static bool isIpad2Ratio();
  static bool isIphone4OrLower();
  // w/h is exactly 1.5.
  static bool isIphone4();
  // "16x9" from w/h 1.7 up, else "4x3".
  static std::string GetScreenRatio();

  static float Ratio();
};

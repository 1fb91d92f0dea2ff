/*
 * Each check works from a ratio computed anew by Ratio, and the classes overlap: 1.5 passes both
 * isIphone4 and isIphone4OrLower.
 */
#include "ui/widgets/ScreenRatioUtils.h"

#include "platform/text/Format.h"
#include "platform/widgets/Screen.h"

float ScreenRatioUtils::Ratio() {
  // Cast before dividing, as integers would turn 1334 / 750 into 1.
  return static_cast<float>(platform::Screen::width()) / static_cast<float>(platform::Screen::height());
}

bool ScreenRatioUtils::isIphoneXRatio() {
  const auto ratio = static_cast<double>(Ratio());
  return ratio > 2.1 && ratio < 2.2;
}

bool ScreenRatioUtils::isIpad2Ratio() {
  // 1024 by 768 gives 1.3333, written "1.33".
  return platform::FormatNumber(static_cast<double>(Ratio()), "0.00") == "1.33";
}

bool ScreenRatioUtils::isIphone4OrLower() {
  return Ratio() <= 1.5f;
}

bool ScreenRatioUtils::isIphone4() {
  return Ratio() == 1.5f;
}

std::string ScreenRatioUtils::GetScreenRatio() {
  return Ratio() >= 1.7f ? "16x9" : "4x3";
}

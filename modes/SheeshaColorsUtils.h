// The colours of the rooms and of the boosters (sheeshas): a room's index in its list picks its
// colour, and a booster's class (1 blue, 2 green, 3 orange) matches the rooms of that colour.
#pragma once

#include <array>
#include <string_view>

#include "platform/engine/Math.h"

struct SheeshaColorsUtils {
  static constexpr platform::Color kBlue{94.0f / 255, 172.0f / 255, 254.0f / 255, 1};
  static constexpr platform::Color kGreen{133.0f / 255, 252.0f / 255, 118.0f / 255, 1};
  static constexpr platform::Color kOrange{255.0f / 255, 200.0f / 255, 69.0f / 255, 1};

  // By room index.
  static constexpr std::array<platform::Color, 12> ROOM_COLORS{
      kBlue, kBlue, kBlue, kBlue, kGreen, kGreen, kGreen, kGreen, kOrange, kOrange, kOrange, kOrange};
  // By booster class − 1.
  static constexpr std::array<platform::Color, 3> COLORS{kBlue, kGreen, kOrange};
  // By room index.
  static constexpr std::array<std::string_view, 12> COLOR_NAMES2{"blue",   "blue",   "blue",   "blue",
                                                                 "green",  "green",  "green",  "green",
                                                                 "orange", "orange", "orange", "orange"};
  // Label colour tags; the bonus text takes entry 0, 4 or 8 for booster class 1, 2 or 3.
  static constexpr std::array<std::string_view, 10> ROOM_LABEL_COLORS_HEX{
      "[2791fe]", "[2791fe]", "[2791fe]", "[2791fe]", "[45C809]",
      "[45C809]", "[45C809]", "[45C809]", "[e3841d]", "[e3841d]"};

  // Equal within the engine's tolerance: squared distance of the four channels below 1e-10.
  static constexpr bool SameColor(platform::Color a, platform::Color b) {
    const float dr = a.r - b.r, dg = a.g - b.g, db = a.b - b.b, da = a.a - b.a;
    return dr * dr + dg * dg + db * db + da * da < 1e-10f;
  }
};

// Easing curves of the tweens: a factor of elapsed time (0..1) to a factor of change.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

namespace platform {

enum class Ease : std::uint8_t {
  Linear,
  QuadIn,
  QuadOut,
  QuadInOut,
  CubicIn,
  CubicOut,
  CubicInOut,
  BackIn,
  BackOut,
  BackInOut,
  BounceIn,
  BounceOut,
  BounceInOut,
  ElasticIn,
  ElasticOut,
  ElasticInOut,
};

class Easing {
 public:
  static constexpr std::array<Ease, 16> kAll = {
      Ease::Linear,      Ease::QuadIn,    Ease::QuadOut,    Ease::QuadInOut,
      Ease::CubicIn,     Ease::CubicOut,  Ease::CubicInOut, Ease::BackIn,
      Ease::BackOut,     Ease::BackInOut, Ease::BounceIn,   Ease::BounceOut,
      Ease::BounceInOut, Ease::ElasticIn, Ease::ElasticOut, Ease::ElasticInOut};

  // Exactly 0 at t <= 0 and exactly 1 at t >= 1. Curves that do not overshoot stay in 0..1.
  static float Evaluate(Ease ease, float t);
  // Back and elastic curves leave 0..1 on the way.
  static bool Overshoots(Ease ease);

  // "QuadOut" and the like; names read without regard to case.
  static std::string_view Name(Ease ease);
  static std::optional<Ease> FromName(std::string_view name);
};

}  // namespace platform

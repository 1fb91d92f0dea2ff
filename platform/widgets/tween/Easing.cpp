/*
 * Maps a fraction of elapsed time to a fraction of change. Evaluate answers the two ends itself,
 * sends what lies between to the curve formulas, and clamps the result unless Overshoots says that
 * the curve may leave 0..1. Names sit in a table in the order of the enumeration, so Name is a
 * lookup by index, and FromName goes the other way by comparing each curve's name.
 */
#include "platform/widgets/tween/Easing.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>
#include <numbers>

namespace platform {
namespace {

constexpr float kPi = std::numbers::pi_v<float>;
constexpr float kBack = 1.70158f;
constexpr float kBackInOut = kBack * 1.525f;

// Four parabolas of the same steepness, each with its own centre and height, that meet at 1. The
// first ends at 7.5625 * (1 / 2.75)^2 = 1, and the second dips to 0.75 at t = 1.5 / 2.75.
float BounceOut(float t) {
  constexpr float n = 7.5625f;
  constexpr float d = 2.75f;
  if (t < 1 / d) return n * t * t;
  if (t < 2 / d) {
    t -= 1.5f / d;
    return n * t * t + 0.75f;
  }
  if (t < 2.5f / d) {
    t -= 2.25f / d;
    return n * t * t + 0.9375f;
  }
  t -= 2.625f / d;
  return n * t * t + 0.984375f;
}

float Raw(Ease ease, float t) {
  switch (ease) {
    case Ease::Linear:
      return t;
    case Ease::QuadIn:
      return t * t;
    case Ease::QuadOut:
      return 1 - (1 - t) * (1 - t);
    case Ease::QuadInOut:
      return t < 0.5f ? 2 * t * t : 1 - std::pow(-2 * t + 2, 2.0f) / 2;
    case Ease::CubicIn:
      return t * t * t;
    case Ease::CubicOut:
      return 1 - std::pow(1 - t, 3.0f);
    case Ease::CubicInOut:
      return t < 0.5f ? 4 * t * t * t : 1 - std::pow(-2 * t + 2, 3.0f) / 2;
    case Ease::BackIn:
      // Dips below zero first: at t = 0.5 it is 2.70158 * 0.125 - 1.70158 * 0.25, about -0.088.
      return (kBack + 1) * t * t * t - kBack * t * t;
    case Ease::BackOut: {
      float s = t - 1;
      return 1 + (kBack + 1) * s * s * s + kBack * s * s;
    }
    case Ease::BackInOut: {
      float s = 2 * t;
      if (t < 0.5f) return s * s * ((kBackInOut + 1) * s - kBackInOut) / 2;
      s -= 2;
      return (s * s * ((kBackInOut + 1) * s + kBackInOut) + 2) / 2;
    }
    case Ease::BounceIn:
      return 1 - BounceOut(1 - t);
    case Ease::BounceOut:
      return BounceOut(t);
    case Ease::BounceInOut:
      // Each half fits a whole bounce curve into half the time and half the height; both give 0.5
      // at t = 0.5, so they join without a jump.
      return t < 0.5f ? (1 - BounceOut(1 - 2 * t)) / 2 : (1 + BounceOut(2 * t - 1)) / 2;
    case Ease::ElasticIn:
      return -std::pow(2.0f, 10 * t - 10) * std::sin((10 * t - 10.75f) * (2 * kPi / 3));
    case Ease::ElasticOut:
      return std::pow(2.0f, -10 * t) * std::sin((10 * t - 0.75f) * (2 * kPi / 3)) + 1;
    case Ease::ElasticInOut: {
      const float c = 2 * kPi / 4.5f;
      if (t < 0.5f) return -(std::pow(2.0f, 20 * t - 10) * std::sin((20 * t - 11.125f) * c)) / 2;
      return std::pow(2.0f, -20 * t + 10) * std::sin((20 * t - 11.125f) * c) / 2 + 1;
    }
  }
  return t;
}

bool SameName(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           // tolower is undefined for negative values other than EOF, and a plain char may be
           // negative, hence the casts.
           return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
         });
}

}  // namespace

// A NaN time fails the test t > 0 and gives 0, like a negative one.
float Easing::Evaluate(Ease ease, float t) {
  // The ends are pinned so a tween lands on its values exactly.
  if (!(t > 0)) return 0;
  if (t >= 1) return 1;
  float v = Raw(ease, t);
  return Overshoots(ease) ? v : std::clamp(v, 0.0f, 1.0f);
}

bool Easing::Overshoots(Ease ease) {
  switch (ease) {
    case Ease::BackIn:
    case Ease::BackOut:
    case Ease::BackInOut:
    case Ease::ElasticIn:
    case Ease::ElasticOut:
    case Ease::ElasticInOut:
      return true;
    default:
      return false;
  }
}

std::string_view Easing::Name(Ease ease) {
  // In the order of the enumeration.
  static constexpr std::array<std::string_view, kAll.size()> kNames = {
      "Linear",      "QuadIn",    "QuadOut",    "QuadInOut",   "CubicIn",  "CubicOut",
      "CubicInOut",  "BackIn",    "BackOut",    "BackInOut",   "BounceIn", "BounceOut",
      "BounceInOut", "ElasticIn", "ElasticOut", "ElasticInOut"};
  const auto i = static_cast<std::size_t>(ease);
  // A value outside the enumeration is named Linear instead of reading past the table, which
  // matches Raw returning t for it.
  return i < kNames.size() ? kNames[i] : kNames[0];
}

std::optional<Ease> Easing::FromName(std::string_view name) {
  for (Ease e : kAll)
    if (SameName(Name(e), name)) return e;
  return std::nullopt;
}

}  // namespace platform

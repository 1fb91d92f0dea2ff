// The easing curves: their ends, their shapes and how the families relate.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "platform/widgets/tween/Easing.h"

namespace {

using platform::Ease;
using platform::Easing;

struct Family {
  const char* name;
  Ease in, out, inOut;
};

// The rows drive the two symmetry tests, so a new family is covered there only once it has a row
// here. Linear has no in and out forms and is left to the other tests.
constexpr Family kFamilies[] = {
    {"Quad", Ease::QuadIn, Ease::QuadOut, Ease::QuadInOut},
    {"Cubic", Ease::CubicIn, Ease::CubicOut, Ease::CubicInOut},
    {"Back", Ease::BackIn, Ease::BackOut, Ease::BackInOut},
    {"Bounce", Ease::BounceIn, Ease::BounceOut, Ease::BounceInOut},
    {"Elastic", Ease::ElasticIn, Ease::ElasticOut, Ease::ElasticInOut},
};

TEST(Easing, EveryCurveIsExactlyZeroAtTheStartAndOneAtTheEnd) {
  for (Ease e : Easing::kAll) {
    SCOPED_TRACE(std::string(Easing::Name(e)));
    // The ends are compared exactly, so a curve whose formula leaves a rounding residue there must
    // return its end value outright.
    EXPECT_EQ(Easing::Evaluate(e, 0.0f), 0.0f);
    EXPECT_EQ(Easing::Evaluate(e, 1.0f), 1.0f);
    // Before the start and past the end the curve holds its ends.
    EXPECT_EQ(Easing::Evaluate(e, -0.5f), 0.0f);
    EXPECT_EQ(Easing::Evaluate(e, 1.5f), 1.0f);
  }
}

TEST(Easing, InIsOutPlayedBackwards) {
  for (const Family& f : kFamilies) {
    SCOPED_TRACE(f.name);
    for (int i = 1; i < 100; ++i) {
      const float t = static_cast<float>(i) / 100;
      // With QuadIn at 0.25 the left side is 0.0625; QuadOut at 0.75 is 0.9375, and 1 - 0.9375
      // gives the same.
      EXPECT_NEAR(Easing::Evaluate(f.in, t), 1 - Easing::Evaluate(f.out, 1 - t), 1e-5f) << "t = " << t;
    }
  }
}

TEST(Easing, InOutIsHalfwayAtTheMiddleAndSymmetricAboutIt) {
  for (const Family& f : kFamilies) {
    SCOPED_TRACE(f.name);
    EXPECT_NEAR(Easing::Evaluate(f.inOut, 0.5f), 0.5f, 1e-6f);
    for (int i = 1; i < 50; ++i) {
      const float t = static_cast<float>(i) / 100;
      // Each step checks a pair of mirrored points, so 49 steps cover both halves: QuadInOut gives
      // 0.125 at 0.25 and 0.875 at 0.75, which add up to 1.
      EXPECT_NEAR(Easing::Evaluate(f.inOut, t) + Easing::Evaluate(f.inOut, 1 - t), 1.0f, 1e-5f)
          << "t = " << t;
    }
  }
}

TEST(Easing, KnownPointsOfEachFamily) {
  struct Point {
    Ease ease;
    float t, value;
  };
  // The in-out points lie in the first half, where the in curve is squeezed into half the time and
  // height: 2 * 0.25^2 = 0.125 for Quad and 4 * 0.25^3 = 0.0625 for Cubic.
  const Point points[] = {
      {Ease::Linear, 0.3f, 0.3f},
      {Ease::QuadIn, 0.5f, 0.25f},
      {Ease::QuadOut, 0.5f, 0.75f},
      {Ease::QuadInOut, 0.25f, 0.125f},
      {Ease::CubicIn, 0.5f, 0.125f},
      {Ease::CubicOut, 0.5f, 0.875f},
      {Ease::CubicInOut, 0.25f, 0.0625f},
      {Ease::BackIn, 0.5f, -0.0876975f},
      {Ease::BounceOut, 0.5f, 0.765625f},
      // The first bounce touches the end.
      {Ease::BounceOut, 1 / 2.75f, 1.0f},
      {Ease::ElasticOut, 0.5f, 1.015625f},
  };
  for (const Point& p : points) {
    SCOPED_TRACE(std::string(Easing::Name(p.ease)) + " at " + std::to_string(p.t));
    EXPECT_NEAR(Easing::Evaluate(p.ease, p.t), p.value, 1e-5f);
  }
}

TEST(Easing, OnlyBackAndElasticCurvesLeaveTheRange) {
  for (Ease e : Easing::kAll) {
    SCOPED_TRACE(std::string(Easing::Name(e)));
    // Starting from the allowed range means only a value outside it can move either limit.
    float low = 0, high = 1;
    for (int i = 0; i <= 1000; ++i) {
      const float v = Easing::Evaluate(e, static_cast<float>(i) / 1000);
      low = std::min(low, v);
      high = std::max(high, v);
    }
    // There is no tolerance: a curve that stays in range must not pass 0 or 1 even by a rounding
    // error at a sampled point.
    const bool left = low < 0 || high > 1;
    EXPECT_EQ(left, Easing::Overshoots(e)) << "range " << low << " .. " << high;
  }
}

TEST(Easing, NamesReadBackWithoutRegardToCase) {
  // The round trip also needs the names to be distinct, as two curves sharing one could not both
  // be read back.
  for (Ease e : Easing::kAll) EXPECT_EQ(Easing::FromName(Easing::Name(e)), e);
  EXPECT_EQ(Easing::FromName("bounceinout"), Ease::BounceInOut);
  // A family name alone picks no curve, so there is no match on part of a name.
  EXPECT_EQ(Easing::FromName("Quad"), std::nullopt);
  EXPECT_EQ(Easing::FromName(""), std::nullopt);
}

}  // namespace

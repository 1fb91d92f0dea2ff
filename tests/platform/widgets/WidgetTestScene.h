// Small scene builders shared by the widget tests.
#pragma once

#include <ostream>
#include <string>

#include <gtest/gtest.h>

#include "platform/engine/Component.h"
#include "platform/engine/SceneObject.h"
#include "platform/widgets/Widget.h"

namespace platform {
// Readable failure messages.
inline void PrintTo(const Vector2& v, std::ostream* os) {
  *os << "(" << v.x << ", " << v.y << ")";
}
}  // namespace platform

namespace widget_tests {

// A widget that draws with whatever material it is told.
struct Swatch : platform::Widget {
  std::string mat = "A";
  std::string material() const override { return mat; }
};

template <typename T = platform::Widget>
T& Make(std::string name, platform::SceneObject* parent, int width, int height, platform::Vector3 at = {}) {
  auto& o = platform::SceneObject::Create(std::move(name), parent);
  o.transform().SetLocalPosition(at);
  auto& w = o.template AddComponent<T>();
  w.SetDimensions(width, height);
  return w;
}

inline void ExpectRect(const platform::Rect& actual, const platform::Rect& expected,
                       float tolerance = 0.01f) {
  EXPECT_NEAR(actual.xMin, expected.xMin, tolerance);
  EXPECT_NEAR(actual.yMin, expected.yMin, tolerance);
  EXPECT_NEAR(actual.xMax, expected.xMax, tolerance);
  EXPECT_NEAR(actual.yMax, expected.yMax, tolerance);
}

}  // namespace widget_tests

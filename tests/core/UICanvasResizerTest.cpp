// A widget that follows the size of a reference collider.
#include <gtest/gtest.h>

#include "core/UICanvasResizer.h"
#include "platform/engine/SceneObject.h"
#include "platform/widgets/Collider.h"
#include "platform/widgets/Widget.h"
#include "tests/support/TestEngine.h"

namespace {

// Checks that a widget copies its reference collider's size again on later frames, not just once.
TEST(UICanvasResizer, WidgetTakesTheReferenceSizeEveryFrame) {
  testing_support::TestEngine engine;
  auto& reference = platform::SceneObject::Create("Reference").AddComponent<platform::BoxCollider2D>();
  reference.size = {300, 120};
  platform::SceneObject& area = platform::SceneObject::Create("Area");
  auto& widget = area.AddComponent<platform::Widget>();
  area.AddComponent<UICanvasResizer>().sizeRef = &reference;
  engine.RunFrames(1);
  EXPECT_EQ(widget.width(), 300);
  EXPECT_EQ(widget.height(), 120);

  // Changed after a frame has already run: a size copied only at the start would still be 300 by
  // 120 and fail the checks below.
  reference.size = {640, 200};
  engine.RunFrames(1);
  EXPECT_EQ(widget.width(), 640);
  EXPECT_EQ(widget.height(), 200);
}

}  // namespace

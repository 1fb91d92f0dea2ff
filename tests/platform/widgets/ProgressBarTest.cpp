// Progress bars and sliders: the value shown by the foreground, steps, and dragging.
#include <gtest/gtest.h>

#include <vector>

#include "platform/widgets/ProgressBar.h"
#include "platform/widgets/Slider.h"
#include "platform/widgets/Sprite.h"
#include "tests/platform/widgets/WidgetTestScene.h"
#include "tests/support/TestEngine.h"

namespace {

using platform::ProgressBar;
using platform::Rect;
using platform::Ref;
using platform::SceneObject;
using platform::Slider;
using platform::Widget;
using widget_tests::ExpectRect;
using widget_tests::Make;

// Sets values on progress bars and sliders, directly or by pointer drags, and reads back what the
// foreground shows. A plain widget as foreground is resized between nothing and its full size with
// one edge held still; a filled sprite keeps its size and receives the value as its fill amount.
// Values are clamped to 0..1 and snapped to steps before they are shown or announced. A slider
// turns drag distances into a share of the foreground's length and then follows the same path.
// Results are read straight after the call, without another frame.
struct DirectionCase {
  ProgressBar::FillDirection direction;
  Rect quarter;  // the foreground at 0.25, from a 200 x 40 bar centred on the origin
};

TEST(ProgressBar, TheForegroundShrinksFromItsStartingEdge) {
  using D = ProgressBar::FillDirection;
  // A quarter of 200 is 50 and of 40 is 10. The edge where filling starts stays put and the
  // opposite one moves: left to right keeps -100 and ends at -50. Y grows upwards, so bottom to
  // top covers -20 to -10.
  const std::vector<DirectionCase> cases = {
      {D::LeftToRight, {-100, -20, -50, 20}},
      {D::RightToLeft, {50, -20, 100, 20}},
      {D::BottomToTop, {-100, -20, 100, -10}},
      {D::TopToBottom, {-100, 10, 100, 20}},
  };
  for (const DirectionCase& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.direction));
    testing_support::TestEngine t;
    auto& o = SceneObject::Create("Bar");
    Widget& fill = Make("Fill", &o, 200, 40);
    auto& bar = o.AddComponent<ProgressBar>();
    bar.foreground = Ref<Widget>(&fill);
    bar.fillDirection = c.direction;
    // No value has been set yet: a new bar stands at 1, so the foreground must still have its full
    // size after the first frame.
    t.RunFrames(1);
    ExpectRect(fill.worldRect(), {-100, -20, 100, 20});
    bar.SetValue(0.25f);
    ExpectRect(fill.worldRect(), c.quarter);
    bar.SetValue(1);  // the full size is remembered
    ExpectRect(fill.worldRect(), {-100, -20, 100, 20});
  }
}

TEST(ProgressBar, AFilledSpriteForegroundFillsInstead) {
  testing_support::TestEngine t;
  auto& o = SceneObject::Create("Bar");
  auto& fill = SceneObject::Create("Fill", &o).AddComponent<platform::Sprite>();
  fill.SetAtlas("Widgets");
  fill.SetSpriteName("Bar");
  // The sprite's type decides how the bar shows its value, so it is set before the bar gets the
  // sprite and a value.
  fill.SetType(platform::SpriteType::Filled);
  auto& bar = o.AddComponent<ProgressBar>();
  bar.foreground = Ref<Widget>(&fill);
  // A sprite has no right-to-left direction of its own; the bar expresses it by turning on invert.
  bar.fillDirection = ProgressBar::FillDirection::RightToLeft;
  bar.SetValue(0.4f);
  EXPECT_FLOAT_EQ(fill.fillAmount(), 0.4f);
  EXPECT_TRUE(fill.invert());
  EXPECT_EQ(fill.width(), 24) << "the size stays";
}

TEST(ProgressBar, ValuesClampSnapToStepsAndAnnounceChanges) {
  testing_support::TestEngine t;
  auto& bar = SceneObject::Create("Bar").AddComponent<ProgressBar>();
  std::vector<float> seen;
  bar.onChange.Add([&](float v) { seen.push_back(v); });
  bar.SetValue(2);  // already 1
  bar.SetValue(-1);
  // Five steps are five positions, 0, 0.25, 0.5, 0.75 and 1, so there are four intervals. 0.3 x 4
  // = 1.2 rounds to 1 and gives 0.25; 0.26 lands on the same step and is not announced; 0.9 x 4 =
  // 3.6 rounds to 4 and gives 1.
  bar.numberOfSteps = 5;
  bar.SetValue(0.3f);
  bar.SetValue(0.26f);  // the same step
  bar.SetValue(0.9f);
  EXPECT_EQ(seen, (std::vector<float>{0, 0.25f, 1}));
}

TEST(ProgressBar, DraggingASliderMovesItsValueAndThumb) {
  testing_support::TestEngine t;
  auto& o = SceneObject::Create("Slider");
  Widget& fill = Make("Fill", &o, 200, 20);
  auto& thumb = SceneObject::Create("Thumb", &o);
  auto& slider = o.AddComponent<Slider>();
  slider.foreground = Ref<Widget>(&fill);
  slider.thumb = Ref<SceneObject>(&thumb);
  slider.SetValue(0);
  t.RunFrames(1);
  slider.OnPointerPress(true);
  slider.OnPointerDrag({50, 30});  // a quarter of the length; the vertical part does nothing
  EXPECT_FLOAT_EQ(slider.value(), 0.25f);
  // The thumb stands at the end of the filled part: -100 + 0.25 x 200 = -50.
  EXPECT_FLOAT_EQ(thumb.transform().position().x, -50);
  // 500 is two and a half lengths. The part beyond the end is dropped, not saved up, so dragging
  // back by 100 of 200 takes effect at once and gives 0.5.
  slider.OnPointerDrag({500, 0});
  EXPECT_FLOAT_EQ(slider.value(), 1);
  slider.OnPointerDrag({-100, 0});
  EXPECT_FLOAT_EQ(slider.value(), 0.5f) << "held at the end, then back by half";

  // With steps, small drags add up until they reach the next one.
  slider.numberOfSteps = 3;
  // Also clears the unsnapped position kept by the drags before; otherwise the next small drag
  // would start from the middle.
  slider.SetValue(0);
  slider.OnPointerDrag({30, 0});
  EXPECT_FLOAT_EQ(slider.value(), 0);
  // Three steps are 0, 0.5 and 1. The first drag is 30 / 200 = 0.15 and snaps to 0, the second
  // makes 0.3 and snaps to 0.5. Adding to the snapped value would leave small drags stuck at 0 for
  // good.
  slider.OnPointerDrag({30, 0});
  EXPECT_FLOAT_EQ(slider.value(), 0.5f);
}

}  // namespace

// Scroll views on the manual clock: drags, momentum, spring-back, centring and reset.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "platform/engine/Console.h"
#include "platform/engine/Input.h"
#include "platform/engine/Resources.h"
#include "platform/engine/Time.h"
#include "platform/widgets/Collider.h"
#include "platform/widgets/Grid.h"
#include "platform/widgets/Panel.h"
#include "platform/widgets/Screen.h"
#include "platform/widgets/ScrollView.h"
#include "platform/widgets/UIRoot.h"
#include "tests/platform/widgets/WidgetTestScene.h"
#include "tests/support/TestEngine.h"

namespace {

using platform::Panel;
using platform::SceneObject;
using platform::ScrollView;
using widget_tests::Make;
using widget_tests::Swatch;

// A 400 x 300 window at the screen's centre over a column of ten 100-high items; the first
// item's top is at the window's top (150), the last item's bottom at -850.
struct ListScene {
  // Declared first, so the engine is running before the constructor body creates any object.
  testing_support::TestEngine t;
  // These pointers are filled in by the constructor and only borrowed; nothing here deletes them.
  SceneObject* list = nullptr;
  Panel* panel = nullptr;
  ScrollView* scroll = nullptr;
  std::vector<Swatch*> items;

  explicit ListScene(ScrollView::Movement movement = ScrollView::Movement::Vertical) {
    auto& ui = SceneObject::Create("UI");
    ui.AddComponent<platform::UIRoot>();
    list = &SceneObject::Create("List", &ui);
    // The panel has to be there before the ScrollView is added, which logs an error when its
    // object has none.
    panel = &list->AddComponent<Panel>();
    panel->clipping = platform::Clipping::Clip;
    panel->SetClipRegion({0, 0, 400, 300});
    scroll = &list->AddComponent<ScrollView>();
    scroll->movement = movement;
    auto& column = SceneObject::Create("Column", list);
    // Item i is centred at 100 - 100 * i. The first, at 100 with half a height of 50, touches the
    // window's top at 150, and the last, at -800, ends at -850.
    column.transform().SetLocalPosition({0, 100, 0});
    for (int i = 0; i < 10; ++i)
      items.push_back(&Make<Swatch>("Item" + std::to_string(i), &column, 380, 100));
    auto& grid = column.AddComponent<platform::Grid>();
    grid.arrangement = platform::Grid::Arrangement::Vertical;
    grid.cellHeight = 100;
    // Gives the grid a frame to place the items, which are all created at the same spot, before a
    // test reads positions.
    t.RunFrames(1);
  }

  float ItemY(int i) const { return items[static_cast<std::size_t>(i)]->worldRect().center().y; }
  // One drag step a frame, the way the input system feeds them.
  void Drag(float dy, int frames, float dx = 0) {
    for (int i = 0; i < frames; ++i) {
      scroll->OnPointerDrag({dx, dy});
      t.RunFrames(1);
    }
  }
  // A failed ASSERT leaves only this helper, so the calling test still runs its remaining checks.
  // The limit of 5 seconds keeps a view that never rests from hanging the test.
  void Settle() {
    ASSERT_TRUE(t.RunUntil([this] { return !scroll->isMoving(); }, 5.0));
  }
};

TEST(ScrollView, DraggingMovesTheContentUnderAStillWindow) {
  ListScene s;
  const platform::Rect window = s.panel->worldClipRect();
  int started = 0;
  s.scroll->onDragStarted.Add([&] { ++started; });
  s.scroll->OnPointerPress(true);
  // Three steps of 40 lift the content by 120, from 100 to 220, and the clip offset takes the
  // opposite -120, which is why the window stays where it was.
  s.Drag(40, 3);
  EXPECT_FLOAT_EQ(s.ItemY(0), 220);
  EXPECT_FLOAT_EQ(s.panel->clipOffset().y, -120);
  widget_tests::ExpectRect(s.panel->worldClipRect(), window);
  EXPECT_TRUE(s.scroll->isDragging());
  // The event belongs to the whole drag, not to its single steps.
  EXPECT_EQ(started, 1);
  // The first item has left the window and stopped drawing.
  EXPECT_FALSE(s.items[0]->isVisible());
  EXPECT_TRUE(s.items[4]->isVisible());
}

TEST(ScrollView, DragsAreScreenPixelsWhateverTheScreensScale) {
  ListScene s;
  platform::Screen::SetSize(1280, 720);  // the UI root scales by 2/3
  s.t.RunFrames(1);
  s.scroll->OnPointerPress(true);
  s.Drag(40, 1);
  // 40 pixels at a scale of 2/3 are 40 / (2/3) = 60 units, so the content keeps up with the finger
  // on a smaller screen.
  EXPECT_NEAR(s.panel->clipOffset().y, -60, 1e-3);
}

TEST(ScrollView, ContentPulledPastTheEdgeSpringsBackAfterRelease) {
  ListScene s;
  int stopped = 0;
  s.scroll->onStoppedMoving.Add([&] { ++stopped; });
  s.scroll->OnPointerPress(true);
  s.Drag(-20, 10);  // down, past the top: the first step in full, then at half the pace
  // The first step starts at the edge and counts in full, 20; the other nine count half, 10 each.
  // 100 - 20 - 90 = -10.
  EXPECT_FLOAT_EQ(s.ItemY(0), 100 - 20 - 9 * 10);
  s.scroll->OnPointerPress(false);
  EXPECT_TRUE(s.scroll->isMoving());
  s.t.RunFrames(1);
  // After one frame the content is on its way back but not there yet: the return is a motion, not
  // a jump.
  EXPECT_GT(s.ItemY(0), -10);
  EXPECT_LT(s.ItemY(0), 100);
  s.Settle();
  EXPECT_NEAR(s.ItemY(0), 100, 1e-3);
  EXPECT_NEAR(s.panel->clipOffset().y, 0, 1e-3);
  EXPECT_EQ(stopped, 1);
  // Ten more frames at rest must not announce the stop again.
  s.t.RunFrames(10);
  EXPECT_EQ(stopped, 1);
}

TEST(ScrollView, ReleasedContentGlidesOnAndSlowsToAStop) {
  ListScene s;
  s.scroll->OnPointerPress(true);
  s.Drag(30, 5);
  const float released = s.ItemY(0);
  // Ending the drag releases the content just as lifting the press does in the other tests.
  s.scroll->OnPointerDragEnd();
  std::vector<float> steps;
  float last = released;
  for (int i = 0; i < 5; ++i) {
    s.t.RunFrames(1);
    steps.push_back(s.ItemY(0) - last);
    last = s.ItemY(0);
  }
  // Each frame must carry the content less far than the one before, which shows a steady slowing
  // and not a constant speed cut off at the end.
  for (std::size_t i = 1; i < steps.size(); ++i) EXPECT_LT(steps[i], steps[i - 1]);
  EXPECT_GT(steps[0], 0);
  s.Settle();
  EXPECT_GT(s.ItemY(0), released + 50) << "momentum carried it on";
  // ConstrainOffset is the correction needed to bring the content back inside its bounds; close to
  // zero, the glide has ended within them.
  EXPECT_LT(std::hypot(s.scroll->ConstrainOffset().x, s.scroll->ConstrainOffset().y), 1.0f);
}

TEST(ScrollView, MotionRunsOnUnscaledTime) {
  ListScene s;
  // A scale of 0 stops scaled time, so any movement after the release must come from the unscaled
  // clock. Lists thus keep scrolling while the rest is paused.
  platform::Time::SetTimeScale(0);
  s.scroll->OnPointerPress(true);
  s.Drag(30, 5);
  const float released = s.ItemY(0);
  s.scroll->OnPointerPress(false);
  s.t.RunFrames(3);
  EXPECT_GT(s.ItemY(0), released);
}

TEST(ScrollView, MomentumIntoTheFarEdgeSpringsBackToIt) {
  ListScene s;
  s.scroll->SetDragAmount(0, 1);  // the last item at the bottom
  EXPECT_NEAR(s.items[9]->worldRect().yMin, -150, 1e-3);
  s.scroll->OnPointerPress(true);
  // The list is already at its end, so this pulls it past the edge with speed still pointing
  // outwards. The release has to lose that speed and then return exactly to the edge.
  s.Drag(30, 5);
  s.scroll->OnPointerPress(false);
  s.Settle();
  EXPECT_NEAR(s.items[9]->worldRect().yMin, -150, 1e-3);
}

TEST(ScrollView, CentringOnAChildGlidesThereAndCallsBackOnce) {
  ListScene s;
  int done = 0;
  SceneObject* announced = nullptr;
  s.scroll->onCenter.Add([&](SceneObject* o) { announced = o; });
  s.scroll->CenterOn(s.items[5]->object(), [&] { ++done; });
  s.t.RunFrames(1);
  // Item 5 starts at -400 and has to reach 0. One frame later it lies in between, and the callback
  // must not have run yet.
  EXPECT_LT(s.ItemY(5), 0);
  EXPECT_GT(s.ItemY(5), -400);
  EXPECT_EQ(done, 0);
  ASSERT_TRUE(s.t.RunUntil([&] { return done == 1; }, 3.0));
  EXPECT_NEAR(s.ItemY(5), 0, 1e-3);
  EXPECT_EQ(announced, &s.items[5]->object());
  EXPECT_EQ(s.scroll->centeredObject(), &s.items[5]->object());
  // More frames show that the callback runs once and that the item stays centred afterwards.
  s.t.RunFrames(30);
  EXPECT_EQ(done, 1);
  EXPECT_NEAR(s.ItemY(5), 0, 1e-3) << "centring is not undone by the bounds";
}

TEST(ScrollView, APressStopsACentringWithoutItsCallback) {
  ListScene s;
  int done = 0;
  s.scroll->CenterOn(s.items[3]->object(), [&] { ++done; });
  s.t.RunFrames(2);
  // A press takes over from the centring. Its callback is dropped, not run early or kept for
  // later, so the count stays 0 after time has passed.
  s.scroll->OnPointerPress(true);
  s.scroll->OnPointerPress(false);
  s.t.Step(2);
  EXPECT_EQ(done, 0);
}

TEST(ScrollView, CentreOnChildAfterADragSnapsToTheNearest) {
  ListScene s;
  s.scroll->centerOnChild = true;
  SceneObject* centred = nullptr;
  s.scroll->onCenter.Add([&](SceneObject* o) { centred = o; });
  s.scroll->OnPointerPress(true);
  // 24 steps of 10 lift the content by 240, which puts item 3 at 40 and item 4 at -60 on release.
  // Momentum may still carry it on, so the test asks only that some item ends at the centre and
  // does not name one.
  s.Drag(10, 24);
  s.scroll->OnPointerPress(false);
  ASSERT_TRUE(s.t.RunUntil([&] { return centred != nullptr; }, 5.0));
  float nearest = 1e9f;
  for (int i = 0; i < 10; ++i) nearest = std::min(nearest, std::abs(s.ItemY(i)));
  EXPECT_NEAR(nearest, 0, 1e-3);
  EXPECT_NEAR(centred->transform().position().y, 0, 1e-3);
}

TEST(ScrollView, ResetPositionReturnsToTheStartAtOnce) {
  ListScene s;
  s.scroll->OnPointerPress(true);
  s.Drag(50, 4);
  s.scroll->OnPointerPress(false);
  s.t.RunFrames(2);
  // Called in the middle of a glide: besides moving the content back it has to clear the momentum,
  // or the frames below would carry it off again.
  s.scroll->ResetPosition();
  EXPECT_FALSE(s.scroll->isMoving());
  EXPECT_NEAR(s.ItemY(0), 100, 1e-3);
  EXPECT_NEAR(s.panel->clipOffset().y, 0, 1e-3);
  s.t.RunFrames(5);
  EXPECT_NEAR(s.ItemY(0), 100, 1e-3);
}

TEST(ScrollView, ChildrenWithDragScrollViewForwardTheirDrags) {
  ListScene s;
  // The forwarder is given no view; it reaches the one above it in the scene. Press, drag and drag
  // end are passed on alike, as the pressed state shows.
  auto& forwarder = s.items[2]->object().AddComponent<platform::DragScrollView>();
  forwarder.OnPointerPress(true);
  forwarder.OnPointerDrag({0, 25});
  EXPECT_FLOAT_EQ(s.ItemY(0), 125);
  EXPECT_TRUE(s.scroll->isPressed());
  forwarder.OnPointerDragEnd();
  EXPECT_FALSE(s.scroll->isPressed());
}

TEST(ScrollView, AHorizontalViewIgnoresVerticalDrags) {
  ListScene s(ScrollView::Movement::Horizontal);
  s.scroll->OnPointerPress(true);
  s.Drag(40, 2);
  EXPECT_FLOAT_EQ(s.ItemY(0), 100);
  EXPECT_FLOAT_EQ(s.panel->clipOffset().y, 0);
}

TEST(ScrollView, WithoutASpringTheEdgeHoldsAtOnceAndNothingGlides) {
  ListScene rigid;
  rigid.scroll->dragEffect = ScrollView::DragEffect::None;
  rigid.scroll->OnPointerPress(true);
  rigid.Drag(-40, 2);  // past the top: held at the edge at once
  EXPECT_NEAR(rigid.ItemY(0), 100, 1e-3);
  // Away from the edge a drag still counts in full. With this effect the content stays at 140 on
  // release, with no glide.
  rigid.Drag(40, 1);
  rigid.scroll->OnPointerPress(false);
  EXPECT_FALSE(rigid.scroll->isMoving()) << "no momentum";
  EXPECT_NEAR(rigid.ItemY(0), 140, 1e-3);
}

TEST(ScrollView, AFingerDraggedOverTheItemsScrollsTheList) {
  ListScene s;
  // Colliders let touches land on the items. No forwarder is added here, so the drags have to
  // reach the view from the items themselves.
  for (Swatch* item : s.items) item->object().AddComponent<platform::BoxCollider2D>();
  s.t.RunFrames(1);
  // Screen points: real pixels from the bottom-left, so the window's centre is (960, 540).
  using platform::Input;
  Input::TouchDown(0, {960, 540});
  s.t.RunFrames(1);
  // One move per frame, three times 40 pixels, gives the same 120 as dragging the view directly.
  for (float y : {580.0f, 620.0f, 660.0f}) {
    Input::TouchMove(0, {960, y});
    s.t.RunFrames(1);
  }
  EXPECT_NEAR(s.ItemY(0), 220, 1e-3) << "the content follows the finger";
  Input::TouchUp(0);
  s.t.RunFrames(1);
  s.Settle();
  EXPECT_GT(s.ItemY(0), 250) << "and glides on after it lifts";
}

TEST(ScrollView, ALayoutBuildsAScrollingList) {
  testing_support::TestEngine t;
  auto* list = platform::Resources::Instantiate("Widgets/ScrollList");
  ASSERT_NE(list, nullptr);
  t.RunFrames(1);
  auto* panel = list->GetComponent<Panel>();
  ASSERT_EQ(panel->drawCalls().size(), 1u);
  // 3500 comes from the layout; a lone panel with automatic queues would start at 3000.
  EXPECT_EQ(panel->drawCalls()[0].renderQueue, 3500);
  EXPECT_EQ(panel->drawCalls()[0].widgets.size(), 3u) << "the fourth item is below the window";
  auto* scroll = list->GetComponent<ScrollView>();
  int done = 0;
  scroll->CenterOn(*list->Find("Column/D"), [&] { ++done; });
  ASSERT_TRUE(t.RunUntil([&] { return done == 1; }, 3.0));
  EXPECT_NEAR(list->Find("Column/D")->transform().position().y, 0, 1e-3);
  scroll->ResetPosition();
  EXPECT_NEAR(list->Find("Column/A")->transform().position().y, 100, 1e-3);
}

TEST(ScrollView, OddPointerSequencesAndAMissingPanelAreHarmless) {
  ListScene s;
  s.scroll->OnPointerPress(false);
  s.scroll->OnPointerDragEnd();
  s.scroll->OnPointerDrag({0, 10});  // a drag whose press was lost still drags
  EXPECT_FLOAT_EQ(s.ItemY(0), 110);
  s.scroll->OnPointerDragEnd();
  s.scroll->OnPointerDragEnd();
  s.Settle();

  // The error is logged while the component is being added, so the capture has to come first.
  platform::ConsoleCapture console;
  auto& bare = SceneObject::Create("Bare");
  auto& child = SceneObject::Create("Child", &bare);
  auto& scroll = bare.AddComponent<ScrollView>();
  EXPECT_TRUE(console.Contains(platform::LogLevel::Error, "ScrollView \"Bare\" needs a Panel"));
  scroll.OnPointerPress(true);
  scroll.OnPointerDrag({0, 50});
  scroll.CenterOn(child);
  s.t.RunFrames(2);
  // Without a panel there is nothing to scroll: pressing, dragging and centring leave the object
  // where it was.
  EXPECT_EQ(bare.transform().localPosition().y, 0);
}

}  // namespace

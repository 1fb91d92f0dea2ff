// Draw calls of panels (render queues, material runs) and clipping.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "platform/engine/Scene.h"
#include "platform/widgets/DrawCall.h"
#include "platform/widgets/Panel.h"
#include "tests/platform/widgets/WidgetTestScene.h"
#include "tests/support/TestEngine.h"

namespace {

using platform::Panel;
using platform::RenderQueue;
using platform::SceneObject;
using widget_tests::Make;
using widget_tests::Swatch;

// Builds panels of small swatches, runs a frame and reads the draw calls the panels made. A panel
// sorts its visible widgets by depth and joins neighbours of one material into a draw call; the
// calls are then numbered with render queues across the panels, from the lowest panel depth up.
// The engine must exist before the first panel, and draw calls are current only after a frame,
// while visibility can be read as soon as a clip region or offset is set. The last tests use that
// to check clipping without drawing.
Panel& MakePanel(std::string name, int depth, SceneObject* parent = nullptr) {
  auto& o = SceneObject::Create(std::move(name), parent);
  auto& p = o.AddComponent<Panel>();
  p.SetDepth(depth);
  return p;
}

// The object's name joins both values, such as "A0", and has to be built before the material is
// moved into the swatch. Names may repeat, since two widgets can share material and depth.
Swatch& Add(Panel& panel, std::string material, int depth) {
  Swatch& s = Make<Swatch>(material + std::to_string(depth), &panel.object(), 10, 10);
  s.mat = std::move(material);
  s.SetDepth(depth);
  return s;
}

// "A:2" for a draw call of material A with two widgets.
std::vector<std::string> Describe(const Panel& p) {
  // Keeps the order of the panel's list, so comparing the result checks the drawing order as well
  // as the grouping.
  std::vector<std::string> out;
  for (const auto& dc : p.drawCalls()) out.push_back(dc.material + ":" + std::to_string(dc.widgets.size()));
  return out;
}

// One row of the table: widgets put in and the draw calls expected out. The name appears in the
// failure trace.
struct RunCase {
  const char* name;
  std::vector<std::pair<std::string, int>> widgets;  // material and depth, in creation order
  std::vector<std::string> drawCalls;
};

TEST(PanelDrawCall, OneDrawCallPerRunOfOneMaterialInDepthOrder) {
  // Depths 2, 0, 1 with materials A, A, B sort to A, B, A, which makes three calls. At equal depth
  // the order is free, so A, B, A becomes two As and a B. Widgets without material are skipped
  // before runs are formed, which is why the As at depths 1 and 3 still join.
  const std::vector<RunCase> cases = {
      {"neighbours share", {{"A", 0}, {"A", 1}, {"B", 2}}, {"A:2", "B:1"}},
      {"a material between splits a run", {{"A", 0}, {"B", 1}, {"A", 2}}, {"A:1", "B:1", "A:1"}},
      {"depth, not creation, orders", {{"A", 2}, {"A", 0}, {"B", 1}}, {"A:1", "B:1", "A:1"}},
      {"one depth groups by material", {{"A", 0}, {"B", 0}, {"A", 0}}, {"A:2", "B:1"}},
      {"a widget without material draws nothing", {{"", 0}, {"A", 1}, {"", 2}, {"A", 3}}, {"A:2"}},
  };
  for (const RunCase& c : cases) {
    SCOPED_TRACE(c.name);
    // A new engine for each row, so that panels of the row before do not take part.
    testing_support::TestEngine t;
    Panel& p = MakePanel("Panel", 0);
    for (const auto& [material, depth] : c.widgets) Add(p, material, depth);
    t.RunFrames(1);
    EXPECT_EQ(Describe(p), c.drawCalls);
  }
}

// The panels are created out of depth order on purpose. By depth they take 3000 for Back, 3001 and
// 3002 for the two materials of Middle, and 3003 for Front.
TEST(PanelDrawCall, RenderQueuesRiseWithPanelDepthFrom3000) {
  testing_support::TestEngine t;
  Panel& middle = MakePanel("Middle", 5);
  Add(middle, "A", 0);
  Add(middle, "B", 1);
  Panel& back = MakePanel("Back", 1);
  Add(back, "A", 0);
  Panel& front = MakePanel("Front", 10);
  Swatch& top = Add(front, "C", 0);
  t.RunFrames(1);
  ASSERT_EQ(back.drawCalls().size(), 1u);
  EXPECT_EQ(back.drawCalls()[0].renderQueue, 3000);
  ASSERT_EQ(middle.drawCalls().size(), 2u);
  EXPECT_EQ(middle.drawCalls()[0].renderQueue, 3001);
  EXPECT_EQ(middle.drawCalls()[1].renderQueue, 3002);
  // Compares addresses: the widget points at the entry in its panel's own list, not at a copy.
  ASSERT_EQ(top.drawCall(), &front.drawCalls()[0]);
  EXPECT_EQ(top.drawCall()->renderQueue, 3003);

  // Recomputed every frame: the back panel moves to the front.
  back.SetDepth(20);
  // With Back at depth 20 the order is Middle with 3000 and 3001, Front with 3002, Back with 3003.
  t.RunFrames(1);
  EXPECT_EQ(middle.drawCalls()[0].renderQueue, 3000);
  EXPECT_EQ(front.drawCalls()[0].renderQueue, 3002);
  EXPECT_EQ(back.drawCalls()[0].renderQueue, 3003);
  std::vector<int> queues;
  // The list over all panels comes in queue order, although the panels were created in another.
  for (const auto* dc : Panel::AllDrawCalls()) queues.push_back(dc->renderQueue);
  EXPECT_EQ(queues, (std::vector<int>{3000, 3001, 3002, 3003}));
}

// One counter runs through the panels in depth order. StartAt moves it to 4000 and uses 4000 and
// 4001, so the next automatic panel gets 4002. Explicit gives 5000 to both of its calls, and the
// panel after it continues at 5001.
TEST(PanelDrawCall, StartAtAndExplicitPanelsSetTheirOwnQueues) {
  testing_support::TestEngine t;
  Panel& first = MakePanel("First", 0);
  Add(first, "A", 0);
  Panel& startAt = MakePanel("StartAt", 1);
  startAt.renderQueue = RenderQueue::StartAt;
  startAt.startingRenderQueue = 4000;
  Add(startAt, "A", 0);
  Add(startAt, "B", 1);
  Panel& after = MakePanel("After", 2);
  Add(after, "A", 0);
  Panel& fixed = MakePanel("Explicit", 3);
  fixed.renderQueue = RenderQueue::Explicit;
  fixed.startingRenderQueue = 5000;
  Add(fixed, "A", 0);
  Add(fixed, "B", 1);
  Panel& last = MakePanel("Last", 4);
  Add(last, "A", 0);
  t.RunFrames(1);
  EXPECT_EQ(first.drawCalls()[0].renderQueue, 3000);
  EXPECT_EQ(startAt.drawCalls()[0].renderQueue, 4000);
  EXPECT_EQ(startAt.drawCalls()[1].renderQueue, 4001);
  EXPECT_EQ(after.drawCalls()[0].renderQueue, 4002);
  EXPECT_EQ(fixed.drawCalls()[0].renderQueue, 5000);
  EXPECT_EQ(fixed.drawCalls()[1].renderQueue, 5000);
  EXPECT_EQ(last.drawCalls()[0].renderQueue, 5001);
}

TEST(PanelDrawCall, AnInactivePanelKeepsItsDrawCallsMarkedInactive) {
  testing_support::TestEngine t;
  Panel& p = MakePanel("Panel", 0);
  Add(p, "A", 0);
  Panel& other = MakePanel("Other", 1);
  Add(other, "A", 0);
  t.RunFrames(1);
  // Turning a panel off does not clear its list: the call stays and is marked inactive, is left
  // out of AllDrawCalls, and frees its queue, so Other moves down to 3000.
  p.object().SetActive(false);
  t.RunFrames(1);
  ASSERT_EQ(p.drawCalls().size(), 1u);
  EXPECT_FALSE(p.drawCalls()[0].active);
  EXPECT_EQ(other.drawCalls()[0].renderQueue, 3000) << "an inactive panel takes no queue";
  EXPECT_EQ(Panel::AllDrawCalls().size(), 1u);
  // Turning it on again takes effect with the next frame, when the call is marked active and is
  // listed again.
  p.object().SetActive(true);
  t.RunFrames(1);
  EXPECT_TRUE(p.drawCalls()[0].active);
  EXPECT_EQ(Panel::AllDrawCalls().size(), 2u);
}

TEST(PanelDrawCall, WidgetsBelongToTheNearestPanel) {
  testing_support::TestEngine t;
  Panel& outer = MakePanel("Outer", 0);
  Add(outer, "A", 0);
  Panel& inner = MakePanel("Inner", 1, &outer.object());
  // No material is set on these two swatches, and the "A:2" below shows that they start with A.
  Swatch& deep = Make<Swatch>("Deep", &inner.object(), 10, 10);
  // A plain object in between does not end the search for a panel: Deeper still reaches Inner two
  // levels up.
  auto& plainChild = SceneObject::Create("Plain", &inner.object());
  Make<Swatch>("Deeper", &plainChild, 10, 10);
  t.RunFrames(1);
  // Inner lies under Outer, yet its widgets are not counted here, so nothing is drawn twice.
  EXPECT_EQ(Describe(outer), (std::vector<std::string>{"A:1"}));
  EXPECT_EQ(Describe(inner), (std::vector<std::string>{"A:2"}));
  EXPECT_EQ(deep.panel(), &inner);
  // Destroyed widgets leave the draw calls in the frame they go.
  platform::Destroy(&plainChild);
  t.RunFrames(1);
  EXPECT_EQ(Describe(inner), (std::vector<std::string>{"A:1"}));
}

// The position is the centre of a 50 x 50 widget, relative to the panel.
struct ClipCase {
  float x, y;
  bool visible;
};

TEST(PanelDrawCall, AWidgetIsVisibleWhenAnyPartIsInsideTheClip) {
  testing_support::TestEngine t;
  Panel& p = MakePanel("Clip", 0);
  p.clipping = platform::Clipping::Clip;
  p.SetClipRegion({0, 0, 400, 200});  // x -200..200, y -100..100
  // A widget reaches 25 from its centre, so it shows while the centre is less than 225 from the
  // middle sideways and 125 vertically. At x 224 it spans 199 to 249 and one unit is inside; at
  // 226 it starts at 201 and is hidden. At (-224, -124) a corner of 1 x 1 is enough.
  const std::vector<ClipCase> cases = {
      {0, 0, true},    {180, 0, true},   {224, 0, true},     {226, 0, false},  {0, 120, true},
      {0, 126, false}, {-226, 0, false}, {-224, -124, true}, {0, -130, false},
  };
  std::vector<Swatch*> widgets;
  for (const ClipCase& c : cases) widgets.push_back(&Make<Swatch>("W", &p.object(), 50, 50, {c.x, c.y, 0}));
  t.RunFrames(1);
  std::size_t drawn = 0;
  for (std::size_t i = 0; i < cases.size(); ++i) {
    SCOPED_TRACE(std::to_string(cases[i].x) + ", " + std::to_string(cases[i].y));
    EXPECT_EQ(widgets[i]->isVisible(), cases[i].visible);
    // A hidden widget has no draw call at all, so the pointer has to follow visibility both ways.
    EXPECT_EQ(widgets[i]->drawCall() != nullptr, cases[i].visible);
    drawn += cases[i].visible ? 1 : 0;
  }
  // All swatches share one material, so the visible five end up in a single call.
  ASSERT_EQ(p.drawCalls().size(), 1u);
  EXPECT_EQ(p.drawCalls()[0].widgets.size(), drawn);
}

TEST(PanelDrawCall, TheClipOffsetShiftsWhatShows) {
  testing_support::TestEngine t;
  Panel& p = MakePanel("Clip", 0);
  p.clipping = platform::Clipping::Clip;
  p.SetClipRegion({0, 0, 400, 200});
  // Right spans 235 to 285, outside the window's edge at 200. Left spans -215 to -165 and is
  // partly inside. After the offset of 100 the window runs from -100 to 300 and the two change
  // places.
  Swatch& right = Make<Swatch>("Right", &p.object(), 50, 50, {260, 0, 0});
  Swatch& left = Make<Swatch>("Left", &p.object(), 50, 50, {-190, 0, 0});
  int moves = 0;
  p.onClipMove.Add([&] { ++moves; });
  EXPECT_FALSE(right.isVisible());
  EXPECT_TRUE(left.isVisible());
  p.SetClipOffset({100, 0});  // x -100..300
  EXPECT_EQ(moves, 1);
  EXPECT_TRUE(right.isVisible());
  EXPECT_FALSE(left.isVisible());
  // Moving the panel against its offset keeps the window in place on screen.
  const platform::Rect before = p.worldClipRect();
  // The window sits at the panel's position plus the offset: 0 + 100 before, -70 + 170 now.
  // Content moves with the panel while the window stays, which is what scrolling relies on.
  p.transform().SetLocalPosition({-70, 0, 0});
  p.SetClipOffset({170, 0});
  widget_tests::ExpectRect(p.worldClipRect(), before);
}

TEST(PanelDrawCall, ClippingPanelsAboveClipToo) {
  testing_support::TestEngine t;
  Panel& outer = MakePanel("Outer", 0);
  outer.clipping = platform::Clipping::Clip;
  outer.SetClipRegion({0, 0, 100, 100});
  Panel& inner = MakePanel("Inner", 1, &outer.object());
  // Far is 300 from the centre of a window that reaches 50. Inner is given no clipping of its own,
  // so visibility has to be checked against the panels above it too.
  Swatch& far = Make<Swatch>("Far", &inner.object(), 10, 10, {300, 0, 0});
  Swatch& near = Make<Swatch>("Near", &inner.object(), 10, 10, {0, 0, 0});
  EXPECT_FALSE(far.isVisible());
  EXPECT_TRUE(near.isVisible());
}

}  // namespace

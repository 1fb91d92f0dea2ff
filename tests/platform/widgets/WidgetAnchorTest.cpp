// Widget rectangles, anchors, screen scaling and alpha through the tree.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/engine/Console.h"
#include "platform/engine/Resources.h"
#include "platform/engine/Scene.h"
#include "platform/widgets/Panel.h"
#include "platform/widgets/Screen.h"
#include "platform/widgets/UIRoot.h"
#include "platform/widgets/Widget.h"
#include "tests/platform/widgets/WidgetTestScene.h"
#include "tests/support/TestEngine.h"

namespace {

using platform::Anchor;
using platform::Pivot;
using platform::Rect;
using platform::Ref;
using platform::SceneObject;
using platform::Screen;
using platform::UIRoot;
using platform::Widget;
using widget_tests::ExpectRect;
using widget_tests::Make;

// Checks where anchored widgets end up, and how screen size, parent scale and alpha pass down the
// tree. An anchored side lies at a fraction of the target's extent plus an offset: relative 0 is
// the left or bottom edge, 1 the right or top. To ties a side to an object and ToScreen ties it to
// the screen. Rectangles are compared after a frame has run, because that is when widgets catch up
// with targets that moved.
Anchor To(SceneObject& target, float relative, int absolute) {
  return {Ref<SceneObject>(&target), relative, absolute, false};
}

// Leaves the target empty and sets the last field, which makes the screen the reference. For
// example, relative 1 with absolute -20 is 20 units inside the right or top edge.
Anchor ToScreen(float relative, int absolute) {
  return {{}, relative, absolute, true};
}

// One row of the anchor table. The expected rectangle is a function of the target's, so the same
// row serves before and after the target moves.
struct AnchorCase {
  const char* name;
  Pivot pivot;
  std::function<void(Widget&, SceneObject&)> anchor;
  // The follower's world rectangle for the target's world rectangle.
  std::function<Rect(const Rect&)> expected;
};

TEST(WidgetAnchor, SidesFollowTheTargetWhenItMoves) {
  const std::vector<AnchorCase> cases = {
      {"inset on every side", Pivot::Center,
       [](Widget& w, SceneObject& t) {
         // The target is 200 by 100 around the origin, so the first frame gives x from -100 + 10 =
         // -90 to 100 - 10 = 90, and y from -45 to 45.
         w.leftAnchor = To(t, 0, 10);
         w.rightAnchor = To(t, 1, -10);
         w.bottomAnchor = To(t, 0, 5);
         w.topAnchor = To(t, 1, -5);
       },
       [](const Rect& b) {
         return Rect{b.xMin + 10, b.yMin + 5, b.xMax - 10, b.yMax - 5};
       }},
      {"left side only keeps the width", Pivot::Center,
       [](Widget& w, SceneObject& t) { w.leftAnchor = To(t, 1, 20); },
       [](const Rect& b) {
         // One anchored side moves the widget without stretching it: the left edge is at 100 + 20
         // = 120 and the width of 50 puts the right edge at 170. With no vertical anchor, y stays
         // at -25 to 25.
         return Rect{b.xMax + 20, -25, b.xMax + 70, 25};
       }},
      {"right side only, pivot on the right", Pivot::Right,
       [](Widget& w, SceneObject& t) { w.rightAnchor = To(t, 0, -20); },
       [](const Rect& b) {
         return Rect{b.xMin - 70, -25, b.xMin - 20, 25};
       }},
      {"both sides on the centre", Pivot::BottomLeft,
       [](Widget& w, SceneObject& t) {
         // Two sides on the same point set the width through their offsets alone: 30 + 30 = 60 in
         // place of 50. The height keeps its 50, measured up from the bottom-left pivot at y 0.
         w.leftAnchor = To(t, 0.5f, -30);
         w.rightAnchor = To(t, 0.5f, 30);
       },
       [](const Rect& b) {
         return Rect{b.center().x - 30, 0, b.center().x + 30, 50};
       }},
      {"top only, pivot at the top", Pivot::Top,
       [](Widget& w, SceneObject& t) { w.topAnchor = To(t, 1, -4); },
       [](const Rect& b) {
         // The top edge is 4 below the target's top, and the unchanged height of 50 puts the
         // bottom at 54 below it.
         return Rect{-25, b.yMax - 54, 25, b.yMax - 4};
       }},
  };
  for (const AnchorCase& c : cases) {
    SCOPED_TRACE(c.name);
    // A new engine for each case, so that the objects of one row are not in the scene of the next.
    testing_support::TestEngine t;
    auto& root = SceneObject::Create("Root");
    Widget& target = Make("Target", &root, 200, 100);
    Widget& follower = Make("Follower", &root, 50, 50);
    follower.SetPivot(c.pivot);
    c.anchor(follower, target.object());
    t.RunFrames(1);
    ExpectRect(follower.worldRect(), c.expected(target.worldRect()));
    // The anchors are not set again, so the second comparison passes only if the follower tracks
    // the target by itself.
    target.transform().SetLocalPosition({300, -120, 0});
    t.RunFrames(1);
    ExpectRect(follower.worldRect(), c.expected(target.worldRect()));
  }
}

TEST(WidgetAnchor, FollowsTheScreenThroughTheUIRootWhenItsSizeChanges) {
  testing_support::TestEngine t;
  auto& rootObject = SceneObject::Create("UI");
  rootObject.AddComponent<UIRoot>();
  Widget& bar = Make("TopBar", &rootObject, 10, 80);
  bar.SetPivot(Pivot::Top);
  bar.leftAnchor = ToScreen(0, 20);
  bar.rightAnchor = ToScreen(1, -20);
  bar.topAnchor = ToScreen(1, -10);
  t.RunFrames(1);
  // The screen is 1920 by 1080 around the origin. The sides are at -960 + 20 and 960 - 20, the top
  // at 540 - 10 = 530, and the height of 80 puts the bottom at 450.
  ExpectRect(bar.worldRect(), {-940, 450, 940, 530});
  EXPECT_EQ(bar.width(), 1880);

  Screen::SetSize(2400, 1080);  // a wide phone: more virtual width
  t.RunFrames(1);
  // Half of 2400 is 1200, less 20 on each side: 1180 + 1180 = 2360. The height has not changed, so
  // the scale and y stay the same.
  EXPECT_EQ(bar.width(), 2360);
  ExpectRect(bar.worldRect(), {-1180, 450, 1180, 530});

  Screen::SetSize(1280, 720);  // the same shape, fewer pixels: scaled down
  t.RunFrames(1);
  // Width counts virtual units and stays at 1880, while the world rectangle shrinks by 720 / 1080:
  // its right edge is at 940 * 2 / 3, about 626.7.
  EXPECT_EQ(bar.width(), 1880);
  const float s = 720.0f / 1080;
  ExpectRect(bar.worldRect(), {-940 * s, 360 - 90 * s, 940 * s, 360 - 10 * s});
}

TEST(WidgetAnchor, ATargetUIRootOrClippingPanelGivesItsRectangle) {
  testing_support::TestEngine t;
  auto& rootObject = SceneObject::Create("UI");
  rootObject.AddComponent<UIRoot>();
  auto& clipObject = SceneObject::Create("Clip", &rootObject);
  clipObject.transform().SetLocalPosition({100, 0, 0});
  auto& clip = clipObject.AddComponent<platform::Panel>();
  clip.clipping = platform::Clipping::Clip;
  // The region is a centre followed by a size. With the panel at x 100, a width of 400 reaches
  // from -100 to 300.
  clip.SetClipRegion({0, 0, 400, 200});
  Widget& full = Make("Full", &rootObject, 10, 10);
  full.SetAnchor(rootObject, 0, 0, 0, 0);
  Widget& inClip = Make("InClip", &rootObject, 10, 10);
  inClip.SetAnchor(clipObject, 0, 0, 0, 0);
  // An object without widget or panel counts as a point, so the offsets alone give the follower
  // its size of 10 by 10.
  auto& point = SceneObject::Create("Point", &rootObject);
  point.transform().SetLocalPosition({-300, 200, 0});
  Widget& atPoint = Make("AtPoint", &rootObject, 10, 10);
  // The offsets go left, bottom, right, top.
  atPoint.SetAnchor(point, -5, -5, 5, 5);
  t.RunFrames(1);
  ExpectRect(full.worldRect(), {-960, -540, 960, 540});
  ExpectRect(inClip.worldRect(), {-100, -100, 300, 100});
  ExpectRect(atPoint.worldRect(), {-305, 195, -295, 205});
}

TEST(WidgetAnchor, AChainSettlesInOneFrameWhateverTheCreationOrder) {
  testing_support::TestEngine t;
  auto& root = SceneObject::Create("Root");
  // Created before the widgets they follow.
  Widget& third = Make("Third", &root, 20, 20);
  Widget& second = Make("Second", &root, 20, 20);
  Widget& first = Make("First", &root, 100, 100);
  second.leftAnchor = To(first.object(), 1, 10);
  third.leftAnchor = To(second.object(), 1, 10);
  // A child of an anchored parent sees its parent's new place too.
  Widget& child = Make("Child", &second.object(), 4, 4);
  // This widget depends on the chain twice: its parent is the second widget, and its target is the
  // third, which follows the second.
  child.leftAnchor = To(third.object(), 0, 0);
  // Moved after the anchors are set, so the whole chain must be resolved in the one frame below.
  // The first widget ends at 550, the second runs from 560 to 580, and the third and the child
  // start at 590.
  first.transform().SetLocalPosition({500, 0, 0});
  t.RunFrames(1);
  EXPECT_FLOAT_EQ(second.worldRect().xMin, 560);
  EXPECT_FLOAT_EQ(third.worldRect().xMin, 590);
  EXPECT_FLOAT_EQ(child.worldRect().xMin, 590);
}

TEST(WidgetAnchor, AnchorsWorkInAScaledParentsUnits) {
  testing_support::TestEngine t;
  auto& root = SceneObject::Create("Root");
  Widget& target = Make("Target", &root, 400, 200);
  auto& scaled = SceneObject::Create("Scaled", &root);
  scaled.transform().SetLocalScale({2, 2, 1});
  Widget& follower = Make("Follower", &scaled, 10, 10);
  follower.SetAnchor(target.object(), 20, 20, -20, -20);
  t.RunFrames(1);
  // Offsets are in the parent's units: 20 of them are 40 screen pixels.
  ExpectRect(follower.worldRect(), {-160, -60, 160, 60});
  // The world width of 320 is 160 units under a parent scaled by 2.
  EXPECT_EQ(follower.width(), 160);
}

TEST(WidgetAnchor, ADestroyedTargetLeavesTheWidgetWhereItWas) {
  testing_support::TestEngine t;
  auto& root = SceneObject::Create("Root");
  Widget& target = Make("Target", &root, 100, 100);
  Widget& follower = Make("Follower", &root, 10, 10);
  follower.SetAnchor(target.object(), 0, 0, 0, 0);
  // Needed before the target goes: this frame gives the follower the target's size of 100, which
  // it must then keep instead of returning to 10.
  t.RunFrames(1);
  platform::Destroy(&target.object());
  t.RunFrames(2);
  EXPECT_FALSE(follower.isAnchored());
  ExpectRect(follower.worldRect(), {-50, -50, 50, 50});
}

TEST(WidgetAnchor, ExplicitSizesAreMarkedAndAnchorSizesAreNot) {
  testing_support::TestEngine t;
  auto& root = SceneObject::Create("Root");
  Widget& target = Make("Target", &root, 100, 100);
  auto& o = SceneObject::Create("Plain", &root);
  // Added directly, because Make would call SetDimensions and so give the widget a size of its
  // own.
  Widget& plain = o.AddComponent<Widget>();
  EXPECT_FALSE(plain.hasExplicitSize());
  plain.SetAnchor(target.object(), 0, 0, 0, 0);
  // No frame has run: setting the anchors already updates the width.
  EXPECT_EQ(plain.width(), 100);
  EXPECT_FALSE(plain.hasExplicitSize());
  // A negative width becomes 0 but still counts as an explicit size.
  plain.SetWidth(-5);
  EXPECT_TRUE(plain.hasExplicitSize());
  EXPECT_EQ(plain.width(), 0);
}

// A screen in pixels, the sides that are fitted, and the scale and virtual size to expect. The
// virtual size is the pixel size divided by the scale.
struct ScaleCase {
  int width, height;
  bool fitWidth, fitHeight;
  float scale;
  float virtualWidth, virtualHeight;
};

TEST(WidgetAnchor, UIRootScalesTheVirtualScreenToTheRealOne) {
  // Fitting the height alone gives height / 1080, and the width alone width / 1920. With both, the
  // smaller ratio wins so that the whole virtual screen fits: 1440 x 1080 gives 0.75 against 1,
  // hence 1920 x 1440 units. With neither, one unit is one pixel.
  const std::vector<ScaleCase> cases = {
      {1920, 1080, false, true, 1, 1920, 1080},    {1280, 720, false, true, 720.0f / 1080, 1920, 1080},
      {2400, 1080, false, true, 1, 2400, 1080},    {1440, 1080, false, true, 1, 1440, 1080},
      {1440, 1080, true, true, 0.75f, 1920, 1440}, {3840, 2160, true, false, 2, 1920, 1080},
      {1000, 500, false, false, 1, 1000, 500},
  };
  for (const ScaleCase& c : cases) {
    SCOPED_TRACE(std::to_string(c.width) + " x " + std::to_string(c.height));
    testing_support::TestEngine t;
    Screen::SetSize(c.width, c.height);
    auto& o = SceneObject::Create("UI");
    auto& root = o.AddComponent<UIRoot>();
    root.fitWidth = c.fitWidth;
    root.fitHeight = c.fitHeight;
    t.RunFrames(1);
    EXPECT_FLOAT_EQ(o.transform().localScale().x, c.scale);
    // The inverse of the scale, in units per pixel: a scale of 2 gives 0.5.
    EXPECT_FLOAT_EQ(root.pixelSizeAdjustment(), 1 / c.scale);
    EXPECT_NEAR(root.virtualSize().x, c.virtualWidth, 0.01);
    EXPECT_NEAR(root.virtualSize().y, c.virtualHeight, 0.01);
    auto& child = SceneObject::Create("Child", &o);
    // A child without a root of its own gets the value of the root above it.
    EXPECT_FLOAT_EQ(UIRoot::GetPixelSizeAdjustment(child), 1 / c.scale);
  }
}

TEST(WidgetAnchor, BadScreenAndVirtualSizesAreRefused) {
  testing_support::TestEngine t;
  platform::ConsoleCapture console;
  // One bad side refuses the whole size, so the width keeps its earlier value.
  Screen::SetSize(0, 700);
  EXPECT_EQ(Screen::width(), 1920);
  EXPECT_TRUE(console.Contains(platform::LogLevel::Error, "screen size 0 x 700 refused"));
  auto& o = SceneObject::Create("UI");
  auto& root = o.AddComponent<UIRoot>();
  // A virtual height of 0 cannot be divided by, so the root reports an error, keeps scale 1 and
  // gives the real screen height as its active height.
  root.manualHeight = 0;
  t.RunFrames(1);
  EXPECT_TRUE(console.Contains(platform::LogLevel::Error, "the virtual screen needs a positive size"));
  EXPECT_FLOAT_EQ(root.scale(), 1);
  EXPECT_EQ(root.activeHeight(), 1080);
}

TEST(WidgetAnchor, FinalAlphaMultipliesWidgetsAndPanelsAbove) {
  testing_support::TestEngine t;
  auto& root = SceneObject::Create("Root");
  auto& panel = root.AddComponent<platform::Panel>();
  panel.SetAlpha(0.8f);
  Widget& parent = Make("Parent", &root, 10, 10);
  parent.SetAlpha(0.5f);
  auto& middle = SceneObject::Create("Middle", &parent.object());  // no widget: no effect
  Widget& leaf = Make("Leaf", &middle, 10, 10);
  leaf.SetAlpha(0.5f);
  // 0.8 * 0.5 * 0.5 = 0.2; the plain object in between adds no factor.
  EXPECT_FLOAT_EQ(leaf.finalAlpha(), 0.2f);
  EXPECT_TRUE(leaf.isVisible());
  // One zero above makes the product 0, so the leaf is hidden though its own alpha is still 0.5.
  panel.SetAlpha(0);
  EXPECT_FALSE(leaf.isVisible());
}

TEST(WidgetAnchor, LayoutsSetSizesPivotsAndAnchors) {
  testing_support::TestEngine t;
  auto* ui = platform::Resources::Instantiate("Widgets/AnchoredScreen");
  ASSERT_NE(ui, nullptr);
  t.RunFrames(1);
  auto* header = ui->Find("Header")->GetComponent<Widget>();
  ASSERT_NE(header, nullptr);
  EXPECT_EQ(header->pivot(), Pivot::TopLeft);
  EXPECT_EQ(header->depth(), 3);
  ExpectRect(header->worldRect(), {-950, 440, 950, 530});
  auto* badge = ui->Find("Badge")->GetComponent<Widget>();
  // The badge is 40 by 40 and shares the header's bottom-right corner at (950, 440).
  ExpectRect(badge->worldRect(), {950 - 40, 440, 950, 480});
  EXPECT_FLOAT_EQ(badge->alpha(), 0.5f);
}

TEST(WidgetAnchor, ABadLayoutValueIsAClearLineAndBuildsNothing) {
  testing_support::TestEngine t;
  platform::ConsoleCapture console;
  EXPECT_EQ(platform::Resources::Instantiate("Widgets/BadPivot"), nullptr);
  EXPECT_TRUE(console.Contains(platform::LogLevel::Error, "\"Middle\" is none of TopLeft"));
  EXPECT_EQ(platform::Resources::Instantiate("Widgets/AnchorWithoutTarget"), nullptr);
  EXPECT_TRUE(console.Contains(platform::LogLevel::Error, "an anchor needs a \"target\""));
  // A refused layout must not leave a half-built tree behind in the scene.
  EXPECT_EQ(platform::Scene::Find("Broken"), nullptr);
}

}  // namespace

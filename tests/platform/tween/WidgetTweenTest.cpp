// Tweens of widget and panel looks: the components of a layout and the library calls.
#include <gtest/gtest.h>

#include "platform/engine/Console.h"
#include "platform/engine/Resources.h"
#include "platform/engine/Scene.h"
#include "platform/engine/SceneObject.h"
#include "platform/widgets/Panel.h"
#include "platform/widgets/Widget.h"
#include "platform/widgets/tween/Tween.h"
#include "platform/widgets/tween/TweenComponents.h"
#include "tests/support/TestEngine.h"

namespace {

using platform::Color;
using platform::ConsoleCapture;
using platform::LogLevel;
using platform::Panel;
using platform::SceneObject;
using platform::Tweens;
using platform::Vector2;
using platform::Widget;
using testing_support::TestEngine;

TEST(WidgetTweens, LayoutTweensFadeAndTintTheirWidgetOrPanel) {
  TestEngine engine;
  ConsoleCapture console;
  // The layout brings its own tween components, which start without a call from the test.
  SceneObject* popup = platform::Resources::Instantiate("Tweens/Fader");
  ASSERT_NE(popup, nullptr);
  auto* panel = popup->GetComponent<Panel>();
  auto* title = popup->Find("Title")->GetComponent<Widget>();
  auto* glow = popup->Find("Glow")->GetComponent<Widget>();
  ASSERT_TRUE(panel && title && glow);
  // The tint's target is read from the layout's component, so the colour can be changed there
  // without touching this test. Taken before any frame runs.
  const Color red = popup->Find("Title")->GetComponent<platform::TweenColor>()->to;

  // About half of the 15 frames: the panel must be on its way, neither hidden nor fully shown. By
  // frame 15 all three looks must be at their ends.
  engine.RunFrames(7);
  EXPECT_GT(panel->alpha(), 0);
  EXPECT_LT(panel->alpha(), 1);
  engine.RunFrames(8);
  EXPECT_EQ(panel->alpha(), 1.0f);
  EXPECT_EQ(title->color(), red);
  EXPECT_EQ(glow->alpha(), 0.25f);
  // A fade on an object without a widget is reported by name, once and not on each of the 15
  // frames, and does not stop the others.
  EXPECT_EQ(console.Count("Bare: TweenAlpha has no widget"), 1);
}

TEST(WidgetTweens, FadeTintAndClipOffsetReachTheirEnds) {
  TestEngine engine;
  auto& badge = SceneObject::Create("Badge");
  auto& widget = badge.AddComponent<Widget>();
  auto& list = SceneObject::Create("List");
  auto& panel = list.AddComponent<Panel>();
  const Color gold{1, 0.8f, 0.2f, 1};

  // Fade takes a widget or a panel. All three tweens run side by side, two of them on one panel,
  // where the fade and the clip offset must not disturb each other.
  Tweens::Fade(widget, 0.0f, 0.5);
  Tweens::Fade(panel, 0.5f, 0.5);
  Tweens::ClipOffset(panel, {0, -240}, 0.5);
  engine.RunFrames(15);
  EXPECT_EQ(widget.alpha(), 0.0f);
  EXPECT_EQ(panel.alpha(), 0.5f);
  EXPECT_EQ(panel.clipOffset(), Vector2(0, -240));

  // Begins when the fade has ended, so no other tween writes to the widget while the tint runs.
  Tweens::Tint(widget, gold, 0.5);
  engine.RunFrames(15);
  EXPECT_EQ(widget.color(), gold);
}

TEST(WidgetTweens, KillingOrDestroyingAWidgetEndsOnlyItsTweens) {
  TestEngine engine;
  auto& badge = SceneObject::Create("Badge");
  auto& widget = badge.AddComponent<Widget>();
  // The reference is to the component, so the Destroy below removes the widget and not the object
  // it sits on.
  auto& other = SceneObject::Create("Other").AddComponent<Widget>();
  int completions = 0;
  // This tween's target is the widget, that of the next is the badge's transform. Both are on one
  // object, but they are ended separately.
  Tweens::Fade(widget, 0.0f, 1.0).OnComplete([&] { ++completions; });
  Tweens::LocalMove(badge.transform(), {10, 0, 0}, 1.0).OnComplete([&] { ++completions; });
  Tweens::Fade(other, 0.0f, 1.0).OnComplete([&] { ++completions; });
  engine.RunFrames(10);

  // Counts 1: the fade alone. Killing by component does not reach the object's move, which the
  // next check finds still running.
  EXPECT_EQ(Tweens::Kill(widget), 1);
  EXPECT_TRUE(Tweens::IsTweening(badge));
  platform::Scene::Destroy(&other);
  // Frame 40, past the end of all three. Only the move completes; the killed fade and the one
  // whose widget was destroyed add nothing.
  engine.RunFrames(30);
  EXPECT_EQ(completions, 1);
  EXPECT_EQ(badge.transform().localPosition().x, 10.0f);
  EXPECT_EQ(Tweens::ActiveCount(), 0);
}

}  // namespace

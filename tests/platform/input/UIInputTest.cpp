// The UI event system: which widget a touch reaches and what it is told.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/engine/Input.h"
#include "platform/engine/Layers.h"
#include "platform/engine/Scene.h"
#include "platform/widgets/Button.h"
#include "platform/widgets/Camera.h"
#include "platform/widgets/Collider.h"
#include "platform/widgets/Panel.h"
#include "platform/widgets/PointerEvents.h"
#include "platform/widgets/UIInput.h"
#include "platform/widgets/Widget.h"
#include "tests/support/TestEngine.h"

namespace {

using platform::Input;
using platform::SceneObject;
using platform::UIInput;
using platform::Vector2;

// Sends touches through the input queue and checks which scene object the UI event system picks
// and which calls it receives. A probe component on a widget records its calls as text, so a test
// can compare the whole sequence and not just the last event. Touches take effect when a frame
// runs, so a press and its release are fed in separate frames. Later tests put a real button in
// place of the probe and count its clicks.
std::string Text(Vector2 v) {
  return std::to_string(static_cast<int>(v.x)) + "," + std::to_string(static_cast<int>(v.y));
}

// A component that is also a pointer handler, so it is found on its object like any other handler.
// The calls are kept in order and pile up over several gestures until a test clears them.
struct PointerProbe : platform::Component, platform::PointerHandler {
  std::vector<std::string> calls;
  void OnPointerPress(bool pressed) override { calls.push_back(pressed ? "press" : "release"); }
  void OnPointerClick() override { calls.push_back("click"); }
  void OnPointerDrag(Vector2 delta) override { calls.push_back("drag " + Text(delta)); }
  void OnPointerDragEnd() override { calls.push_back("drag-end"); }
  void OnPointerHover(bool over) override { calls.push_back(over ? "hover" : "unhover"); }
  void OnPointerSelect(bool selected) override { calls.push_back(selected ? "select" : "deselect"); }
  // Looks through the whole record, because a click is followed by other calls such as "unhover".
  bool Clicked() const {
    for (const auto& c : calls)
      if (c == "click") return true;
    return false;
  }
};

// The screen point over UI-space point (x, y) with the default 1920 x 1080 screen.
Vector2 Screen(float x, float y) {
  // UI space starts at the screen centre and the screen at its bottom-left corner, so half the
  // size is added: (-500, 400) becomes (460, 940).
  return {x + 960, y + 540};
}

class UIEvents : public ::testing::Test {
 protected:
  // A 200 x 100 widget with a collider that fits it, at (x, y) in UI space.
  SceneObject& Box(const char* name, float x = 0, float y = 0, SceneObject* parent = nullptr) {
    SceneObject& o = SceneObject::Create(name, parent);
    o.SetLayer(platform::Layers::UI);
    o.transform().SetLocalPosition({x, y, 0});
    o.AddComponent<platform::Widget>().SetDimensions(200, 100);
    o.AddComponent<platform::BoxCollider2D>();
    return o;
  }
  PointerProbe& Probe(SceneObject& o) { return o.AddComponent<PointerProbe>(); }

  // Runs one frame for the press and one for the release, both at the same place, so no drag can
  // start in between.
  void Tap(Vector2 at) {
    Input::TouchDown(0, at);
    engine.RunFrames(1);
    Input::TouchUp(0, at);
    engine.RunFrames(1);
  }

  testing_support::TestEngine engine;
};

TEST_F(UIEvents, TapPressesAndClicksTheWidgetUnderIt) {
  auto& probe = Probe(Box("Ok", 300, -200));
  // The box covers x 200 to 400 and y -250 to -150, so this point is inside but away from its
  // centre.
  Input::TouchDown(0, Screen(350, -180));
  engine.RunFrames(1);
  EXPECT_EQ(probe.calls, (std::vector<std::string>{"select", "hover", "press"}));
  EXPECT_EQ(UIInput::pressed(), &probe.object());
  Input::TouchUp(0);
  engine.RunFrames(1);
  // Release comes before click. The hover ends too, because a lifted finger is no longer over
  // anything.
  EXPECT_EQ(probe.calls,
            (std::vector<std::string>{"select", "hover", "press", "release", "click", "unhover"}));
  EXPECT_EQ(UIInput::pressed(), nullptr);
  EXPECT_EQ(UIInput::selected(), &probe.object()) << "the selection stays until something else is pressed";

  probe.calls.clear();
  // Nothing lies under this point. The earlier selection is dropped, and no press or hover reaches
  // the probe.
  Tap(Screen(-500, 400));
  EXPECT_EQ(probe.calls, (std::vector<std::string>{"deselect"}))
      << "a tap beside it only moves the selection";
}

TEST_F(UIEvents, TheTopmostCollidableWidgetTakesTheTouch) {
  struct Case {
    const char* name;
    // Changes the two equal, overlapping boxes before the tap. Without a change the front one wins
    // because it was created later.
    void (*arrange)(SceneObject& back, SceneObject& front);
    const char* expected;  // which probe is clicked: "back", "front" or "none"
  } cases[] = {
      {"later created on top", [](SceneObject&, SceneObject&) {}, "front"},
      {"higher widget depth",
       [](SceneObject& back, SceneObject&) { back.GetComponent<platform::Widget>()->SetDepth(3); }, "back"},
      {"front collider disabled",
       [](SceneObject&, SceneObject& front) {
         front.GetComponent<platform::BoxCollider2D>()->SetEnabled(false);
       },
       "back"},
      {"front inactive", [](SceneObject&, SceneObject& front) { front.SetActive(false); }, "back"},
      {"front handler disabled but its collider covers",
       [](SceneObject&, SceneObject& front) { front.GetComponent<PointerProbe>()->SetEnabled(false); },
       "none"},
      {"panel depth beats widget depth",
       [](SceneObject& back, SceneObject& front) {
         auto& low = SceneObject::Create("LowPanel").AddComponent<platform::Panel>();
         auto& high = SceneObject::Create("HighPanel").AddComponent<platform::Panel>();
         // Panels are compared before widgets: the back box wins through its panel's depth of 2,
         // although the front widget has the far higher depth of 50.
         high.SetDepth(2);
         back.SetParent(&high.object());
         front.SetParent(&low.object());
         front.GetComponent<platform::Widget>()->SetDepth(50);
       },
       "back"},
      {"front clipped away by its panel",
       [](SceneObject&, SceneObject& front) {
         auto& panel = SceneObject::Create("Clip").AddComponent<platform::Panel>();
         panel.clipping = platform::Clipping::Clip;
         // The clip region lies around y = 300 or above, while the front box covers y from -50 to
         // 50. None of it is visible, so the touch passes through to the back.
         panel.SetClipRegion({0, 300, 100, 100});
         front.SetParent(&panel.object());
       },
       "back"},
  };
  for (const auto& c : cases) {
    SceneObject& back = Box("Back");
    SceneObject& front = Box("Front");
    auto& backProbe = Probe(back);
    auto& frontProbe = Probe(front);
    c.arrange(back, front);
    Tap(Screen(0, 0));
    // "none" means that neither probe was clicked. It is a valid result: a collider whose handler
    // is disabled still covers what lies behind it.
    std::string clicked = backProbe.Clicked() ? "back" : frontProbe.Clicked() ? "front" : "none";
    EXPECT_EQ(clicked, c.expected) << c.name;
    // Some cases add panels and put the boxes under them, so the cleanup starts from the roots.
    // The frame that follows lets the next case begin with an empty scene.
    for (SceneObject* o : platform::Scene::Roots()) platform::Scene::Destroy(o);
    engine.RunFrames(1);
  }
}

TEST_F(UIEvents, MovingPastTheThresholdDragsInsteadOfClicking) {
  auto& probe = Probe(Box("Slider"));
  Input::TouchDown(0, Screen(0, 0));
  engine.RunFrames(1);
  // This is 5 units from the press, which stays below the threshold, so nothing is reported for
  // it.
  Input::TouchMove(0, Screen(4, 3));
  engine.RunFrames(1);
  Input::TouchMove(0, Screen(30, 0));
  engine.RunFrames(1);
  Input::TouchMove(0, Screen(40, -10));
  engine.RunFrames(1);
  Input::TouchUp(0);
  engine.RunFrames(1);
  // The first drag covers the whole way from the press, 30,0, and not just the step from 4,3. The
  // next one is the change since then: 40 - 30 = 10 and -10 - 0 = -10. Once dragged, the release
  // gives no click.
  EXPECT_EQ(probe.calls, (std::vector<std::string>{"select", "hover", "press", "drag 30,0", "drag 10,-10",
                                                   "release", "drag-end", "unhover"}));
}

TEST_F(UIEvents, NoClickWhenReleasedElsewhereOrCancelled) {
  auto& probe = Probe(Box("Ok"));
  // Raised well above the 400 units moved below. Otherwise the move would count as a drag, and the
  // missing click would prove nothing about where the finger was released.
  UIInput::SetDragThreshold(1000);
  Input::TouchDown(0, Screen(0, 0));
  engine.RunFrames(1);
  // The box reaches 100 units to each side of its centre, so x = 400 is outside it.
  Input::TouchUp(0, Screen(400, 0));
  engine.RunFrames(1);
  EXPECT_FALSE(probe.Clicked()) << "released beside it";

  Input::TouchDown(0, Screen(0, 0));
  engine.RunFrames(1);
  Input::TouchCancel(0);
  engine.RunFrames(1);
  // The record was not cleared, so this covers both gestures.
  EXPECT_FALSE(probe.Clicked()) << "cancelled";
  EXPECT_EQ(probe.calls.back(), "unhover");
}

TEST_F(UIEvents, ATouchOnAChildGoesToTheNearestAncestorWithHandlers) {
  SceneObject& row = SceneObject::Create("Row");
  auto& probe = Probe(row);
  // The icon has the collider but no handler, and its parent has neither. The search therefore has
  // to climb two levels to reach the row, which has a handler but no collider of its own.
  SceneObject& icon = Box("Icon", 0, 0, &SceneObject::Create("Holder", &row));
  Tap(Screen(0, 0));
  EXPECT_TRUE(probe.Clicked());
  EXPECT_EQ(UIInput::HandlerObject(icon), &row);
}

TEST_F(UIEvents, CamerasDecideWhatCanBeTouched) {
  auto& probe = Probe(Box("Ok", 100, 0));
  auto& cam = SceneObject::Create("UICamera").AddComponent<platform::Camera>();
  cam.uiSpace = true;
  // The box is on the UI layer, which this mask leaves out. Once a camera exists, its mask decides
  // whether the box can be touched.
  cam.cullingMask = platform::Layers::Mask(platform::Layers::Default);
  Tap(Screen(100, 0));
  EXPECT_FALSE(probe.Clicked()) << "no camera sees the UI layer";

  cam.cullingMask = platform::Layers::Mask(platform::Layers::UI);
  // With the camera moved to x = 100 the box appears at the screen centre, so the second tap goes
  // there and not to the earlier point.
  cam.transform().SetPosition({100, 0, 0});
  EXPECT_EQ(UIInput::ScreenPointOf(probe.object()), Screen(0, 0)) << "the camera looks at the widget";
  Tap(Screen(0, 0));
  EXPECT_TRUE(probe.Clicked());
}

// Adds a button at the UI origin to the fixture and counts its clicks. The widget, collider and
// tap helper come from the base class.
class ButtonTaps : public UIEvents {
 protected:
  void SetUp() override {
    SceneObject& o = Box("Play");
    button = &o.AddComponent<platform::Button>();
    // The callback captures the fixture, so the count goes straight into its field and each test
    // starts from zero.
    button->onClick.Add([this] { ++clicks; });
  }
  // Points to a component that belongs to its scene object; the fixture does not free it.
  platform::Button* button = nullptr;
  int clicks = 0;
};

TEST_F(ButtonTaps, ATapClicksAnEnabledButtonOnly) {
  Tap(Screen(0, 0));
  EXPECT_EQ(clicks, 1);
  button->SetIsEnabled(false);
  Tap(Screen(0, 0));
  EXPECT_EQ(clicks, 1) << "disabled button";
  button->SetIsEnabled(true);
  // The button is enabled again first, so the collider alone is the reason the last tap has no
  // effect.
  button->GetComponent<platform::BoxCollider2D>()->SetEnabled(false);
  Tap(Screen(0, 0));
  EXPECT_EQ(clicks, 1) << "collider off";
}

TEST_F(ButtonTaps, ACoveredButtonIgnoresATap) {
  // The dialog has the same size and place as the button, and its greater depth puts it on top. It
  // has no handler, yet it still takes the touch and keeps it from the button.
  Box("Dialog").GetComponent<platform::Widget>()->SetDepth(10);
  Tap(Screen(0, 0));
  EXPECT_EQ(clicks, 0);
  EXPECT_EQ(UIInput::HitTest(Screen(0, 0))->name(), "Dialog");
}

}  // namespace

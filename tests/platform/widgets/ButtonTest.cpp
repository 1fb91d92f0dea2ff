// Buttons: the click list, when a click is refused, and the looks of each state.
#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/engine/Console.h"
#include "platform/engine/Input.h"
#include "platform/engine/Resources.h"
#include "platform/engine/Scene.h"
#include "platform/widgets/Button.h"
#include "platform/widgets/Collider.h"
#include "platform/widgets/Sprite.h"
#include "tests/support/TestEngine.h"

namespace {

using platform::Button;
using platform::ButtonState;
using platform::Color;
using platform::SceneObject;
using Strings = std::vector<std::string>;

// The buttons' own colour in these tests, which shows whether a look was undone or merely replaced
// by another colour.
constexpr Color kTint{0.2f, 0.4f, 0.6f, 1};

// Fixture whose engine is built before each test body and torn down after it, so no button
// outlives its test.
class ButtonTest : public testing::Test {
 protected:
  // A 200 x 100 sprite with a collider and a button, at the UI-space origin.
  Button& MakeButton(const char* name = "Ok") {
    SceneObject& o = SceneObject::Create(name);
    auto& sprite = o.AddComponent<platform::Sprite>();
    sprite.SetDimensions(200, 100);
    // The tint is set before the button is added, so the button finds this colour as the one to go
    // back to in its normal state.
    sprite.SetColor(kTint);
    o.AddComponent<platform::BoxCollider2D>();
    return o.AddComponent<Button>();
  }

  testing_support::TestEngine engine;
};

// One way to make a button unpressable: the function does it, and the text names the case in a
// failure message.
struct RefusedCase {
  const char* how;
  std::function<void(Button&)> disable;
};

class ButtonRefusesClicks : public ButtonTest, public testing::WithParamInterface<RefusedCase> {};

TEST_P(ButtonRefusesClicks, WhenItCannotBePressed) {
  Button& button = MakeButton();
  int clicks = 0;
  button.onClick.Add([&] { ++clicks; });
  // The click has to work first; otherwise the refusal below could come from a faulty setup and
  // not from the case under test.
  ASSERT_TRUE(button.Click());
  GetParam().disable(button);
  EXPECT_FALSE(button.Click()) << GetParam().how;
  // The count stays at 1, so a refused click must return false and also leave the handlers alone.
  EXPECT_EQ(clicks, 1) << GetParam().how;
}

// The cases switch off different things: the button, its collider, the colliders of its tree, its
// object, a parent, the component. In the last one no frame runs after Destroy, and the button is
// still used, so a destroyed object has to stay readable for the rest of the test while refusing
// clicks.
INSTANTIATE_TEST_SUITE_P(
    Cases, ButtonRefusesClicks,
    testing::Values(RefusedCase{"disabled", [](Button& b) { b.SetIsEnabled(false); }},
                    RefusedCase{"collider off",
                                [](Button& b) { b.GetComponent<platform::Collider>()->SetEnabled(false); }},
                    RefusedCase{"colliders of the tree off",
                                [](Button& b) { platform::Collider::EnableColliders(b.object(), false); }},
                    RefusedCase{"object inactive", [](Button& b) { b.object().SetActive(false); }},
                    RefusedCase{"parent inactive",
                                [](Button& b) {
                                  // The button's own object stays active here; the inactive parent
                                  // alone must be enough to refuse the click.
                                  auto& parent = SceneObject::Create("Parent");
                                  b.object().SetParent(&parent);
                                  parent.SetActive(false);
                                }},
                    RefusedCase{"component off", [](Button& b) { b.SetEnabled(false); }},
                    RefusedCase{"being destroyed", [](Button& b) { platform::Destroy(&b.object()); }}));

TEST_F(ButtonTest, AddOnceFiresOnTheNextClickOnly) {
  Button& button = MakeButton();
  Strings calls;
  button.onClick.Add([&] { calls.push_back("always"); });
  // The one-time handler has to leave the list before it is called, or the click it raises would
  // call it again without end. The first click logs "always" and "once", the nested click adds
  // "always", and the second click adds the last "always".
  button.onClick.AddOnce([&] {
    calls.push_back("once");
    button.Click();  // a click raised inside a handler must not call it again
  });
  button.Click();
  button.Click();
  EXPECT_EQ(calls, (Strings{"always", "once", "always", "always"}));
  // The permanent handler is what remains; the one-time entry is gone after its single call.
  EXPECT_EQ(button.onClick.SubscriberCount(), 1u);
}

TEST_F(ButtonTest, ReplaceAllLeavesOnlyTheNewHandler) {
  Button& button = MakeButton();
  Strings calls;
  auto first = button.onClick.Add([&] { calls.push_back("a"); });
  button.onClick.AddOnce([&] { calls.push_back("b"); });
  // Both the permanent and the one-time handler are dropped, and the returned handle belongs to
  // the new one.
  auto kept = button.onClick.ReplaceAll([&] { calls.push_back("c"); });
  // A handle from before the replacement is stale: Remove reports false and must not take out the
  // new handler in its place.
  EXPECT_FALSE(button.onClick.Remove(first));
  button.Click();
  EXPECT_EQ(calls, Strings{"c"});
  EXPECT_TRUE(button.onClick.Remove(kept));
  EXPECT_FALSE(button.onClick.HasSubscribers());
}

TEST_F(ButtonTest, AThrowingHandlerIsLoggedAndTheOthersStillRun) {
  platform::ConsoleCapture console;
  Button& button = MakeButton();
  int after = 0;
  // The throwing handler is added first, so the second one runs only if the exception is caught
  // around the single call and not around the whole list.
  button.onClick.Add([] { throw std::runtime_error("no coins"); });
  button.onClick.Add([&] { ++after; });
  // The click still counts as made, although one of its handlers failed.
  EXPECT_TRUE(button.Click());
  EXPECT_EQ(after, 1);
  EXPECT_TRUE(console.Contains(platform::LogLevel::Error, "no coins"));
}

TEST_F(ButtonTest, TouchesShowThePressedLookAndReleaseClicks) {
  Button& button = MakeButton();
  auto* sprite = button.GetComponent<platform::Sprite>();
  int clicks = 0;
  button.onClick.Add([&] { ++clicks; });
  // The button sits at the UI origin, which is (960, 540) in screen coordinates.
  const platform::Vector2 centre{960, 540};

  platform::Input::TouchDown(0, centre);
  // Touches are handled as frames run, so the press needs a frame before its effect can be
  // checked.
  engine.RunFrames(1);
  EXPECT_EQ(button.state(), ButtonState::Pressed);
  EXPECT_EQ(sprite->color(), button.pressed);
  // Pressing changes the look but must not fire the handlers; that waits for the release.
  EXPECT_EQ(clicks, 0);

  platform::Input::TouchUp(0, centre);
  engine.RunFrames(1);
  EXPECT_EQ(clicks, 1);
  EXPECT_EQ(button.state(), ButtonState::Normal);
  EXPECT_EQ(sprite->color(), kTint) << "back to the widget's own colour";
}

TEST_F(ButtonTest, DisablingShowsTheDisabledLookAndLetsTouchesThrough) {
  Button& button = MakeButton();
  auto* sprite = button.GetComponent<platform::Sprite>();
  button.SetIsEnabled(false);
  EXPECT_EQ(button.state(), ButtonState::Disabled);
  EXPECT_EQ(sprite->color(), button.disabledColor);
  // Touches pass through because the collider is switched off together with the button.
  EXPECT_FALSE(button.GetComponent<platform::Collider>()->enabled());
  // A press that reaches a disabled button directly must not move it to the pressed state.
  button.OnPointerPress(true);
  EXPECT_EQ(button.state(), ButtonState::Disabled);

  // Enabling has to undo all three effects: the state, the colour and the collider.
  button.SetIsEnabled(true);
  EXPECT_EQ(button.state(), ButtonState::Normal);
  EXPECT_EQ(sprite->color(), kTint);
  EXPECT_TRUE(button.GetComponent<platform::Collider>()->enabled());
}

TEST_F(ButtonTest, SpriteLooksSwapTheSpriteName) {
  platform::ConsoleCapture console;
  Button& button = MakeButton();
  auto* sprite = button.GetComponent<platform::Sprite>();
  sprite->SetAtlas("Widgets");
  // The name is given after the button was created, so the button cannot rely on a name stored at
  // creation; it must note "Frame" before the hover look replaces it.
  sprite->SetSpriteName("Frame");
  button.hoverSprite = "Dot";
  button.disabledSprite = "Bar";
  button.OnPointerHover(true);
  EXPECT_EQ(sprite->spriteName(), "Dot");
  // The hover colour applies together with the swapped sprite, not instead of it.
  EXPECT_EQ(sprite->color(), button.hover);
  button.OnPointerHover(false);
  EXPECT_EQ(sprite->spriteName(), "Frame") << "the normal sprite is the one it had";
  button.SetIsEnabled(false);
  EXPECT_EQ(sprite->spriteName(), "Bar");
  // Any line captured since the start of the test is a failure, and its text is shown as the
  // reason.
  for (const auto& line : console.Lines()) ADD_FAILURE() << line.text;
}

TEST_F(ButtonTest, ALayoutMayDisableTheButtonBeforeItsColliderExists) {
  SceneObject* o = platform::Resources::Instantiate("Controls/DisabledButton");
  ASSERT_NE(o, nullptr);
  auto* button = o->GetComponent<Button>();
  ASSERT_NE(button, nullptr);
  // No frame has run since Instantiate, so the disabled state must already be complete when the
  // layout has been built.
  EXPECT_FALSE(button->isEnabled());
  EXPECT_FALSE(button->Click());
  EXPECT_FALSE(o->GetComponent<platform::Collider>()->enabled());
  EXPECT_EQ(button->state(), ButtonState::Disabled);
  EXPECT_EQ(o->GetComponent<platform::Sprite>()->color(), (Color{1, 0, 0, 1}));
  // The disabled colour on the sprite must not be taken for its normal one, or enabling the button
  // later would leave it red.
  EXPECT_EQ(button->defaultColor(), (Color{0, 0, 1, 1})) << "the sprite's own colour from the layout";
}

}  // namespace

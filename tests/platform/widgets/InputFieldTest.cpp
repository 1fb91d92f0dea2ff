// Input fields: validation, the character limit, focus and the change, submit and end-edit events.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/engine/Console.h"
#include "platform/engine/Input.h"
#include "platform/engine/SceneObject.h"
#include "platform/widgets/Collider.h"
#include "platform/widgets/InputField.h"
#include "platform/widgets/Label.h"
#include "platform/widgets/UIInput.h"
#include "platform/widgets/Widget.h"
#include "tests/support/TestEngine.h"

namespace {

using platform::InputField;
using platform::SceneObject;
using platform::Validation;
using Strings = std::vector<std::string>;

// Fixture that builds fields and writes their events, with the field's name, into one shared list,
// so a test can check the order across several fields.
class InputFieldTest : public testing::Test {
 protected:
  // A 300 x 60 field at UI-space (x, 0) with a collider and a label.
  InputField& Make(const std::string& name, float x = 0) {
    SceneObject& o = SceneObject::Create(name);
    o.transform().SetLocalPosition({x, 0, 0});
    o.AddComponent<platform::Widget>().SetDimensions(300, 60);
    o.AddComponent<platform::BoxCollider2D>();
    auto& label = SceneObject::Create("Text", &o).AddComponent<platform::Label>();
    auto& field = o.AddComponent<InputField>();
    field.label = &label;
    // The name is captured by copy because the handlers live on after Make has returned and its
    // parameter is gone.
    field.onChange.Add([this, name](const std::string& v) { events.push_back(name + " change " + v); });
    field.onSubmit.Add([this, name](const std::string& v) { events.push_back(name + " submit " + v); });
    field.onEndEdit.Add([this, name](const std::string& v) { events.push_back(name + " end " + v); });
    return field;
  }
  // Taps a point given in UI coordinates, whose origin is (960, 540) on the screen: (10, 10)
  // becomes (970, 550). Press and release get a frame each, so both are handled in turn.
  void Tap(platform::Vector2 uiPoint) {
    platform::Vector2 screen{uiPoint.x + 960, uiPoint.y + 540};
    platform::Input::TouchDown(0, screen);
    engine.RunFrames(1);
    platform::Input::TouchUp(0, screen);
    engine.RunFrames(1);
  }

  // Declared before the engine and therefore destroyed after it, so an event raised while the
  // engine shuts down still has a list to go to.
  Strings events;
  testing_support::TestEngine engine;
};

// The text entered and what must be left of it once the validation has run.
struct ValidationCase {
  Validation validation;
  const char* typed;
  const char* value;
};

class InputValidation : public InputFieldTest, public testing::WithParamInterface<ValidationCase> {};

TEST_P(InputValidation, RefusedCharactersNeverEnter) {
  const ValidationCase& c = GetParam();
  InputField& field = Make("Field");
  field.validation = c.validation;
  field.Type(c.typed);
  EXPECT_EQ(field.value(), c.value) << "typed " << c.typed;
  InputField& set = Make("Set");
  set.validation = c.validation;
  // Text set by code has to pass the same filter as typed text, so it gets a second field and the
  // same expected value.
  set.SetValue(c.typed);
  EXPECT_EQ(set.value(), c.value) << "set by code: " << c.typed;
}

INSTANTIATE_TEST_SUITE_P(Cases, InputValidation,
                         testing::Values(ValidationCase{Validation::None, "any [text] 1!", "any [text] 1!"},
                                         ValidationCase{Validation::Integer, "12ab3", "123"},
                                         ValidationCase{Validation::Integer, "-1-2", "-12"},
                                         ValidationCase{Validation::Integer, "abc", ""},
                                         ValidationCase{Validation::Float, "-1.2.5x", "-1.25"},
                                         ValidationCase{Validation::Alphanumeric, "ab_c 1!\xd9\x85", "abc1"},
                                         ValidationCase{Validation::Username, "John_Doe 7!", "john_doe7"},
                                         ValidationCase{Validation::Name, "  john  o'neil's mcDONALD2",
                                                        "John O'neils Mcdonald"},
                                         ValidationCase{Validation::Name, "\xd8\xb3\xd8\xa7\xd9\x85\xd9\x8a",
                                                        "\xd8\xb3\xd8\xa7\xd9\x85\xd9\x8a"},
                                         ValidationCase{Validation::Email, ".a..b@@c.d e", "a.b@c.de"},
                                         ValidationCase{Validation::Email, "@x@.y", "x@y"}));

TEST_F(InputFieldTest, IntegerFieldRefusesLettersWithoutAChangeEvent) {
  InputField& bid = Make("Bid");
  bid.validation = Validation::Integer;
  // A refused character leaves the value as it was, so of the three calls just the "7" may raise a
  // change event.
  bid.Type("x");
  bid.Type("7");
  bid.Type("y");
  EXPECT_EQ(bid.value(), "7");
  EXPECT_EQ(events, Strings{"Bid change 7"});
}

TEST_F(InputFieldTest, TheCharacterLimitCountsCharactersNotBytes) {
  InputField& name = Make("Name");
  name.characterLimit = 5;
  name.Type("abcdefg");
  EXPECT_EQ(name.value(), "abcde");
  // Each letter takes two bytes, so the limit of 5 keeps 10 of the 14 bytes; a limit in bytes
  // would cut the third letter in half.
  name.SetValue("\xd9\x85\xd8\xb1\xd8\xad\xd8\xa8\xd8\xa7\xd8\xa7\xd8\xa7");  // seven Arabic letters
  EXPECT_EQ(name.value(), "\xd9\x85\xd8\xb1\xd8\xad\xd8\xa8\xd8\xa7");
  name.Type("\b");
  EXPECT_EQ(name.value(), "\xd9\x85\xd8\xb1\xd8\xad\xd8\xa8") << "backspace removes one whole character";
  // Four characters are left after the backspace, so "x" fills the fifth place and "y" is refused.
  name.Type("xy");
  EXPECT_EQ(name.value(), "\xd9\x85\xd8\xb1\xd8\xad\xd8\xa8x");
}

TEST_F(InputFieldTest, ReturnSubmitsThenEndsTheEdit) {
  InputField& chat = Make("Chat");
  // Change events come one per character, not one per call, and the newline acts as Return without
  // entering the value.
  chat.Type("hi\n");
  EXPECT_EQ(events, (Strings{"Chat change h", "Chat change hi", "Chat submit hi", "Chat end hi"}));
  EXPECT_FALSE(chat.isSelected());
  EXPECT_EQ(InputField::selected(), nullptr);

  events.clear();
  // Typing focuses the field again by itself and adds to the text that is already there.
  chat.Type("!");
  EXPECT_TRUE(chat.isSelected());
  // The key takes the other route, through Input, so it needs a frame, but must give the same
  // submit and end events.
  platform::Input::PressKey(platform::KeyCode::Return);
  engine.RunFrames(1);
  EXPECT_EQ(events, (Strings{"Chat change hi!", "Chat submit hi!", "Chat end hi!"}));
}

TEST_F(InputFieldTest, FocusMovesBetweenFieldsWithOneEndEdit) {
  InputField& user = Make("User");
  // At 400 the two 300 wide fields do not overlap.
  InputField& pass = Make("Pass", 400);
  user.Type("sami");
  EXPECT_EQ(InputField::selected(), &user);
  // Selecting one field must end the edit of the other, which is why no Deselect is called on the
  // first.
  pass.Select();
  EXPECT_EQ(InputField::selected(), &pass);
  EXPECT_FALSE(user.isSelected());
  pass.Deselect();
  // The second call finds the field already unfocused and must not raise another end event.
  pass.Deselect();
  EXPECT_EQ(events, (Strings{"User change s", "User change sa", "User change sam", "User change sami",
                             "User end sami", "Pass end "}));
}

TEST_F(InputFieldTest, TapsFocusTheFieldAndATapElsewhereEndsTheEdit) {
  InputField& user = Make("User");
  Tap({10, 10});
  EXPECT_TRUE(user.isSelected());
  EXPECT_EQ(platform::UIInput::selected(), &user.object());
  // This is (1660, 940) on the screen, well outside the field, so the tap takes the focus away.
  Tap({700, 400});
  EXPECT_FALSE(user.isSelected());
  EXPECT_EQ(events, Strings{"User end "});
}

TEST_F(InputFieldTest, TheLabelShowsDefaultTextValueOrStars) {
  InputField& pass = Make("Pass");
  auto* label = pass.label.get();
  pass.defaultText = "[aaaaaa]Password[-]";
  pass.SetValue("x");
  // Going from "x" back to nothing makes the label show the default text again, with its colour
  // codes applied and not displayed.
  pass.SetValue("");
  EXPECT_EQ(label->processedText(), "Password");
  pass.Type("[ab]");
  EXPECT_EQ(label->processedText(), "[ab]") << "typed brackets are text";
  pass.password = true;
  // The value is now "[ab]c", five characters, so five stars are shown.
  pass.Type("c");
  EXPECT_EQ(label->Text(), "*****");
}

TEST_F(InputFieldTest, TypingIntoAnInactiveFieldIsLoggedAndIgnored) {
  platform::ConsoleCapture console;
  InputField& field = Make("Hidden");
  // The field still exists but cannot take input; the log must name it, so that the ignored text
  // can be traced to its field.
  field.object().SetActive(false);
  field.Type("abc");
  EXPECT_EQ(field.value(), "");
  EXPECT_TRUE(events.empty());
  EXPECT_TRUE(console.Contains("Hidden"));
}

}  // namespace

// Toggles: flipping, radio groups and their value-changed events.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/engine/Resources.h"
#include "platform/engine/SceneObject.h"
#include "platform/widgets/Collider.h"
#include "platform/widgets/Toggle.h"
#include "platform/widgets/Widget.h"
#include "tests/support/TestEngine.h"

namespace {

using platform::SceneObject;
using platform::Toggle;
using Strings = std::vector<std::string>;

// Checks that toggles change value, keep their group consistent and report the changes in order.
// Make gives each toggle a listener that writes its name and new state into one shared list, so a
// test can compare the whole sequence of events across several toggles. Group 0 means ungrouped;
// toggles with the same other number switch each other off.
class ToggleTest : public testing::Test {
 protected:
  // The listener copies the name, so it stays valid after the caller's string is gone, but it
  // holds the fixture by pointer to reach the event list.
  Toggle& Make(const std::string& name, int group = 0) {
    auto& t = SceneObject::Create(name).AddComponent<Toggle>();
    t.group = group;
    t.onValueChanged.Add([this, name](bool on) { events.push_back(name + (on ? " on" : " off")); });
    return t;
  }

  // Declared before the engine and so destroyed after it: a listener that runs while the engine
  // shuts down still has a list to write to.
  Strings events;
  testing_support::TestEngine engine;
};

TEST_F(ToggleTest, AClickFlipsAnUngroupedToggleAndShowsItsMark) {
  Toggle& sound = Make("Sound");
  auto& mark = SceneObject::Create("Mark", &sound.object()).AddComponent<platform::Widget>();
  sound.activeWidget = &mark;
  sound.SetValue(true);
  EXPECT_FLOAT_EQ(mark.alpha(), 1);
  EXPECT_TRUE(sound.Click());
  EXPECT_FALSE(sound.value());
  EXPECT_FLOAT_EQ(mark.alpha(), 0);
  // The click has already turned it off, so this sets the value it has and must not add a third
  // event.
  sound.SetValue(false);
  EXPECT_EQ(events, (Strings{"Sound on", "Sound off"})) << "no event without a change";
}

TEST_F(ToggleTest, TurningOneOfAGroupOnTurnsTheOthersOff) {
  Toggle& a = Make("A", 1);
  Toggle& b = Make("B", 1);
  Toggle& c = Make("C", 1);
  Toggle& other = Make("Other", 2);
  other.SetValue(true);
  a.SetValue(true);
  b.Click();
  EXPECT_FALSE(a.value());
  EXPECT_TRUE(b.value());
  EXPECT_FALSE(c.value());
  EXPECT_TRUE(other.value()) << "another group is left alone";
  // Group 0 has no active toggle to report, even though groups 1 and 2 both have one.
  EXPECT_EQ(Toggle::GetActiveToggle(1), &b);
  EXPECT_EQ(Toggle::GetActiveToggle(2), &other);
  EXPECT_EQ(Toggle::GetActiveToggle(0), nullptr);
  // A reports off before B reports on, so a listener does not hear of two toggles on at once in
  // the group.
  EXPECT_EQ(events, (Strings{"Other on", "A on", "A off", "B on"}));
}

TEST_F(ToggleTest, TheActiveToggleOfAGroupStaysOnUnlessNoneIsAllowed) {
  Toggle& a = Make("A", 1);
  Make("B", 1);
  a.SetValue(true);
  // The click returns true although the value stays on: the result tells that the click was taken,
  // not that something changed. Setting the value to false directly is held back in the same way.
  EXPECT_TRUE(a.Click());
  EXPECT_TRUE(a.value());
  a.SetValue(false);
  EXPECT_TRUE(a.value());

  // With this set, the same click empties the group, and the lookup of its active toggle gives
  // null.
  a.optionCanBeNone = true;
  a.Click();
  EXPECT_FALSE(a.value());
  EXPECT_EQ(Toggle::GetActiveToggle(1), nullptr);
}

TEST_F(ToggleTest, ADisabledToggleIgnoresClicks) {
  Toggle& a = Make("A");
  a.object().AddComponent<platform::Widget>();
  auto& collider = a.object().AddComponent<platform::BoxCollider2D>();
  collider.SetEnabled(false);
  EXPECT_FALSE(a.Click());
  // Enabled again so that the next refusal comes from the inactive object alone.
  collider.SetEnabled(true);
  a.object().SetActive(false);
  EXPECT_FALSE(a.Click());
  EXPECT_FALSE(a.value());
  EXPECT_TRUE(events.empty());
}

TEST_F(ToggleTest, ALayoutBuildsAGroupWithItsMarks) {
  SceneObject* tabs = platform::Resources::Instantiate("Controls/Toggles");
  ASSERT_NE(tabs, nullptr);
  auto* coins = tabs->Find("Coins")->GetComponent<Toggle>();
  auto* gems = tabs->Find("Gems")->GetComponent<Toggle>();
  // No value is set here, so Coins starts on from the layout itself.
  EXPECT_TRUE(coins->value());
  EXPECT_FLOAT_EQ(tabs->Find("Coins/Mark")->GetComponent<platform::Widget>()->alpha(), 1);
  EXPECT_FLOAT_EQ(tabs->Find("Gems/Mark")->GetComponent<platform::Widget>()->alpha(), 0);
  // One click must change both toggles and both marks, which shows that the layout put them in the
  // same group.
  gems->Click();
  EXPECT_FALSE(coins->value());
  EXPECT_FLOAT_EQ(tabs->Find("Coins/Mark")->GetComponent<platform::Widget>()->alpha(), 0);
  EXPECT_FLOAT_EQ(tabs->Find("Gems/Mark")->GetComponent<platform::Widget>()->alpha(), 1);
}

}  // namespace

// The member profile panel built from its real layout under a "DialogueUI" root: the member it
// shows, its embedded avatar, its close button, and a refill with a newer record.
#include "social/UserProfileDialogue.h"

#include <gtest/gtest.h>

#include <string>

#include "core/UserPrefs.h"
#include "platform/engine/Console.h"
#include "platform/engine/Resources.h"
#include "platform/engine/SceneObject.h"
#include "platform/widgets/Button.h"
#include "platform/widgets/Label.h"
#include "tests/support/TestEngine.h"
#include "ui/widgets/PlayerProfile.h"

namespace {

using platform::Ref;
using platform::SceneObject;
using testing_support::TestEngine;

// Opens the profile panel for a made-up member and reads its labels back as text. SetUp first
// points the resources at the game's own layouts and selects English, because Open builds from
// that root and the labels are compared as English text. One test follows a panel from opening to
// destruction, one refills it in place, and the last swaps the resource root so that Open returns
// null.
MemberBO Member(int id, std::string screenName) {
  MemberBO member;
  member.Id = id;
  member.ScreenName = std::move(screenName);
  member.Level = 17;
  member.GrapeLeaves = 125000;
  member.GamesWon = 48;
  member.GamesStarted = 112;
  return member;
}

// An unbound label yields a marker text, so a comparison fails readably instead of dereferencing
// null.
std::string Text(const Ref<platform::Label>& label) {
  return label ? label->Text() : "<no label>";
}

struct UserProfileDialogueTest : ::testing::Test {
  TestEngine engine;
  SceneObject* dialogRoot = nullptr;

  void SetUp() override {
    platform::Resources::SetRoot(TestEngine::GameResources());
    UserPrefs::ChangeLanguage(UserPrefs::LangTypeEnum::EN);
    dialogRoot = &testing_support::CreateDialogueRoot();
  }
};

TEST_F(UserProfileDialogueTest, ShowsTheMemberBesideItsOwnAvatarAndClosesOnce) {
  int closed = 0;
  UserProfileDialogue* panel = UserProfileDialogue::Open(*dialogRoot, Member(31, "Rami"), [&] { ++closed; });
  ASSERT_NE(panel, nullptr);
  engine.Step(0.5);
  EXPECT_EQ(panel->object().name(), "PlayerProfile");
  EXPECT_EQ(panel->object().parent(), dialogRoot);
  EXPECT_EQ(Text(panel->NameLbl), "Rami");
  EXPECT_EQ(Text(panel->LevelLbl), "17");
  // GrapeLeaves fills this label with thousands grouped: 125000 reads "125,000".
  EXPECT_EQ(Text(panel->CoinsLbl), "125,000");
  EXPECT_EQ(Text(panel->GamesWonLbl), "48");
  EXPECT_EQ(Text(panel->GamesPlayedLbl), "112");
  ASSERT_NE(panel->Avatar(), nullptr);
  ASSERT_TRUE(panel->Avatar()->Member());
  EXPECT_EQ(panel->Avatar()->Member()->Id, 31);
  EXPECT_EQ(Text(panel->Avatar()->nameLabel), "Rami");

  // The Ref turns false once the object is destroyed, so the end can be checked without touching
  // the raw panel pointer, which dangles by then.
  const Ref<SceneObject> shown(&panel->object());
  ASSERT_TRUE(panel->CloseBtn->Click());
  // The button still accepts this press, yet the callback must not run again.
  ASSERT_TRUE(panel->CloseBtn->Click()) << "a second press while it slides out";
  EXPECT_EQ(closed, 1);
  engine.Step(1);
  EXPECT_FALSE(shown);
  EXPECT_EQ(closed, 1);
}

TEST_F(UserProfileDialogueTest, ARefillShowsTheNewerRecordInTheSameAvatar) {
  UserProfileDialogue* panel = UserProfileDialogue::Open(*dialogRoot, Member(31, "Rami"), nullptr);
  ASSERT_NE(panel, nullptr);
  // Kept to compare by address: the refill has to update this avatar, not replace it.
  PlayerProfile* avatar = panel->Avatar();
  MemberBO newer = Member(31, "Rami");
  newer.Level = 18;
  newer.GamesWon = 49;
  newer.GamesStarted = 113;
  panel->SetProfileData(newer, {UserProfileDialogue::ButtonType::ADD_FRIEND});
  EXPECT_EQ(Text(panel->LevelLbl), "18");
  EXPECT_EQ(Text(panel->GamesWonLbl), "49");
  EXPECT_EQ(Text(panel->GamesPlayedLbl), "113");
  EXPECT_EQ(panel->Avatar(), avatar);
  EXPECT_EQ(Text(avatar->levelLabel), "18");
  // A refill that built a second avatar would make this 2.
  EXPECT_EQ(dialogRoot->GetComponentsInChildren<PlayerProfile>(true).size(), 1u);
}

TEST_F(UserProfileDialogueTest, WithoutItsLayoutThereIsNoPanelAndTheConsoleSaysSo) {
  // Replaces the root from SetUp and must precede Open, which looks the layout up there.
  platform::Resources::SetRoot(TestEngine::FixtureResources());
  platform::ConsoleCapture console;
  EXPECT_EQ(UserProfileDialogue::Open(*dialogRoot, Member(31, "Rami"), nullptr), nullptr);
  EXPECT_TRUE(console.Contains("did not build a profile panel"));
  // A failed build leaves no half-made object under the root.
  EXPECT_TRUE(dialogRoot->children().empty());
}

}  // namespace

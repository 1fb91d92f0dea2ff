// The game manager's small screen helpers: the profile dialog's extra button, widget anchoring,
// clearing a list's rows, vibration and the tutorial video with its loading overlay.
#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "core/GameManager.h"
#include "core/ProfileButtonType.h"
#include "core/UserPrefs.h"
#include "core/records/GameRecords.h"
#include "platform/engine/Resources.h"
#include "platform/engine/SceneObject.h"
#include "platform/widgets/Panel.h"
#include "platform/widgets/Widget.h"
#include "tests/support/TestEngine.h"
#include "tests/support/links/FakeLinks.h"

namespace {

using platform::SceneObject;
using testing_support::TestEngine;
using B = ProfileButtonType;

// InGame is derived from gameId, so 0 stands for a friend who is in no game: Friend(7, 500) is in
// a game, Friend(9, 0) is not.
FriendDataContract Friend(int id, int gameId) {
  FriendDataContract f;
  f.Member.Id = id;
  f.GameId = gameId;
  f.InGame = gameId != 0;
  return f;
}

// Each row is checked against the same small world: the player is member 42, the table is game 300
// with member 9 in seat 2, and members 7 to 10 are friends. The answer is a list holding exactly
// one entry, so even "no button" comes back as NONE and not as an empty list.
TEST(GameManagerProfileButton, OffersOneButtonByWhoTheMemberIsAndWhetherTheTableIsShown) {
  struct Case {
    const char* who;
    int id;
    bool inGameView;
    bool withTable;
    B expected;
  };
  // Outside the game view the answer is NONE for whoever is asked about. In it, a stranger gets
  // ADD_FRIEND, and a friend gets INVITE_TO_GAME only when in some other game: friend 7 is in 500
  // while the table is 300, friend 8 is in 300 already. Without a table any game the friend is in
  // counts as another one.
  const std::vector<Case> cases = {
      {"oneself at the table", 42, true, true, B::NONE},
      {"oneself elsewhere", 42, false, true, B::NONE},
      {"a stranger at the table", 99, true, true, B::ADD_FRIEND},
      {"a stranger elsewhere", 99, false, true, B::NONE},
      {"a friend in another game", 7, true, true, B::INVITE_TO_GAME},
      {"a friend in another game, elsewhere", 7, false, true, B::NONE},
      {"a friend in this game", 8, true, true, B::NONE},
      {"a friend seated here, game id not yet known", 9, true, true, B::NONE},
      {"a friend in no game, without a table", 10, true, false, B::NONE},
      {"a friend in another game, without a table", 7, true, false, B::INVITE_TO_GAME},
  };
  for (const Case& c : cases) {
    // The loop sets CurrentGame for some rows and never clears it, so the rows without a table
    // count on the engine made afresh in each turn to begin with none.
    TestEngine engine;
    UserPrefs::MemberInfo.Id = 42;
    UserPrefs::FriendCollection.FriendDataContract.emplace(
        std::vector<FriendDataContract>{Friend(7, 500), Friend(8, 300), Friend(9, 0), Friend(10, 0)});
    if (c.withTable) {
      UserPrefs::CurrentGame.emplace();
      UserPrefs::CurrentGame->GameId = 300;
      // Friend 9 has game id 0, so this seat is the only sign that the friend sits at this very
      // table.
      UserPrefs::CurrentGame->CurrentMembersDetail.Seat2MemberInfo.Id = 9;
    }
    EXPECT_EQ(GameManager::ProfileButton(c.id, c.inGameView), std::vector<B>{c.expected}) << c.who;
  }
}

// The numbers are pinned because inserting or reordering an enumerator would silently shift the
// ones after it.
TEST(GameManagerProfileButton, KeepsTheDialogsButtonValues) {
  EXPECT_EQ(static_cast<int>(B::SELECT_PHOTO), 0);
  EXPECT_EQ(static_cast<int>(B::INVITE_TO_GAME), 2);
  EXPECT_EQ(static_cast<int>(B::ADD_FRIEND), 5);
  EXPECT_EQ(static_cast<int>(B::REMOVE_KIVRA), 6);
  EXPECT_EQ(static_cast<int>(B::NONE), 9);
}

// Common scene for the anchor tests: a parent of 200 by 100 and a child of 30 by 40, sizes that
// differ so that a mix-up of width and height shows. The objects are held by reference; the
// fixture does not delete them.
struct Anchoring {
  Anchoring() {
    parent.AddComponent<platform::Panel>();
    parentWidget = &parent.AddComponent<platform::Widget>();
    parentWidget->SetWidth(200);
    parentWidget->SetHeight(100);
    itemWidget = &item.AddComponent<platform::Widget>();
    itemWidget->SetWidth(30);
    itemWidget->SetHeight(40);
  }
  // Members are initialised in the order they are declared, so the engine must stay first, ahead
  // of the Create calls, and parent must stay ahead of item, which takes its address.
  TestEngine engine;
  SceneObject& parent = SceneObject::Create("Parent");
  SceneObject& item = SceneObject::Create("Item", &parent);
  platform::Widget* parentWidget = nullptr;
  platform::Widget* itemWidget = nullptr;
};

TEST(GameManagerAnchors, SetAnchorsTiesEverySideToTheParent) {
  Anchoring a;
  // The pairs are left, right, top and bottom, each a share of the parent's size plus an offset.
  // Left is 0 * 200 + 10 = 10 and right 200 - 10 = 190, which gives width 180; bottom is 5 and top
  // 100 - 5 = 95, which gives height 90.
  GameManager::setAnchors(&a.item, &a.parent, {0.F, 10}, {1.F, -10}, {1.F, -5}, {0.F, 5});
  for (const platform::Anchor* anchor : {&a.itemWidget->leftAnchor, &a.itemWidget->rightAnchor,
                                         &a.itemWidget->topAnchor, &a.itemWidget->bottomAnchor})
    EXPECT_EQ(anchor->target.get(), &a.parent);
  EXPECT_FLOAT_EQ(a.itemWidget->leftAnchor.relative, 0.F);
  EXPECT_EQ(a.itemWidget->leftAnchor.absolute, 10);
  EXPECT_FLOAT_EQ(a.itemWidget->rightAnchor.relative, 1.F);
  EXPECT_EQ(a.itemWidget->rightAnchor.absolute, -10);
  EXPECT_EQ(a.itemWidget->topAnchor.absolute, -5);
  EXPECT_EQ(a.itemWidget->bottomAnchor.absolute, 5);
  // No frame has run yet, so setAnchors itself has to bring the widget to its new size.
  EXPECT_EQ(a.itemWidget->width(), 180);
  EXPECT_EQ(a.itemWidget->height(), 90);

  // With 300 the sides lie at 10 and 290, hence 280 after one frame.
  a.parentWidget->SetWidth(300);
  a.engine.RunFrames(1);
  EXPECT_EQ(a.itemWidget->width(), 280) << "the anchors follow the parent";
}

TEST(GameManagerAnchors, SetAnchorsRightLeftStretchesOnlyHorizontally) {
  Anchoring a;
  // All four sides are tied first, so that the next call has top and bottom anchors to clear.
  GameManager::setAnchors(&a.item, &a.parent, {0.F, 0}, {1.F, 0}, {1.F, 0}, {0.F, 0});
  // Full anchoring has stretched the item to the parent's height of 100; 40 is set again to have a
  // value that must survive.
  a.itemWidget->SetHeight(40);
  // Left is 0.5 * 200 + 4 = 104 and right 200 - 6 = 194, so the width becomes 90.
  GameManager::setAnchorsRightLeft(&a.item, &a.parent, {0.5F, 4}, {1.F, -6});
  EXPECT_FALSE(a.itemWidget->topAnchor.target);
  EXPECT_FALSE(a.itemWidget->bottomAnchor.target);
  EXPECT_EQ(a.itemWidget->leftAnchor.target.get(), &a.parent);
  EXPECT_EQ(a.itemWidget->rightAnchor.target.get(), &a.parent);
  EXPECT_EQ(a.itemWidget->width(), 90);
  // A vertical anchor left behind would pull the item along with the parent's new height in this
  // frame.
  a.parentWidget->SetHeight(400);
  a.engine.RunFrames(1);
  EXPECT_EQ(a.itemWidget->height(), 40);
}

TEST(GameManagerAnchors, AnObjectWithoutAWidgetIsLeftAloneWithALogLine) {
  TestEngine engine;
  platform::ConsoleCapture console;
  SceneObject& plain = SceneObject::Create("Plain");
  // Two ways to have no widget: an object that lacks the component here, and a null object in the
  // next call. Both must return after logging.
  GameManager::setAnchors(&plain, nullptr, {0.F, 0}, {1.F, 0}, {1.F, 0}, {0.F, 0});
  GameManager::setAnchorsRightLeft(nullptr, &plain, {0.F, 0}, {1.F, 0});
  EXPECT_TRUE(console.Contains("setAnchors: no widget to anchor"));
  EXPECT_TRUE(console.Contains("setAnchorsRightLeft: no widget to anchor"));
}

TEST(GameManagerLists, RemoveScrollerChildDestroysEveryRowAndKeepsTheList) {
  TestEngine engine;
  SceneObject& list = SceneObject::Create("Grid");
  SceneObject& row = SceneObject::Create("Row", &list);
  SceneObject::Create("Inner", &row);
  SceneObject::Create("Row", &list);
  SceneObject::Create("Row", &list);
  // The nested "Inner" object makes sure that a row with children of its own goes too. The null
  // call after this one must be harmless.
  GameManager::RemoveScrollerChild(&list);
  GameManager::RemoveScrollerChild(nullptr);
  // Destroyed objects leave the scene with the frame, so the children are counted only after one
  // has run.
  engine.RunFrames(1);
  EXPECT_TRUE(list.children().empty());
  EXPECT_FALSE(list.IsMarkedForDestroy());
  SceneObject::Create("Row", &list);
  EXPECT_EQ(list.children().size(), 1u);
  // Nothing can be observed here; the call only has to return.
  GameManager::Vibrate();
}

TEST(GameManagerTutorialVideo, ShowsTheLoadingOverlayUntilTheVideoShowsAndPlaysWithControlsAndThePrefix) {
  TestEngine engine;
  platform::Resources::SetRoot(TestEngine::GameResources());
  auto& dialogs = testing_support::Fake<testing_support::FakeDialogs>();
  std::string clip, prefix;
  std::function<void()> onStart, onComplete;
  SceneObject* host = nullptr;
  // The fake stores both callbacks and plays nothing, so the test decides when the video starts
  // and ends. The texts arrive as views and are copied into strings, because they are read after
  // this call has returned.
  dialogs.playTutorialVideo = [&](SceneObject& h, std::string_view c, std::string_view p,
                                  std::function<void()> s, std::function<void()> e) {
    host = &h;
    clip = c;
    prefix = p;
    onStart = std::move(s);
    onComplete = std::move(e);
  };
  SceneObject& screen = SceneObject::Create("SettingsScreen");
  int completed = 0;

  GameManager::ShowTutorialVideo(
      &screen, "Videos/HowToPlay", [&] { ++completed; }, "FTUE_HowToPlay");

  // The overlay must be up as soon as ShowTutorialVideo returns, before the video has reported its
  // start.
  SceneObject* loading = screen.Find("Loading");
  ASSERT_NE(loading, nullptr);
  EXPECT_EQ(GameManager::LoadingTemp.get(), loading);
  ASSERT_NE(loading->GetComponent<platform::Panel>(), nullptr);
  EXPECT_EQ(loading->GetComponent<platform::Panel>()->depth(), 2000);
  EXPECT_EQ(host, &screen);
  EXPECT_EQ(clip, "Videos/HowToPlay");
  EXPECT_EQ(prefix, "FTUE_HowToPlay");

  ASSERT_TRUE(onStart);
  onStart();
  // The overlay's removal takes effect with the frame. LoadingTemp must then read as empty and not
  // point at a destroyed object.
  engine.RunFrames(1);
  EXPECT_EQ(screen.Find("Loading"), nullptr);
  EXPECT_FALSE(GameManager::LoadingTemp);
  // Starting the video only takes the overlay away; the caller's callback waits for onComplete and
  // runs once.
  EXPECT_EQ(completed, 0);
  ASSERT_TRUE(onComplete);
  onComplete();
  EXPECT_EQ(completed, 1);
}

TEST(GameManagerTutorialVideo, WithoutAnObjectNothingIsShownAndALineIsLogged) {
  TestEngine engine;
  platform::ConsoleCapture console;
  bool asked = false;
  testing_support::Fake<testing_support::FakeDialogs>().playTutorialVideo =
      [&](SceneObject&, std::string_view, std::string_view, const std::function<void()>&,
          const std::function<void()>&) { asked = true; };
  GameManager::ShowTutorialVideo(nullptr, "Videos/HowToPlay", nullptr, "");
  // OnVideoPrepared is called with no overlay open and has to cope with that.
  GameManager::OnVideoPrepared();
  EXPECT_FALSE(asked);
  EXPECT_TRUE(console.Contains("ShowTutorialVideo without an object"));
}

}  // namespace

// The home screen's openers against a live home screen built from its layout: the screens they
// open, the design events they send, the touchability of the home screen, and the arena's two
// "INFO" dialogs.
#include "modes/GameSelectionScreen.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "core/GameManager.h"
#include "core/UserPrefs.h"
#include "modes/MenuPlaceholder.h"
#include "platform/engine/Resources.h"
#include "platform/engine/Scene.h"
#include "platform/engine/SceneObject.h"
#include "platform/text/Localization.h"
#include "platform/widgets/Button.h"
#include "platform/widgets/Collider.h"
#include "platform/widgets/Label.h"
#include "platform/widgets/Widget.h"
#include "tests/support/GameTexts.h"
#include "tests/support/TestEngine.h"
#include "tests/support/links/FakeLinks.h"
#include "ui/dialogs/GenericDialogueBox.h"

namespace {

using platform::SceneObject;
using testing_support::Fake;
using testing_support::FakeServices;
using testing_support::TestEngine;

// Calls the home screen's openers on a screen built from its layout and checks what the scene, the
// user settings and the recorded design events show afterwards. SetUp lets the screen settle,
// clears the startup events and then supplies the levels, so each test begins with an empty event
// list. An added collider under the home screen tells whether its buttons take touches. Openers
// differ in how they treat the home screen: some put a child over it and make it inert, while the
// leaderboard stands beside it and hides it.
struct GameSelectionScreenOpenersTest : ::testing::Test {
  TestEngine engine;
  SceneObject* dialogRoot = nullptr;
  SceneObject* root = nullptr;
  SceneObject* home = nullptr;
  GameSelectionScreen* screen = nullptr;
  // A button of the home screen's own, which an opener over it makes inert.
  platform::BoxCollider2D* playButton = nullptr;
  std::vector<std::string> events;

  void SetUp() override {
    ASSERT_TRUE(testing_support::UseGameTextsInEnglish());
    dialogRoot = &testing_support::CreateDialogueRoot();
    // The fake appends to the fixture's list, which tests clear between steps so that a whole-list
    // comparison shows just the last action.
    Fake<FakeServices>().designEvent = [this](std::string_view name) { events.emplace_back(name); };
    GameSelectionScreen::shouldHandleConnection = false;
    root = platform::Resources::Instantiate("MenusPrefab/GameSelectionScreen");
    ASSERT_NE(root, nullptr);
    screen = root->GetComponentInChildren<GameSelectionScreen>();
    ASSERT_NE(screen, nullptr);
    // The screen sits on the layout's panel.
    home = &screen->object();
    // The leaderboard and notification centre are expected under this same parent, so the layout's
    // shape is checked first.
    ASSERT_EQ(home->parent(), root);
    // The test brings its own collider, so the touch checks do not hang on a particular button in
    // the layout.
    SceneObject& play = SceneObject::Create("PlayBtn");
    play.SetParent(home);
    playButton = &play.AddComponent<platform::BoxCollider2D>();
    engine.RunFrames(2);
    events.clear();
    // The openers need known levels: the league opener returns without an event when this is
    // unset.
    UserPrefs::LevelsInfo = std::vector<LevelInfoBO>{LevelInfoBO{}};
  }

  // Whether the home screen's own button takes touches.
  bool HomeTouchable() const { return playButton->enabled(); }

  std::vector<GenericDialogueBox*> Dialogs() const {
    return dialogRoot->GetComponentsInChildren<GenericDialogueBox>(true);
  }
};

struct ShopCase {
  const char* name;
  const char* call;  // what the store was asked for
  const char* designEvent;
};

TEST_F(GameSelectionScreenOpenersTest, TheStoreOpensOnTheNamedPageOverAnInertHomeScreen) {
  auto& modes = Fake<testing_support::FakeModes>();
  // The store, built above this folder, stands in with a placeholder screen that gives the home
  // screen back on close.
  modes.openStore = [](SceneObject& parent, const ModesLink::StoreRequest&) {
    SceneObject* store = platform::Resources::Instantiate("MenusPrefab/LeagueScreen", &parent);
    if (store) store->SetName("ShopScreen");
    return store;
  };
  // Names and pages are not one to one: VipBtn and AddVIP both lead to page 4 and share an event,
  // while ShopBtn asks for no page number and passes "shop" instead.
  for (const ShopCase c :
       {ShopCase{"Addcrystals", "OpenStore 2 page", "GUI:GameSelectionScreen:buycrystalsBtn"},
        ShopCase{"VipBtn", "OpenStore 4 page", "GUI:GameSelectionScreen:goVIPBtn"},
        ShopCase{"AddVIP", "OpenStore 4 page", "GUI:GameSelectionScreen:goVIPBtn"},
        ShopCase{"Addleaves", "OpenStore 3 page", "GUI:GameSelectionScreen:buycoinsBtn"},
        ShopCase{"ShopBtn", "OpenStore - shop", "GUI:GameSelectionScreen:shopBtn"}}) {
    // Both recordings are emptied for each name, so one extra call or event fails the comparison.
    events.clear();
    modes.calls.clear();
    screen->OpenShopScreen(c.name);
    engine.RunFrames(2);
    EXPECT_EQ(modes.calls, std::vector<std::string>{c.call}) << c.name;
    SceneObject* shop = home->FindChild("ShopScreen");
    ASSERT_NE(shop, nullptr) << c.name;
    EXPECT_EQ(events, std::vector<std::string>{c.designEvent}) << c.name;
    EXPECT_FALSE(HomeTouchable()) << c.name;

    auto* placeholder = shop->GetComponent<MenuPlaceholder>();
    ASSERT_NE(placeholder, nullptr);
    // Closing goes through the screen's own button, since that path gives the touches back. The
    // old shop must also be gone before the next name is tried, or the lookup could find it again.
    ASSERT_TRUE(placeholder->CloseBtn->Click()) << c.name;
    engine.RunFrames(1);
    EXPECT_EQ(home->FindChild("ShopScreen"), nullptr) << c.name;
    EXPECT_TRUE(HomeTouchable()) << c.name;
  }

  // A store that does not open leaves the home screen touchable.
  modes.openStore = nullptr;
  // No frame runs before the check, so the home screen has to be touchable as soon as the call
  // returns.
  screen->OpenShopScreen("Addleaves");
  EXPECT_TRUE(HomeTouchable());
}

TEST_F(GameSelectionScreenOpenersTest, AnEmptyShopNameTakesThePressedButtonsName) {
  // Asking for the fake here puts it in place before the click; its recorded calls are read at the
  // end.
  Fake<testing_support::FakeModes>();
  SceneObject& pressed = SceneObject::Create("Addleaves");
  pressed.SetParent(home);
  auto& button = pressed.AddComponent<platform::Button>();
  // The empty name is passed from inside the click handler, while the button is the one being
  // pressed. Its object name, Addleaves, then selects page 3 and the buycoinsBtn event.
  button.onClick.Add([this] { screen->OpenShopScreen(""); });
  engine.RunFrames(1);
  ASSERT_TRUE(button.Click());
  engine.RunFrames(1);
  EXPECT_EQ(events, std::vector<std::string>{"GUI:GameSelectionScreen:buycoinsBtn"});
  EXPECT_EQ(Fake<testing_support::FakeModes>().calls, std::vector<std::string>{"OpenStore 3 page"});
}

TEST_F(GameSelectionScreenOpenersTest, TheLeagueOpensOnlyWhenTheLeagueOffersAGame) {
  // The levels are known but there is no league data, so the opener gets as far as sending its
  // event and setting the game mode, then opens nothing.
  screen->OpenLeagueScreen();
  engine.RunFrames(1);
  EXPECT_EQ(events, std::vector<std::string>{"GUI:GameSelectionScreen:LeagueBtn"});
  EXPECT_EQ(UserPrefs::GameSettings.gameMode, GameSettingsBO::GAME_MODE::LEAGUE);
  EXPECT_EQ(home->FindChild("LeagueScreen"), nullptr) << "no league data, no league screen";
  EXPECT_TRUE(HomeTouchable());

  // Without levels the opener stops earlier, before the event is sent.
  UserPrefs::LevelsInfo.reset();
  events.clear();
  screen->OpenLeagueScreen();
  EXPECT_TRUE(events.empty()) << "nothing happens before the levels are known";
}

TEST_F(GameSelectionScreenOpenersTest, TheLeaderboardOpensBesideTheHiddenHomeScreenAndCloses) {
  screen->OpenLeaderboardScreen();
  engine.RunFrames(2);
  EXPECT_EQ(events, std::vector<std::string>{"GUI:GameSelectionScreen:LeaderBoardBtn"});
  SceneObject* board = platform::Scene::Find("LeaderBoardScreen");
  ASSERT_NE(board, nullptr);
  // The board must be a sibling: as a child it would vanish along with the deactivated home
  // screen.
  EXPECT_EQ(board->parent(), home->parent());
  EXPECT_FALSE(home->activeSelf());

  ASSERT_TRUE(board->GetComponent<MenuPlaceholder>()->CloseBtn->Click());
  engine.RunFrames(1);
  EXPECT_TRUE(home->activeSelf());
  EXPECT_EQ(platform::Scene::Find("LeaderBoardScreen"), nullptr);
}

TEST_F(GameSelectionScreenOpenersTest,
       TheSocialButtonsCaptionLiesOnItsPlateAndEitherOpensTheNotificationCentre) {
  SceneObject* plate = home->Find("Content/AddFriendBtn");
  SceneObject* caption = platform::Scene::Find("AddFriendBtnLabel");
  ASSERT_NE(plate, nullptr);
  ASSERT_NE(caption, nullptr);
  EXPECT_TRUE(caption->IsChildOf(*plate));
  // World rectangles put plate and caption in the same coordinates. Two opposite corners are
  // enough, because a rectangle that holds both holds everything between them.
  const platform::Rect outer = plate->GetComponent<platform::Widget>()->worldRect();
  const platform::Rect inner = caption->GetComponent<platform::Widget>()->worldRect();
  EXPECT_TRUE(outer.Contains({inner.xMin, inner.yMin}) && outer.Contains({inner.xMax, inner.yMax}))
      << "the caption stands on the button it names";
  for (SceneObject* pressed : {caption, plate}) {
    ASSERT_TRUE(pressed->GetComponent<platform::Button>()->Click()) << pressed->name();
    engine.RunFrames(2);
    SceneObject* centre = platform::Scene::Find("NotificationCenter");
    ASSERT_NE(centre, nullptr) << pressed->name();
    EXPECT_EQ(centre->parent(), home->parent());
    // The centre is destroyed directly instead of through its own close, so the colliders are
    // turned back on by hand. Without that the second press would meet a screen still made inert
    // by the first.
    platform::Destroy(centre);
    GameManager::EnableColliders(root, true);
    engine.RunFrames(1);
  }
  EXPECT_EQ(events, (std::vector<std::string>{"GUI:GameSelectionScreen:socialBtn",
                                              "GUI:GameSelectionScreen:socialBtn"}));
}

TEST_F(GameSelectionScreenOpenersTest, TheArenaTellsWhyItCannotOpenOrOpensTheCurrentEvent) {
  // An unset list and an empty one are separate cases, though both are expected to give the same
  // failure message.
  struct Case {
    const char* name;
    std::optional<std::vector<std::string>> events;
    const char* message;  // null: the arena opens
  };
  // A list without a "Current" entry gives TXT_NO_EVENTS. In the last case "Current" comes second,
  // so the opener has to look past the first entry.
  for (const Case& c : {Case{"NoList", std::nullopt, "INFO_GAMEDATA_FAILURE"},
                        Case{"EmptyList", std::vector<std::string>{}, "INFO_GAMEDATA_FAILURE"},
                        Case{"NoCurrent", std::vector<std::string>{"Next", "Previous"}, "TXT_NO_EVENTS"},
                        Case{"Current", std::vector<std::string>{"Next", "Current"}, nullptr}}) {
    // A dialog left from the previous case would spoil the count of one expected below, so it is
    // destroyed and given a frame to go.
    for (GenericDialogueBox* box : Dialogs()) platform::Scene::Destroy(&box->object());
    engine.RunFrames(1);
    events.clear();
    // Reset first, so that NoList really runs with no list and no case inherits the one before.
    UserPrefs::GameData.Rotating.reset();
    if (c.events) {
      std::vector<GameDataBO> rotating;
      for (const std::string& gameFor : *c.events) {
        GameDataBO event;
        event.GameFor = gameFor;
        rotating.push_back(event);
      }
      UserPrefs::GameData.Rotating = std::move(rotating);
    }
    screen->RotationModeBtnClicked();
    engine.RunFrames(2);
    // The arena reports its own opening; only the home screen's events count here.
    std::vector<std::string> homeEvents;
    for (const std::string& event : events)
      if (event.rfind("GUI:GameSelectionScreen:", 0) == 0) homeEvents.push_back(event);
    EXPECT_EQ(homeEvents, std::vector<std::string>{"GUI:GameSelectionScreen:RotatingBtn"}) << c.name;
    // The mode is set whether or not the arena opens.
    EXPECT_EQ(UserPrefs::GameSettings.gameMode, GameSettingsBO::GAME_MODE::ROTATING) << c.name;
    const std::vector<GenericDialogueBox*> dialogs = Dialogs();
    if (c.message) {
      ASSERT_EQ(dialogs.size(), 1u) << c.name;
      // Texts are compared through the localization lookup, so the check follows the keys and not
      // the English wording.
      EXPECT_EQ(dialogs[0]->Title->Text(), platform::Localization::Get("INFO")) << c.name;
      EXPECT_EQ(dialogs[0]->Message->Text(), platform::Localization::Get(c.message)) << c.name;
      EXPECT_EQ(home->FindChild("ArenaScreen"), nullptr) << c.name;
    } else {
      EXPECT_TRUE(dialogs.empty()) << c.name;
      EXPECT_NE(home->FindChild("ArenaScreen"), nullptr) << c.name;
      // This case leaves the arena open and the home screen inert, so it has to stay last: a
      // message case after it would find an ArenaScreen where none is expected.
      EXPECT_FALSE(HomeTouchable()) << c.name;
    }
  }
}

}  // namespace

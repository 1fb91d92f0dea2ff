// The room carousel built from its real layout inside a home-screen root, on the manual clock:
// the room order and the room it opens on, the play gates in their order, an empty room list,
// the tabs with their stored choice and animation, the top bar, the booster panel's gates and
// the way back to the home screen.
#include "modes/LevelSelectorScreen.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include "core/GameManager.h"
#include "core/UserPrefs.h"
#include "modes/CarouselMotion.h"
#include "platform/engine/Input.h"
#include "platform/engine/Resources.h"
#include "platform/engine/Routine.h"
#include "platform/engine/Scene.h"
#include "platform/engine/SceneObject.h"
#include "platform/image/Image.h"
#include "platform/storage/Prefs.h"
#include "platform/text/Localization.h"
#include "platform/widgets/Atlas.h"
#include "platform/widgets/Button.h"
#include "platform/widgets/Label.h"
#include "platform/widgets/ProgressBar.h"
#include "platform/widgets/Sprite.h"
#include "platform/widgets/UIInput.h"
#include "platform/widgets/UIRoot.h"
#include "platform/widgets/gestures/Gesture.h"
#include "tests/support/TestEngine.h"
#include "tests/support/WidgetTap.h"
#include "tests/support/links/FakeLinks.h"
#include "ui/dialogs/GenericDialogueBox.h"

namespace {

using platform::SceneObject;
using testing_support::Fake;
using testing_support::FakeModes;
using testing_support::FakeServices;
using testing_support::TestEngine;
using Mode = GameSettingsBO::GAME_MODE;
using State = GameManager::GameState;

// Runs a complete room carousel and checks what it selects, shows, stores in UserPrefs and asks of
// the modes link. Tests fill the casual (FFA) and Premium lists and the member first, then call
// Open, because the room order and the opening choice are made from that data. The fakes keep link
// calls and event names as strings, and tests clear them after Open when only a later press should
// count. Rooms are followed by setting id, as sorting changes their indices. A derived fixture
// adds the tutorial's room step, where a touch outside the cards plays the selected room.
GameDataBO Room(int id, int coins, int crystals = 0, int minLevel = 0, Mode mode = Mode::CASUAL,
                int picture = 1) {
  GameDataBO room;
  room.KolvisaGameTypeSettingsId = id;
  room.EntryGL = coins;
  room.EntryCr = crystals;
  room.MinQuorinLevel = minLevel;
  room.gameMode = mode;
  room.ThemeURLHi = picture;
  // Keeps the theme between 1 and 6 for the ids used here: 14 % 6 is 2, which gives theme 3.
  room.ThemeID = id % 6 + 1;
  room.WinGL = coins * 2;
  room.WinCr = crystals * 2;
  room.RoomType = "room_" + std::to_string(id);
  return room;
}

// The picture is 3 unless a test passes 0, which makes the carousel leave the VIP room out.
GameDataBO Vip(int id, int coins, int crystals = 0, int minLevel = 0, int picture = 3) {
  return Room(id, coins, crystals, minLevel, Mode::VIP, picture);
}

// A tutorial hide that lasts until the test lets it end.
platform::Routine HideUntil(const bool* released) {
  // The flag is read through the pointer whenever the wait is checked, so it must outlive the
  // routine; the test keeps it as a local declared before the hook.
  auto done = [released] { return *released; };
  co_await platform::Until{done};
}

// The cases fill this by position: level, coins, crystals, isPremium, subscription. The last two
// are kept apart because either one lets a member play a VIP room, but only isPremium makes such a
// room count as the best one to open on.
struct Member {
  int level = 10;
  long coins = 100000;
  int crystals = 1000;
  bool isPremium = false;
  bool subscription = false;
};

// Writes the static member record. For the opening choice it must run before Open; the gates of a
// play press read the record again, so it may also change in between.
void SetMember(const Member& m) {
  UserPrefs::MemberInfo.Level = m.level;
  UserPrefs::MemberInfo.GrapeLeaves = m.coins;
  UserPrefs::MemberInfo.Crystals = m.crystals;
  UserPrefs::MemberInfo.isPremium = m.isPremium;
  UserPrefs::MemberInfo.PremiumSubscriptionActive = m.subscription;
}

struct LevelSelectorScreenTest : ::testing::Test {
  TestEngine engine;
  GameManager* manager = nullptr;
  SceneObject* home = nullptr;
  SceneObject* carouselObject = nullptr;
  LevelSelectorScreen* carousel = nullptr;
  std::vector<std::string> events;

  void SetUp() override {
    platform::Resources::SetRoot(TestEngine::GameResources());
    platform::Localization::Reset();
    UserPrefs::ChangeLanguage(UserPrefs::LangTypeEnum::EN);
    manager = &SceneObject::Create("GameManager").AddComponent<GameManager>();
    testing_support::CreateDialogueRoot();
    // The names arrive as string views and are copied into strings, since a view may not outlive
    // the call.
    Fake<FakeServices>().designEvent = [this](std::string_view name) { events.emplace_back(name); };
    Fake<FakeModes>();
    home = &SceneObject::Create("GameSelectionScreen");
    home->AddComponent<platform::UIRoot>();
    engine.RunFrames(2);
    // Set after the two frames, so that nothing the manager does while starting up can replace it.
    manager->SetCurrentGameState(State::GAMESELECTIONSCREEN);
  }
  void TearDown() override { platform::Localization::Reset(); }

  FakeModes& modes() { return Fake<FakeModes>(); }

  // The carousel opened and its opening walk ended.
  void Open() {
    carouselObject = platform::Resources::Instantiate(LevelSelectorScreen::kLayout, home);
    ASSERT_NE(carouselObject, nullptr);
    carousel = carouselObject->GetComponent<LevelSelectorScreen>();
    ASSERT_NE(carousel, nullptr);
    // The motion may not exist yet on the first check, so it is tested before screenInited is
    // read. A press before the opening walk has ended would meet a moving track.
    ASSERT_TRUE(engine.RunUntil([&] { return carousel->motion() && carousel->motion()->screenInited; }, 5));
    engine.RunFrames(2);
  }

  // Turns the track's index into a setting id and gives -1 when there is no such room, as with an
  // empty list.
  int SelectedId() const {
    const int i = carousel->selectedRoomIndex();
    return i >= 0 && static_cast<std::size_t>(i) < carousel->gameData.size()
               ? carousel->gameData[static_cast<std::size_t>(i)].KolvisaGameTypeSettingsId
               : -1;
  }

  std::vector<int> OrderIds() const {
    std::vector<int> ids;
    for (const GameDataBO& room : carousel->gameData) ids.push_back(room.KolvisaGameTypeSettingsId);
    return ids;
  }

  // Searches the whole scene, so a dialog left over from an earlier case would be counted in the
  // next one; the case loops destroy theirs.
  std::vector<GenericDialogueBox*> Dialogs() const {
    return platform::Scene::FindObjectsOfType<GenericDialogueBox>();
  }

  bool Logged(const std::string& event) const {
    return std::find(events.begin(), events.end(), event) != events.end();
  }

  // Walks the track to the room of that setting id with the step buttons.
  void SelectRoom(int id) {
    // The guard ends the walk after 20 presses if the track does not reach the room, and the last
    // assertion then reports it.
    for (int guard = 0; guard < 20 && SelectedId() != id; ++guard) {
      const auto& rooms = carousel->gameData;
      const auto at = std::find_if(rooms.begin(), rooms.end(),
                                   [id](const GameDataBO& r) { return r.KolvisaGameTypeSettingsId == id; });
      ASSERT_NE(at, rooms.end()) << id;
      const int target = static_cast<int>(at - rooms.begin());
      // The direction is worked out again before every press from the current index, so the walk
      // does not rely on where it began.
      if (target > carousel->selectedRoomIndex())
        ASSERT_TRUE(carousel->RightBtn->Click());
      else
        ASSERT_TRUE(carousel->LeftBtn->Click());
      // Waits for the slide to end before SelectedId is read again, otherwise the loop could press
      // once too often.
      engine.RunUntil([&] { return !carousel->motion()->isSlidingByCoroutine; }, 2);
    }
    ASSERT_EQ(SelectedId(), id);
  }
};

TEST_F(LevelSelectorScreenTest, RoomsRunCheapestFirstWithoutVipRoomsThatHaveNoPicture) {
  // Sorted by coins, then by crystals: 2 (100), 11 (300), 3 (500 and 0), 1 (500 and 5), 13
  // (5,000). Room 12 would come first at 50 coins, but it is a VIP room with picture 0.
  UserPrefs::GameData.FFA = std::vector<GameDataBO>{Room(1, 500, 5), Room(2, 100), Room(3, 500, 0)};
  UserPrefs::GameData.Premium = std::vector<GameDataBO>{Vip(11, 300), Vip(12, 50, 0, 0, 0), Vip(13, 5000)};
  Open();
  EXPECT_EQ(OrderIds(), (std::vector<int>{2, 11, 3, 1, 13}));
  ASSERT_EQ(carousel->gameEntries.size(), 5u);
  // The object's name joins the room's mode and its place in the mixed order, so the numbers run
  // on across casual and VIP cards.
  EXPECT_EQ(carousel->gameEntries[1]->object().name(), "PremiumRoom1");
  EXPECT_EQ(carousel->gameEntries[2]->object().name(), "CasualRoom2");
  // In this list the track position runs two ahead of the room index: the card at index 3 stands
  // at position 5.
  EXPECT_EQ(carousel->gameEntries[3]->CurrentPositionIndex, 5);
  EXPECT_EQ(carousel->gameEntries[3]->RoomIndex(), 3);
  EXPECT_TRUE(Logged("GUI:LevelSelector:Loaded"));
}

TEST_F(LevelSelectorScreenTest, OpensOnTheBestRoomOrTheOneAskedFor) {
  // lastSelected is an index into the sorted order, whereas forceOpen and expected are setting
  // ids. The indices 0 to 4 stand for the rooms 1, 2, 3, 14 and 5.
  struct Case {
    const char* name;
    Member member;
    int lastSelected;
    int forceOpen;
    int expected;
  };
  // Order: 1 (100), 2 (1000), 3 (5000, level 5), 14 VIP (20000), 5 (50000 and 10 crystals).
  const std::vector<Case> cases{
      {"none playable: the dearest", {1, 10, 0, false, false}, 0, 0, 5},
      {"only the first playable", {1, 500, 0, false, false}, 0, 0, 1},
      {"the dearest playable casual room", {10, 30000, 0, false, false}, 0, 0, 3},
      {"a remembered playable room", {10, 30000, 0, false, false}, 1, 0, 2},
      {"a remembered 0 counts as none", {10, 30000, 0, false, false}, 0, 0, 3},
      {"a remembered room out of reach", {10, 3000, 0, false, false}, 2, 0, 2},
      {"a remembered index past the list", {10, 30000, 0, false, false}, 9, 0, 3},
      {"VIP by membership", {10, 30000, 0, true, false}, 0, 0, 14},
      {"VIP by subscription only is never best", {10, 30000, 0, false, true}, 0, 0, 3},
      {"a forced room", {1, 10, 0, false, false}, 0, 2, 2},
      {"an unknown forced room: the best", {10, 30000, 0, false, false}, 0, 77, 3},
  };
  // With 3,000 coins and a remembered index of 2, room 3 costs 5,000 and is out of reach, so the
  // dearest affordable room, 2 at 1,000, is taken. Index 9 lies past the five rooms and also falls
  // back to the best. A forced room wins even when 10 coins cannot pay for it.
  UserPrefs::GameData.FFA =
      std::vector<GameDataBO>{Room(1, 100), Room(2, 1000), Room(3, 5000, 0, 5), Room(5, 50000, 10)};
  UserPrefs::GameData.Premium = std::vector<GameDataBO>{Vip(14, 20000)};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SetMember(c.member);
    UserPrefs::lastSelectedRoomIndex = c.lastSelected;
    UserPrefs::forceOpenRoomId = c.forceOpen;
    Open();
    EXPECT_EQ(SelectedId(), c.expected);
    // Opening already copies the chosen room into the game settings; no press is needed for that.
    EXPECT_EQ(UserPrefs::GameSettings.GameTypeSetting, c.expected);
    // The request is used up by one opening, also when its id is unknown, so it cannot steer the
    // next one.
    EXPECT_EQ(UserPrefs::forceOpenRoomId, 0);
    // The centred card is the selected one.
    const auto* card = carousel->gameEntries[static_cast<std::size_t>(carousel->selectedRoomIndex())].get();
    EXPECT_NEAR(card->transform().localPosition().x, 0, 0.01f);
    platform::Scene::Destroy(carouselObject);
    engine.RunFrames(1);
    // The static pointer must be cleared before the next case opens, because a carousel that finds
    // another one in place closes itself.
    EXPECT_EQ(LevelSelectorScreen::Instance, nullptr);
  }
}

TEST_F(LevelSelectorScreenTest, PlayChecksVipThenLevelThenCoinsThenCrystals) {
  // calls lists what the modes link should be asked for; the level gate shows a dialog of its own
  // instead, so it has a separate flag.
  struct Case {
    const char* name;
    GameDataBO room;
    Member member;
    std::vector<std::string> calls;
    bool levelDialog;
    bool starts;
  };
  // The refused cases fail several gates at once, so the single expected reaction shows which one
  // comes first. The level 1 member with 10 coins gets just the offer. The level 6 member is also
  // short of coins but sees just the level dialog. With 4,999 coins and no crystals, just the
  // coins are asked for. Level 7, 5,000 coins and 5 crystals match the room's demands exactly and
  // are enough.
  const std::vector<Case> cases{
      {"VIP room without VIP: the offer",
       Vip(14, 20000, 0, 50),
       {1, 10, 0, false, false},
       {"OpenSubscriptionPopup"},
       false,
       false},
      {"level below the room's", Room(3, 5000, 5, 7), {6, 10, 0, false, false}, {}, true, false},
      {"coins short: the refill with the fee",
       Room(3, 5000, 5, 7),
       {7, 4999, 0, false, false},
       {"OpenCurrencyRefill 1 5000"},
       false,
       false},
      {"crystals short: the refill with the fee",
       Room(3, 5000, 5, 7),
       {7, 5000, 4, false, false},
       {"OpenCurrencyRefill 2 5"},
       false,
       false},
      {"VIP room with a subscription only", Vip(14, 200, 0, 2), {7, 5000, 4, false, true}, {}, false, true},
      {"everything there", Room(3, 5000, 5, 7), {7, 5000, 5, false, false}, {}, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Both lists are set to empty ones first. They are optional, and the line below adds the
    // case's room through whichever of them fits its mode.
    UserPrefs::GameData.FFA = std::vector<GameDataBO>{};
    UserPrefs::GameData.Premium = std::vector<GameDataBO>{};
    (c.room.gameMode == Mode::VIP ? UserPrefs::GameData.Premium : UserPrefs::GameData.FFA)->push_back(c.room);
    SetMember(c.member);
    // A case that started a game leaves the manager in the gameplay state, so the state is put
    // back before the next carousel opens.
    manager->SetCurrentGameState(State::GAMESELECTIONSCREEN);
    modes().calls.clear();
    events.clear();
    Open();
    // Cleared again after Open, so the comparison sees what the press asked for and nothing from
    // the opening.
    modes().calls.clear();

    carousel->PlayBtnClicked();
    engine.RunFrames(2);
    EXPECT_EQ(modes().calls, c.calls);
    EXPECT_TRUE(Logged("GUI:LevelSelector:PlayBtn"));
    EXPECT_EQ(Logged("GUI:LevelSelector:VIPStore:PlayBtn"),
              c.calls == std::vector<std::string>{"OpenSubscriptionPopup"});
    // Follows the room's crystal fee also when the press was refused: the level case has a fee of
    // 5 crystals and expects true without a game starting.
    EXPECT_EQ(UserPrefs::GameSettings.PlayWithCrystal, c.room.EntryCr > 0);
    const std::vector<GenericDialogueBox*> dialogs = Dialogs();
    ASSERT_EQ(dialogs.size(), c.levelDialog ? 1u : 0u);
    if (c.levelDialog) {
      EXPECT_EQ(dialogs[0]->Title->Text(), platform::Localization::Get("ERROR"));
      // The number in the message is the level the room asks for, 7, and not the member's own 6.
      EXPECT_EQ(dialogs[0]->Message->Text(), "Reach level 7 to play here.");
    }
    EXPECT_EQ(manager->GetCurrentGameState() == State::GAMEPLAYSCCREEN, c.starts);
    if (c.starts) {
      EXPECT_EQ(UserPrefs::CurrentGame->GameReady, false);
      EXPECT_EQ(UserPrefs::GameSettings.gameType, c.room.gameMode == Mode::VIP
                                                      ? GameSettingsBO::GAMETYPE::PREMIUM_PLAY
                                                      : GameSettingsBO::GAMETYPE::PLAY_GAME);
      EXPECT_EQ(LevelSelectorScreen::Instance, nullptr) << "the carousel closes when its game starts";
    } else {
      EXPECT_EQ(LevelSelectorScreen::Instance, carousel) << "nothing started, the carousel stays";
      // Destroyed here only when it stayed open; a carousel whose game started has already closed
      // itself.
      platform::Scene::Destroy(carouselObject);
    }
    // These pointers were collected before the frame below, so the boxes are destroyed while the
    // pointers still hold.
    for (GenericDialogueBox* box : dialogs) platform::Scene::Destroy(&box->object());
    engine.RunFrames(1);
  }
}

TEST_F(LevelSelectorScreenTest, ASecondPlayPressWhileARefillOrLevelDialogIsOpenIsIgnored) {
  UserPrefs::GameData.FFA = std::vector<GameDataBO>{Room(3, 5000, 0, 7)};
  UserPrefs::GameData.Premium = std::vector<GameDataBO>{};
  SceneObject& refill = SceneObject::Create("CurrencyRefill");
  // The carousel is handed the dialog's object, and while that object is active it takes no
  // further play press.
  modes().openCurrencyRefill = [&](ModesLink::Currency, int) { return &refill; };

  // Level 7 meets the room's demand, so the 10 coins are what stops the press.
  SetMember({7, 10, 0, false, false});
  Open();
  modes().calls.clear();
  carousel->PlayBtnClicked();
  carousel->PlayBtnClicked();
  EXPECT_EQ(modes().calls, std::vector<std::string>{"OpenCurrencyRefill 1 5000"});
  // Once the refill dialog has gone, play asks again.
  refill.SetActive(false);
  // Switching the refill off is enough to free the button; the dialog need not be destroyed.
  carousel->PlayBtnClicked();
  EXPECT_EQ(modes().calls.size(), 2u);

  // The coins now suffice and the level is one short, so the same carousel moves on to the level
  // dialog. The two presses must leave one box and no third call to the modes link.
  SetMember({6, 100000, 0, false, false});
  carousel->PlayBtnClicked();
  engine.RunFrames(1);
  carousel->PlayBtnClicked();
  engine.RunFrames(1);
  EXPECT_EQ(Dialogs().size(), 1u);
  EXPECT_EQ(modes().calls.size(), 2u);
  EXPECT_EQ(manager->GetCurrentGameState(), State::GAMESELECTIONSCREEN);
  // The flag is set although no game started: a press refused by a gate is enough to dismiss the
  // tutorial.
  EXPECT_TRUE(LevelSelectorScreen::dismissTutorial);
}

// The rooms of the development back end: the VIP Lounge (level 3, VIP, 5,000 coins) stands right
// of the dearest room a new level-1 player can pay for.
struct TutorialTouchTest : LevelSelectorScreenTest {
  void OpenInTheRoomStep(const Member& member) {
    // Sorted, the rooms run 3 (500), 4 (2,500), 12 VIP (5,000), 5 (10,000, level 5), 6 (50,000). A
    // level 1 member with 25,000 coins opens on 4, because 5 asks for a higher level and 6 costs
    // too much.
    UserPrefs::GameData.FFA = std::vector<GameDataBO>{Room(3, 500, 0, 1), Room(4, 2500, 0, 1),
                                                      Room(5, 10000, 0, 5), Room(6, 50000, 0, 1)};
    UserPrefs::GameData.Premium = std::vector<GameDataBO>{Vip(12, 5000, 0, 3)};
    // 0 counts as no remembered room, so the opening choice depends on the member alone.
    UserPrefs::lastSelectedRoomIndex = 0;
    SetMember(member);
    Open();
    // The tutorial step begins after the opening walk, so the room it points at is the one already
    // centred.
    manager->ChangeState(GameManager::TutorialState::RoomSelection_FirstRoom);
    modes().calls.clear();
    events.clear();
  }
  // A finger down and up on a corner of the screen, away from the arrows and the cards.
  void TouchElsewhere() {
    const platform::Vector2 corner{5, 5};
    // Makes sure that the corner does not lie on a card in this layout; a touch on a card would
    // test a different rule. Hitting some other object, or nothing, is fine.
    if (SceneObject* hit = platform::UIInput::HitTest(corner)) {
      ASSERT_FALSE(hit->IsChildOf(*carousel->RoomContainer.get())) << hit->Path();
    }
    platform::Input::TouchDown(0, corner);
    engine.RunFrames(1);
    platform::Input::TouchUp(0, corner);
    engine.RunFrames(2);
  }
  bool Started() const { return manager->GetCurrentGameState() == State::GAMEPLAYSCCREEN; }
};

TEST_F(TutorialTouchTest, ATouchOnAnArrowOrAnotherCardMovesTheTrackAndPlaysNothing) {
  OpenInTheRoomStep({1, 25000, 50, false, false});
  ASSERT_EQ(SelectedId(), 4);
  // A real touch is sent rather than a Click, because the same touch could also reach the
  // tutorial's listener, which must not take it as a play.
  testing_support::TapWidget(engine, carousel->RightBtn->object());
  ASSERT_FALSE(Started()) << "the arrow's touch played a room";
  engine.RunUntil([&] { return !carousel->motion()->isSlidingByCoroutine; }, 2);
  EXPECT_EQ(SelectedId(), 12) << "the arrow steps to the VIP Lounge";
  testing_support::TapWidget(engine, carousel->LeftBtn->object());
  engine.RunUntil([&] { return !carousel->motion()->isSlidingByCoroutine; }, 2);
  EXPECT_EQ(SelectedId(), 4);
  ASSERT_FALSE(carousel->gameEntries.empty());
  ASSERT_TRUE(carousel->gameEntries[0]->RoomGesture);
  // Card 0 belongs to room 3, the left neighbour of the selected room 4.
  testing_support::TapWidget(engine, carousel->gameEntries[0]->RoomGesture->object());
  engine.RunUntil([&] { return !carousel->motion()->isSlidingByCoroutine; }, 2);
  EXPECT_FALSE(Started());
  EXPECT_FALSE(Logged("GUI:LevelSelector:PlayBtn"));
  EXPECT_TRUE(modes().calls.empty());
  EXPECT_FALSE(LevelSelectorScreen::dismissTutorial) << "the tutorial still waits for its touch";

  // A touch elsewhere then plays the room the tutorial points at.
  ASSERT_TRUE(SelectedId() == 3 || SelectedId() == 4) << SelectedId();
  // The tap on the card may leave the track on room 3 or room 4, so the played room is compared
  // with whichever is centred now.
  const int pointed = SelectedId();
  TouchElsewhere();
  ASSERT_TRUE(Started());
  EXPECT_EQ(UserPrefs::GameSettings.GameTypeSetting, pointed);
  EXPECT_EQ(UserPrefs::GameSettings.gameType, GameSettingsBO::GAMETYPE::PLAY_GAME);
}

TEST_F(TutorialTouchTest, APointedRoomThePlayerMayNotEnterIsNotPlayed) {
  struct Case {
    const char* name;
    Member member;
    int pointed;  // the room the track is stepped to
  };
  // From the opening room 4, room 12 is one step to the right and room 5 is two. The 25,000 coins
  // would pay for room 5, so its level alone stops the play. With 400 coins not even the cheapest
  // room at 500 is affordable, and the track already stands on 6.
  const std::vector<Case> cases{
      {"the VIP Lounge without VIP", {1, 25000, 50, false, false}, 12},
      {"a level below the room's", {1, 25000, 50, false, false}, 5},
      {"too few coins for every room: the track opens on the dearest", {1, 400, 50, false, false}, 6},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    manager->SetCurrentGameState(State::GAMESELECTIONSCREEN);
    // The previous case left the tutorial in its room step. It is taken out of it, so that the
    // next carousel opens as usual and the step starts anew.
    manager->ChangeState(GameManager::TutorialState::None);
    OpenInTheRoomStep(c.member);
    SelectRoom(c.pointed);
    // Drops what the steps to the pointed room recorded, so the empty lists below speak for the
    // touch alone.
    modes().calls.clear();
    events.clear();
    TouchElsewhere();
    EXPECT_FALSE(Started());
    EXPECT_FALSE(Logged("GUI:LevelSelector:PlayBtn"));
    EXPECT_TRUE(modes().calls.empty()) << "no offer or refill over the tutorial";
    EXPECT_TRUE(Dialogs().empty());
    EXPECT_EQ(LevelSelectorScreen::Instance, carousel);
    platform::Scene::Destroy(carouselObject);
    engine.RunFrames(1);
  }
}

TEST_F(TutorialTouchTest, TheAcceptedRoomIsPlayedWhenTheTrackMovesWhileTheTutorialHides) {
  bool released = false;
  // The hook gives the carousel a hide routine that lasts until released turns true, which opens a
  // gap between the accepted touch and the start of the game.
  modes().tutorialHide = [&released] { return HideUntil(&released); };
  OpenInTheRoomStep({1, 25000, 50, false, false});
  ASSERT_EQ(SelectedId(), 4);
  TouchElsewhere();
  ASSERT_FALSE(Started()) << "the start waits for the tutorial's hide";
  // Moves the track to the VIP Lounge during that gap. It costs 5,000 and this member may not
  // enter it, so a start that read the selection again would show.
  ASSERT_TRUE(carousel->RightBtn->Click());
  engine.RunUntil([&] { return !carousel->motion()->isSlidingByCoroutine; }, 2);
  released = true;
  engine.RunFrames(2);
  ASSERT_TRUE(Started());
  // Id, fee and game type belong to room 4, which was centred at the touch: the choice is fixed
  // when it is accepted, not when the hide ends.
  EXPECT_EQ(UserPrefs::GameSettings.GameTypeSetting, 4);
  EXPECT_EQ(UserPrefs::GameSettings.EntryFeeCoins, 2500);
  EXPECT_EQ(UserPrefs::GameSettings.gameType, GameSettingsBO::GAMETYPE::PLAY_GAME);
  EXPECT_FALSE(UserPrefs::GameSettings.isPremium);
}

TEST_F(LevelSelectorScreenTest, AnEmptyRoomListGivesNoCardAndPlayDoesNothing) {
  UserPrefs::GameData.FFA = std::vector<GameDataBO>{};
  // The list is not empty, but its one VIP room has picture 0 and is dropped, so the carousel ends
  // up without rooms although the catalogue has one.
  UserPrefs::GameData.Premium = std::vector<GameDataBO>{Vip(14, 200, 0, 0, 0)};
  // A value that no room here carries, so any copy of a room into the settings would be noticed.
  UserPrefs::GameSettings.GameTypeSetting = 99;
  Open();
  EXPECT_TRUE(carousel->gameEntries.empty());
  EXPECT_EQ(carousel->RoomContainer->transform().childCount(), 0);
  carousel->PlayBtnClicked();
  carousel->OnButtonRight();
  // A condition that never holds simply lets the 6 s pass. That is longer than the 5.1 s after
  // which the online counts are seen refreshed below, so the regular updates also meet an empty
  // list.
  engine.RunUntil([] { return false; }, 6);
  EXPECT_TRUE(modes().calls.empty());
  EXPECT_TRUE(Dialogs().empty());
  EXPECT_EQ(manager->GetCurrentGameState(), State::GAMESELECTIONSCREEN);
  EXPECT_EQ(UserPrefs::GameSettings.GameTypeSetting, 99) << "no room copied into the settings";
  EXPECT_EQ(LevelSelectorScreen::Instance, carousel);
}

TEST_F(LevelSelectorScreenTest, TheStoredTabOpensWithoutAnimationAndPressesDuringOneAreIgnored) {
  UserPrefs::GameData.FFA = std::vector<GameDataBO>{Room(1, 100), Room(2, 1000)};
  UserPrefs::GameData.Premium = std::vector<GameDataBO>{};
  // The stored tab must be written before Open, which reads it: 1 is the game to 31 and 0 the
  // single game.
  platform::Prefs::SetInt(LevelSelectorScreen::kLastSelectedTab, 1);
  Open();
  EXPECT_FALSE(carousel->isSingle);
  EXPECT_FALSE(carousel->blockChange) << "the stored tab is taken without the animation";
  EXPECT_EQ(UserPrefs::GameSettings.WinScore, 31);
  EXPECT_EQ(UserPrefs::GameSettings.gameTypeName, "31");
  // Taking up the stored tab logs the same event as a press would.
  EXPECT_TRUE(Logged("GUI:LevelSelector:Bet_31Btn"));
  EXPECT_EQ(carousel->topTabsBG->spriteName(), "top_tabs_BG_2");
  // Child 0 of a tab's sprite is its selected look, so it is on for the open tab and off for the
  // other.
  EXPECT_TRUE(carousel->Till31Sprite->transform().GetChild(0)->object().activeSelf());
  EXPECT_FALSE(carousel->SingleGameSprite->transform().GetChild(0)->object().activeSelf());

  // The resting height is read after opening, so the checks below do not depend on the layout's
  // own numbers.
  const float restY = carousel->RoomContainer->transform().localPosition().y;
  ASSERT_TRUE(carousel->BtnSingle->Click());
  // Choice and score are stored at the press; only the animation takes time, and blockChange stays
  // true until it ends.
  EXPECT_EQ(platform::Prefs::GetInt(LevelSelectorScreen::kLastSelectedTab, -1), 0);
  EXPECT_EQ(UserPrefs::GameSettings.WinScore, 2);
  EXPECT_EQ(UserPrefs::GameSettings.gameTypeName, "Single");
  EXPECT_TRUE(carousel->blockChange);
  // 0.2 s lies inside the animation, where the room container is lifted by more than 5 units.
  engine.RunUntil([] { return false; }, 0.2);
  EXPECT_GT(carousel->RoomContainer->transform().localPosition().y, restY + 5);
  // Click still returns true: the button takes the press and it is the carousel that ignores it,
  // so the score and the stored tab have to be checked.
  ASSERT_TRUE(carousel->Btn31->Click());
  EXPECT_EQ(UserPrefs::GameSettings.WinScore, 2) << "a press during the animation changes nothing";
  EXPECT_EQ(platform::Prefs::GetInt(LevelSelectorScreen::kLastSelectedTab, -1), 0);

  engine.RunUntil([&] { return !carousel->blockChange; }, 1);
  // The container must come back to the height it started from, or repeated tab changes would push
  // the cards away.
  EXPECT_NEAR(carousel->RoomContainer->transform().localPosition().y, restY, 0.01f);
  ASSERT_TRUE(carousel->Btn31->Click());
  EXPECT_EQ(UserPrefs::GameSettings.WinScore, 31);
  EXPECT_EQ(platform::Prefs::GetInt(LevelSelectorScreen::kLastSelectedTab, -1), 1);

  // With the booster panel open the tabs take no press.
  engine.RunUntil([&] { return !carousel->blockChange; }, 1);
  // Activating the panel's object is enough to block the tabs; the carousel's own opening sequence
  // is not run here.
  carousel->SheeshaScreen->SetActive(true);
  ASSERT_TRUE(carousel->BtnSingle->Click());
  EXPECT_EQ(UserPrefs::GameSettings.WinScore, 31);
}

// WCAG's relative luminance of a colour of 0..1 channels.
double Luminance(double r, double g, double b) {
  // Undoes the gamma curve of a channel. Near black the curve is a straight line; at the other
  // end, 1 gives (1.055 / 1.055) to the power 2.4, which is 1.
  const auto linear = [](double c) { return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4); };
  // The weights add up to 1, so black gives 0 and white gives 1.
  return 0.2126 * linear(r) + 0.7152 * linear(g) + 0.0722 * linear(b);
}

// The contrast of a label's colour with the middle band of the plate sprite it is written on.
double ContrastOnPlate(const platform::Label& label, const platform::Sprite& plate) {
  const platform::AtlasSprite* art = plate.atlas() ? plate.atlas()->Find(plate.spriteName()) : nullptr;
  EXPECT_NE(art, nullptr) << plate.spriteName();
  // The expectation above does not stop the function, so it leaves here. A ratio of 0 also fails
  // the caller's limit.
  if (!art) return 0;
  const platform::Image& picture = *plate.atlas()->picture();
  double r = 0, g = 0, b = 0;
  int count = 0;
  // Averages the rows between 3/8 and 5/8 of the height, where the caption stands: for a sprite 40
  // pixels high, rows 15 to 24. The left and right borders are left out, since their edge art
  // would distort the mean.
  for (int y = art->y + art->height * 3 / 8; y < art->y + art->height * 5 / 8; ++y)
    for (int x = art->x + art->borderLeft; x < art->x + art->width - art->borderRight; ++x) {
      const platform::Rgba p = picture.Pixel(x, y);
      r += p.r;
      g += p.g;
      b += p.b;
      ++count;
    }
  const platform::Color tint = plate.color();
  // The mean is brought from 0..255 to 0..1 and multiplied by the sprite's tint, because the plate
  // is drawn in the tinted colour and not in that of the picture.
  const double back = Luminance(tint.r * r / count / 255, tint.g * g / count / 255, tint.b * b / count / 255);
  const platform::Color c = label.color();
  const double text = Luminance(c.r, c.g, c.b);
  // The brighter value goes on top whichever it is, so light text on dark and dark text on light
  // are judged alike. White on black gives 1.05 / 0.05 = 21, and equal colours give 1.
  return (std::max(back, text) + 0.05) / (std::min(back, text) + 0.05);
}

TEST_F(LevelSelectorScreenTest, EachTabsCaptionStandsOutFromItsPlateWhetherSelectedOrNot) {
  UserPrefs::GameData.FFA = std::vector<GameDataBO>{Room(1, 100)};
  UserPrefs::GameData.Premium = std::vector<GameDataBO>{};
  for (const UserPrefs::LangTypeEnum language : {UserPrefs::LangTypeEnum::EN, UserPrefs::LangTypeEnum::AR}) {
    UserPrefs::ChangeLanguage(language);
    // The run for the previous language pressed the other tab, which stored 1, so the single tab
    // is stored again before opening.
    platform::Prefs::SetInt(LevelSelectorScreen::kLastSelectedTab, 0);
    Open();
    for (const bool single : {true, false}) {
      if (!single) {
        ASSERT_TRUE(carousel->Btn31->Click());
        // The tabs ignore presses and may still be changing while the animation runs, so the
        // captions are looked at after it.
        engine.RunUntil([&] { return !carousel->blockChange; }, 1);
      }
      for (platform::Sprite* plate : {carousel->SingleGameSprite.get(), carousel->Till31Sprite.get()}) {
        // True when the plate belongs to the tab that is open: for the 31 plate with single false,
        // both sides of the outer comparison are false, so it counts as selected.
        const bool selected = (plate == carousel->SingleGameSprite.get()) == single;
        // A tab holds two captions, child 0 for the selected look and child 1 for the other, and
        // the one that should be showing is measured.
        const auto* caption =
            plate->transform().GetChild(selected ? 0 : 1)->object().GetComponent<platform::Label>();
        ASSERT_TRUE(caption->object().activeInHierarchy()) << plate->spriteName();
        // 4.5 to 1 is WCAG's minimum contrast for normal text.
        EXPECT_GE(ContrastOnPlate(*caption, *plate), 4.5) << plate->spriteName();
      }
    }
    platform::Destroy(carouselObject);
    engine.RunFrames(2);
  }
  UserPrefs::ChangeLanguage(UserPrefs::LangTypeEnum::EN);
}

TEST_F(LevelSelectorScreenTest, TheTopBarShowsTheMembersMoneyVipLevelAndExperience) {
  UserPrefs::GameData.FFA = std::vector<GameDataBO>{Room(1, 100)};
  UserPrefs::GameData.Premium = std::vector<GameDataBO>{};
  SetMember({7, 12500, 42, false, false});
  // Without a subscription the label counts the remaining days; at 0 it turns into the offer, and
  // a subscription shows the endless sign whatever the days say.
  UserPrefs::MemberInfo.PremiumRemainingDays = 3;
  UserPrefs::MemberInfo.XPInCurrentLevel = 100;
  UserPrefs::MemberInfo.XPToNextLevel = 300;
  UserPrefs::MemberInfo.TotalXP = 150;
  UserPrefs::MemberInfo.ScreenName = "Nour";
  Open();
  EXPECT_EQ(carousel->GrapeLeavesLbl->Text(), "12.5k");
  EXPECT_EQ(carousel->CrystalLbl->Text(), "42");
  EXPECT_EQ(carousel->VIPLbl->Text(), "3 days");
  EXPECT_EQ(carousel->levelLbl->Text(), "Level 7");
  // A quarter is 50 of 200: the total of 150 less the 100 at which the level begins, over 300 less
  // 100. XPInCurrentLevel is thus the level's starting point and not the progress made in it.
  EXPECT_FLOAT_EQ(carousel->levelProgressBar->value(), 0.25f);
  EXPECT_EQ(carousel->levelProgressBar->object().FindChild("Name")->GetComponent<platform::Label>()->Text(),
            "Nour");

  UserPrefs::MemberInfo.PremiumRemainingDays = 0;
  UserPrefs::MemberInfo.XPToNextLevel = 100;  // the last level: a full bar
  // The bar is not told about the change; it reads the member again at intervals, and 2.2 s is
  // long enough for one reading. Both limits are now 100, so the span is 0 and the bar must show
  // full rather than divide by it.
  engine.RunUntil([] { return false; }, 2.2);
  EXPECT_EQ(carousel->VIPLbl->Text(), "Get VIP");
  EXPECT_FLOAT_EQ(carousel->levelProgressBar->value(), 1);
  UserPrefs::MemberInfo.PremiumSubscriptionActive = true;
  engine.RunUntil([] { return false; }, 2.2);
  EXPECT_EQ(carousel->VIPLbl->Text(), "\u221e");
}

TEST_F(LevelSelectorScreenTest, OnlineCountsComeByTheRoomsPlaceInItsCatalogueList) {
  UserPrefs::GameData.FFA = std::vector<GameDataBO>{Room(1, 100), Room(2, 1000)};
  UserPrefs::GameData.Premium = std::vector<GameDataBO>{Vip(14, 500), Vip(15, 50)};
  // The keys count from 1 within a room's own list, before the two lists are merged and sorted.
  // Room 15 is second in the Premium list and so reads VIP2, 44, although its card comes first on
  // the track.
  UserPrefs::PlayersOnline.Data["FFA1"] = {11, 0};
  UserPrefs::PlayersOnline.Data["FFA2"] = {22, 0};
  UserPrefs::PlayersOnline.Data["VIP1"] = {33, 0};
  UserPrefs::PlayersOnline.Data["VIP2"] = {44, 0};
  Open();
  // Order: 15 (50), 1 (100), 14 (500), 2 (1000).
  std::vector<std::string> shown;
  for (const auto& card : carousel->gameEntries) shown.push_back(card->OnlinePlayersLabel->Text());
  EXPECT_EQ(shown, (std::vector<std::string>{"44", "11", "33", "22"}));
  UserPrefs::PlayersOnline.Data["FFA1"] = {12, 0};
  // The counts are read again at intervals; 5.1 s is enough for the changed number to reach the
  // card of room 1, which stands second.
  engine.RunUntil([] { return false; }, 5.1);
  EXPECT_EQ(carousel->gameEntries[1]->OnlinePlayersLabel->Text(), "12");
  // A room that is in neither list has no place to count, so its key is the bare prefix, and no
  // count is stored under that here.
  EXPECT_EQ(LevelSelectorScreen::OnlineKey(Room(99, 1)), "FFA");
}

TEST_F(LevelSelectorScreenTest, TheBoosterPanelBlocksTheTrackAndCloseClosesThePanelFirst) {
  UserPrefs::GameData.FFA = std::vector<GameDataBO>{Room(1, 100), Room(2, 1000), Room(3, 2000)};
  UserPrefs::GameData.Premium = std::vector<GameDataBO>{};
  // With 500 coins only room 1 is affordable, so the track opens on index 0 and its card is the
  // one the panel belongs to.
  SetMember({1, 500, 0, false, false});
  Open();
  ASSERT_EQ(SelectedId(), 1);
  carousel->OpenSheshaShop(carousel->gameData[0], 0);
  EXPECT_EQ(modes().calls, std::vector<std::string>{"SheeshaPanelInit 0"});
  EXPECT_TRUE(carousel->IsSheeshaPanelOpen());
  // The tap area and the card's own gesture are both switched off at once, so no touch can move
  // the track or start a game behind the panel.
  EXPECT_FALSE(carousel->TapGestureLevel->object().activeSelf());
  EXPECT_FALSE(carousel->gameEntries[0]->RoomGesture->enabled());
  // The neighbouring cards are checked 0.6 s later, as they leave with an animation and are
  // switched off at its end.
  engine.RunUntil([] { return false; }, 0.6);
  EXPECT_FALSE(carousel->gameEntries[1]->object().activeSelf());
  EXPECT_FALSE(carousel->gameEntries[2]->object().activeSelf());

  ASSERT_TRUE(carousel->QuitBtn->Click());
  EXPECT_EQ(modes().calls.back(), "SheeshaPanelClose");
  EXPECT_EQ(LevelSelectorScreen::Instance, carousel) << "Close closed the panel, not the carousel";

  // The fake link records the close request but has no panel that could answer, so the test makes
  // the call that reports it closed.
  carousel->OnSheesheShopClosed(carousel->gameEntries[0]->object());
  // The track stays blocked while the cards come back and is freed when that animation ends, here
  // within 0.7 s.
  EXPECT_TRUE(carousel->motion()->blockCarrouselMovement);
  engine.RunUntil([] { return false; }, 0.7);
  EXPECT_FALSE(carousel->motion()->blockCarrouselMovement);
  EXPECT_FALSE(carousel->IsSheeshaPanelOpen());
  EXPECT_TRUE(carousel->TapGestureLevel->object().activeSelf());
  EXPECT_TRUE(carousel->gameEntries[2]->object().activeSelf());
  EXPECT_TRUE(carousel->gameEntries[0]->RoomGesture->enabled());
  // Opening the panel moves and scales the card, so it must be back at the centre and at full
  // size, or the next tap on it would be judged as off centre.
  EXPECT_NEAR(carousel->gameEntries[0]->transform().localPosition().x, 0, 0.5f);
  EXPECT_NEAR(carousel->gameEntries[0]->transform().localScale().x, 1, 1e-4f);
}

TEST_F(LevelSelectorScreenTest, AWornBoosterIsTakenOffBeforeThePanelOpens) {
  UserPrefs::GameData.FFA = std::vector<GameDataBO>{Room(1, 100)};
  UserPrefs::GameData.Premium = std::vector<GameDataBO>{};
  Open();
  // Set after Open, so the card was filled without this booster and the panel's opening has to
  // read the current value.
  UserPrefs::GameSettings.equipSheeshaID = 1004;
  carousel->OpenSheshaShop(carousel->gameData[0], 0);
  // The panel is set up first and the booster taken off second; the order of the two calls is part
  // of what is checked.
  EXPECT_EQ(modes().calls, (std::vector<std::string>{"SheeshaPanelInit 0", "SheeshaPanelUnEquip"}));
  // The loading call comes after a delay that ends within 1.2 s, so it is looked for as the last
  // call and not among the first.
  engine.RunUntil([] { return false; }, 1.2);
  EXPECT_EQ(modes().calls.back(), "SheeshaPanelCreateLoading");
  EXPECT_EQ(carousel->gameEntries[0]->BoosterSprite->spriteName(), "ShadowShesha");
}

TEST_F(LevelSelectorScreenTest, QuitGoesBackToTheHomeScreenAndClearsTheReopenFlags) {
  UserPrefs::GameData.FFA = std::vector<GameDataBO>{Room(1, 100)};
  UserPrefs::GameData.Premium = std::vector<GameDataBO>{};
  // Both flags ask for a return to this screen. Leaving them set after a quit would open the rooms
  // again from the home screen.
  UserPrefs::forceOpenVIP = true;
  UserPrefs::forceOpenRoomSel = true;
  Open();
  ASSERT_TRUE(carousel->QuitBtn->Click());
  engine.RunFrames(1);
  EXPECT_EQ(home->FindChild("RoomChoiceScreen"), nullptr);
  EXPECT_EQ(LevelSelectorScreen::Instance, nullptr);
  // The cards' static pointer goes together with the carousel, so nothing can call through it into
  // a destroyed screen.
  EXPECT_EQ(LevelSelectorGameEntry::CAROUSEL, nullptr);
  EXPECT_FALSE(UserPrefs::forceOpenVIP);
  EXPECT_FALSE(UserPrefs::forceOpenRoomSel);
  EXPECT_TRUE(Logged("GUI:LevelSelector:Close"));
}

TEST_F(LevelSelectorScreenTest, ASecondCarouselClosesItselfAndTheFirstStays) {
  UserPrefs::GameData.FFA = std::vector<GameDataBO>{Room(1, 100)};
  UserPrefs::GameData.Premium = std::vector<GameDataBO>{};
  Open();
  LevelSelectorScreen* first = carousel;
  SceneObject* second = platform::Resources::Instantiate(LevelSelectorScreen::kLayout, home);
  ASSERT_NE(second, nullptr);
  // The second carousel needs a frame or two to notice the first and go.
  engine.RunFrames(2);
  EXPECT_EQ(LevelSelectorScreen::Instance, first);
  // A single child left under the home screen shows that the second object itself is gone, and not
  // merely its component.
  EXPECT_EQ(home->transform().childCount(), 1);
}

TEST_F(LevelSelectorScreenTest, TheStoreButtonsOpenTheirPagesAndTheOffers) {
  UserPrefs::GameData.FFA = std::vector<GameDataBO>{Room(1, 100)};
  UserPrefs::GameData.Premium = std::vector<GameDataBO>{};
  Open();
  modes().calls.clear();
  ASSERT_TRUE(carousel->AddLeaves->Click());
  ASSERT_TRUE(carousel->AddCrystals->Click());
  ASSERT_TRUE(carousel->ShopBtn->Click());
  ASSERT_TRUE(carousel->AddVIP->Click());
  carousel->InfoBtnClicked();
  carousel->ShishaSelectorClicked();
  // The calls stand in the order of the presses: coins page 3, crystals page 2, the shop without a
  // page, the offer, then page 4 from the info button and page 0 from the booster selector.
  EXPECT_EQ(modes().calls,
            (std::vector<std::string>{"OpenStore 3 page", "OpenStore 2 page", "OpenStore - shop",
                                      "OpenSubscriptionPopup", "OpenStore 4 page", "OpenStore 0 page"}));
  EXPECT_TRUE(Logged("GUI:GameSelectionScreen:buycoinsBtn"));
  EXPECT_TRUE(Logged("GUI:GameSelectionScreen:buycrystalsBtn"));
  EXPECT_TRUE(Logged("GUI:GameSelectionScreen:shopBtn"));
  EXPECT_TRUE(Logged("GUI:LevelSelector:VIPStore:InfoBtn"));
  EXPECT_TRUE(carousel->_isSheeshaClicked);

  // A VIP member's info is a dialog; a subscriber gets no second offer.
  UserPrefs::MemberInfo.isPremium = true;
  // With VIP and a subscription the two buttons change their behaviour: the info button shows a
  // dialog instead of a store page, and the VIP button does nothing, so the single dialog comes
  // from the info button.
  UserPrefs::MemberInfo.PremiumSubscriptionActive = true;
  modes().calls.clear();
  carousel->InfoBtnClicked();
  ASSERT_TRUE(carousel->AddVIP->Click());
  engine.RunFrames(1);
  EXPECT_TRUE(modes().calls.empty());
  ASSERT_EQ(Dialogs().size(), 1u);
  EXPECT_EQ(Dialogs()[0]->Message->Text(), platform::Localization::Get("VIP_INFO"));
}

}  // namespace

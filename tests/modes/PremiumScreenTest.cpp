// The VIP rooms' screen opened by the real home screen from its real layout, on the manual clock:
// the cards the catalogue gives and their places on the track, drags through the real touch input,
// the snap after a release, the fee label, the gates of Play (level, sheesha, coins, VIP), the
// reopening after a game, and the glow's fade.
#include "modes/PremiumScreen.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include "core/GameManager.h"
#include "core/UserPrefs.h"
#include "modes/GameSelectionScreen.h"
#include "modes/ParticleAnimate.h"
#include "modes/PremiumScreenGameSelect.h"
#include "platform/engine/Input.h"
#include "platform/engine/Material.h"
#include "platform/engine/ParticleSystem.h"
#include "platform/engine/Renderer.h"
#include "platform/engine/Resources.h"
#include "platform/engine/Scene.h"
#include "platform/engine/SceneObject.h"
#include "platform/text/Localization.h"
#include "platform/widgets/Button.h"
#include "platform/widgets/Label.h"
#include "platform/widgets/Panel.h"
#include "platform/widgets/Sprite.h"
#include "platform/widgets/Toggle.h"
#include "platform/widgets/UIInput.h"
#include "platform/widgets/Widget.h"
#include "platform/widgets/gestures/Gesture.h"
#include "tests/support/GameTexts.h"
#include "tests/support/TestEngine.h"
#include "tests/support/links/FakeLinks.h"
#include "ui/dialogs/GenericDialogueBox.h"

namespace {

using platform::SceneObject;
using platform::Vector3;
using testing_support::Fake;
using testing_support::FakeModes;
using testing_support::FakeServices;
using testing_support::TestEngine;
using State = GameManager::GameState;

// The derived fields let one fee and one picture fix several expectations: VipRoom(11, 20, 500)
// gives theme 120 and a coin prize of 1000, which the start-up test looks for in the game
// settings. No crystal amounts are set here, so a crystal room has to add them afterwards.
GameDataBO VipRoom(int settingId, int picture, int fee, int minLevel = 1) {
  GameDataBO room;
  room.KolvisaGameTypeSettingsId = settingId;
  room.ThemeURLHi = picture;
  room.ThemeID = picture + 100;
  room.EntryGL = fee;
  room.WinGL = fee * 2;
  room.MinQuorinLevel = minLevel;
  room.gameMode = GameSettingsBO::GAME_MODE::VIP;
  return room;
}

// Rooms of pictures 20, 0 (no card), 21 and 25.
std::vector<GameDataBO> FourRooms() {
  // The gap in second place pulls the card index and the catalogue index apart: cards 0, 1 and 2
  // stand for catalogue entries 0, 2 and 3, with setting ids 11, 13 and 14. Code that mixes up the
  // two indices fails the tests that use these rooms.
  return {VipRoom(11, 20, 500), VipRoom(12, 0, 700), VipRoom(13, 21, 1500), VipRoom(14, 25, 3000)};
}

// The engine is declared first, so it is built before the other members and destroyed after them,
// the reference to the home screen's root included. The home and screen pointers are plain
// observers: a test that destroys the home screen has to null the home pointer itself before it
// opens again.
struct PremiumScreenTest : ::testing::Test {
  TestEngine engine;
  GameManager* manager = nullptr;
  SceneObject* dialogRoot = nullptr;
  platform::Ref<SceneObject> root;
  GameSelectionScreen* home = nullptr;
  PremiumScreen* screen = nullptr;
  std::vector<std::string> events;

  void SetUp() override {
    ASSERT_TRUE(testing_support::UseGameTextsInEnglish());
    manager = &SceneObject::Create("GameManager").AddComponent<GameManager>();
    dialogRoot = &testing_support::CreateDialogueRoot();
    // Each design event's name is appended here, and Sent searches the list. The callback holds
    // this fixture's address, so it is only good while the fixture lives.
    Fake<FakeServices>().designEvent = [this](std::string_view name) { events.emplace_back(name); };
    Fake<FakeModes>();
    GameSelectionScreen::shouldHandleConnection = false;
    UserPrefs::LevelsInfo = std::vector<LevelInfoBO>{LevelInfoBO{}};
    // Defaults that pass the gates of Play for the plain rooms: level 5 beats their minimum of 1
    // but not the 8 used for locked rooms, and 100,000 coins cover the dearest fee of 3000. A
    // gate's test lowers one of these or raises what the room asks.
    UserPrefs::MemberInfo.Level = 5;
    UserPrefs::MemberInfo.GrapeLeaves = 100000;
    UserPrefs::MemberInfo.isPremium = true;
    UserPrefs::GameData.Premium = FourRooms();
  }

  // The home screen, which opens the VIP screen itself when a game asks it to.
  void BuildHome() {
    SceneObject* made = platform::Resources::Instantiate("MenusPrefab/GameSelectionScreen");
    ASSERT_NE(made, nullptr);
    root = platform::Ref<SceneObject>(made);
    home = made->GetComponentInChildren<GameSelectionScreen>();
    ASSERT_NE(home, nullptr);
    engine.RunFrames(2);
    manager->SetCurrentGameState(State::GAMESELECTIONSCREEN);
  }

  void FindScreen() {
    SceneObject* opened = home->object().FindChild("PremiumScreen");
    ASSERT_NE(opened, nullptr);
    screen = opened->GetComponent<PremiumScreen>();
    ASSERT_NE(screen, nullptr);
  }

  // The home screen's VIP button, as a player presses it.
  void Open() {
    // An existing home screen is kept, so a test can call BuildHome first and change settings
    // before the VIP screen opens. Nulling the home pointer is what makes the next call build a
    // fresh one.
    if (!home) BuildHome();
    // Clearing first means that Sent answers only for this opening and what follows it, not for
    // events raised while the home screen was built.
    events.clear();
    home->PremiumRoomModeBtnClicked();
    engine.RunFrames(2);
    FindScreen();
  }

  FakeModes& modes() { return Fake<FakeModes>(); }
  PremiumScreenGameSelect& Card(int i) const { return *screen->LevelsSelectors[static_cast<std::size_t>(i)]; }
  static float X(const PremiumScreenGameSelect& card) { return card.transform().localPosition().x; }
  static float Scale(const PremiumScreenGameSelect& card) { return card.transform().localScale().x; }
  static float Alpha(const PremiumScreenGameSelect& card) { return card.CardPanel->alpha(); }
  static float Glow(const PremiumScreenGameSelect& card) {
    const auto& renderers = card.ParticleVFX->renderers();
    // With no renderers the answer is -1, which no expected alpha equals, so a missing glow fails
    // the comparison instead of reading the front of an empty list.
    return renderers.empty() ? -1 : renderers.front()->material().GetColor("_TintColor").a;
  }
  float KeyX(int i) const {
    // Key point 2 is the centre of the track and key point 3 the place to its right; the distance
    // between them is the spacing that levelItemStep holds.
    return screen->KeyPoints[static_cast<std::size_t>(i)]->transform().localPosition().x;
  }
  bool Sent(std::string_view event) const {
    return std::find(events.begin(), events.end(), event) != events.end();
  }
  bool OnTable() const { return manager->GetCurrentGameState() == State::GAMEPLAYSCCREEN; }
  std::vector<GenericDialogueBox*> Dialogs() const {
    return dialogRoot->GetComponentsInChildren<GenericDialogueBox>(false);
  }
  std::string DialogMessage() const {
    const std::vector<GenericDialogueBox*> open = Dialogs();
    // No open dialogue reads as an empty text, so a comparison with an expected message fails
    // cleanly. With several open, the first one found is read.
    return open.empty() ? std::string() : open.front()->Message->Text();
  }
  std::string Fee() const { return screen->EntryFee->Text(); }

  platform::Vector2 SurfacePoint() const {
    const auto at = platform::UIInput::ScreenPointOf(screen->TapGestureLevel->object());
    // EXPECT is used because gtest's ASSERT macros return without a value and so compile only in
    // void functions. If the surface has no screen point, the failure is recorded and the caller
    // goes on with a default point.
    EXPECT_TRUE(at.has_value());
    return at.value_or(platform::Vector2{});
  }
  // Walks the selection one card to the right with the arrow, waiting out the snap.
  void Right() {
    screen->OnButtonRight();
    // The wait matters when calls follow each other: the arrows are ignored while a snap is
    // running, so a second press made too early would be lost. The limit turns a snap that never
    // ends into a failure.
    ASSERT_TRUE(engine.RunUntil([&] { return !screen->isSlidingByCoroutine; }, 2));
  }
  // Three lists have to agree before a sheesha counts as worn. For product 217 the closet holds
  // item 1117, the wardrobe points to closet item 1117 and product 217, and the sheesha list has
  // an entry whose own id is 217. Each list is replaced, so one sheesha is worn at a time.
  void Wear(int productId) {
    ClosetItemsBO owned;
    owned.Id = 900 + productId;
    owned.ProductId = productId;
    owned.IsWearing = true;
    owned.Name = "Sheesha " + std::to_string(productId);
    UserPrefs::Closet.ClosetItems = std::vector<ClosetItemsBO>{owned};
    ItemsBO worn;
    worn.ClosetItemId = owned.Id;
    worn.ProductId = productId;
    UserPrefs::MemberInfo.Wardrobe.Items = std::vector<ItemsBO>{worn};
    ClosetItemsBO listed = owned;
    listed.Id = productId;
    UserPrefs::ShishaItems = std::vector<ClosetItemsBO>{listed};
  }
};

TEST_F(PremiumScreenTest, StartUpBuildsACardPerPicturedRoomWithTheFirstCentred) {
  // The keys count catalogue entries from 1, so the three cards read VIP1, VIP3 and VIP4. The 70
  // belongs to the room without a card and would show up on the second card if card positions were
  // used instead.
  UserPrefs::PlayersOnline.Data = {{"VIP1", {7, 1}}, {"VIP2", {70, 1}}, {"VIP3", {9, 1}}, {"VIP4", {4, 1}}};
  Open();

  ASSERT_EQ(screen->LevelsSelectors.size(), 3u) << "the room without a picture has no card";
  EXPECT_EQ(screen->premiumRoomCount, 3);
  EXPECT_EQ(screen->currentIndex, 0);
  EXPECT_FLOAT_EQ(screen->levelItemStep, KeyX(3) - KeyX(2));
  const int premiumIds[] = {0, 2, 3};
  const int pictures[] = {20, 21, 25};
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(Card(i).object().name(), "PremiumRoom" + std::to_string(i));
    EXPECT_EQ(Card(i).Index, i);
    EXPECT_EQ(Card(i).PremiumId, premiumIds[i]) << "the catalogue's index";
    EXPECT_EQ(Card(i).CurrentPositionIndex, i + 2);
    EXPECT_EQ(Card(i).RoomID, pictures[i]);
    EXPECT_EQ(Card(i).CardSprite->spriteName(), std::to_string(pictures[i]));
    EXPECT_NE(Card(i).CardSprite->sprite(), nullptr) << "the VIP card atlas has picture " << pictures[i];
  }
  // The first card at the centre at full size, the second on the next key point, the third beyond.
  EXPECT_FLOAT_EQ(X(Card(0)), KeyX(2));
  EXPECT_FLOAT_EQ(Scale(Card(0)), 1);
  EXPECT_FLOAT_EQ(Alpha(Card(0)), 1);
  EXPECT_FLOAT_EQ(X(Card(1)), KeyX(3));
  // Size and opacity fall with distance from the centre: 1 and 1 at the centre, 0.6 and 0.5 one
  // spacing away, 0 and 0 at two spacings. The glow fades faster, from 0.5 at the centre to
  // nothing one spacing away.
  EXPECT_FLOAT_EQ(Scale(Card(1)), 0.6f);
  EXPECT_FLOAT_EQ(Alpha(Card(1)), 0.5f);
  EXPECT_FLOAT_EQ(X(Card(2)), KeyX(2) + 2 * (KeyX(3) - KeyX(2)));
  EXPECT_FLOAT_EQ(Scale(Card(2)), 0);
  EXPECT_FLOAT_EQ(Alpha(Card(2)), 0);
  EXPECT_FLOAT_EQ(Glow(Card(0)), 0.5f);
  EXPECT_FLOAT_EQ(Glow(Card(1)), 0);
  EXPECT_FALSE(screen->LeftScrollButton->object().activeSelf());
  EXPECT_TRUE(screen->RightScrollButton->object().activeSelf());
  EXPECT_TRUE(Card(2).BuggatiSheeshaMessage->activeSelf()) << "room 25's sheesha note";
  EXPECT_FALSE(Card(0).BuggatiSheeshaMessage->activeSelf());

  const GameSettingsBO& settings = UserPrefs::GameSettings;
  EXPECT_EQ(settings.gameMode, GameSettingsBO::GAME_MODE::VIP);
  EXPECT_EQ(settings.GameTypeSetting, 11);
  EXPECT_EQ(settings.ThemeID, 120);
  EXPECT_EQ(settings.EntryFeeCoins, 500);
  EXPECT_EQ(settings.CoinsPrize, 1000);
  EXPECT_EQ(settings.WinScore, 2);
  EXPECT_EQ(settings.gameTypeName, "Single");
  EXPECT_TRUE(screen->btn0->value());
  EXPECT_FALSE(screen->btn31->value());
  EXPECT_EQ(screen->GrapeLeavesLbl->Text(), "100,000");
  EXPECT_TRUE(Sent("GUI:PremiumPreparescreen:Loaded"));

  // Online counts by catalogue position, refreshed every 5 s.
  EXPECT_EQ(Card(0).OnlinePlayersLabel->Text(), "7");
  EXPECT_EQ(Card(1).OnlinePlayersLabel->Text(), "9");
  EXPECT_EQ(Card(2).OnlinePlayersLabel->Text(), "4");
  // Both values change at once to tell the two refresh periods apart. After 2.1 s the wallet has
  // been read again while the count still says 9; 3 s later, past the 5 s mark, the count turns to
  // 33.
  UserPrefs::PlayersOnline.Data["VIP3"] = {33, 2};
  UserPrefs::MemberInfo.GrapeLeaves = 2500;
  engine.Step(2.1);
  EXPECT_EQ(screen->GrapeLeavesLbl->Text(), "2,500") << "the wallet every 2 s";
  EXPECT_EQ(Card(1).OnlinePlayersLabel->Text(), "9");
  engine.Step(3);
  EXPECT_EQ(Card(1).OnlinePlayersLabel->Text(), "33");
}

TEST_F(PremiumScreenTest, DragsPastEitherEndStopAtTheCentreAndTheReleaseSelects) {
  Open();
  const platform::Vector2 at = SurfacePoint();
  // A frame is run after each touch call so that the gesture sees down, move and up as separate
  // steps. Moves are given as positions on the screen, so both drags below are measured from this
  // same starting point.
  platform::Input::TouchDown(0, at);
  engine.RunFrames(1);
  platform::Input::TouchMove(0, {at.x + 300, at.y});
  engine.RunFrames(1);
  EXPECT_FLOAT_EQ(X(Card(0)), KeyX(2)) << "the first card never passes right of the centre";
  // The second card staying on its key point shows that the whole track stops, not just the card
  // that reached the limit.
  EXPECT_FLOAT_EQ(X(Card(1)), KeyX(3));

  platform::Input::TouchMove(0, {at.x - 3000, at.y});
  engine.RunFrames(1);
  EXPECT_FLOAT_EQ(X(Card(2)), KeyX(2)) << "the last card never passes left of the centre";
  EXPECT_FLOAT_EQ(Scale(Card(2)), 1);
  // The first card is two full spacings left of the centre, so the spacing holds even when the
  // drag asked for far more than the track allows.
  EXPECT_FLOAT_EQ(X(Card(0)), KeyX(2) - 2 * screen->levelItemStep);
  platform::Input::TouchUp(0, {at.x - 3000, at.y});
  engine.RunFrames(1);
  EXPECT_EQ(screen->currentIndex, 2);
  // Card 2 is catalogue entry 3, hence setting id 14. The release has to store the room's own id
  // and not the card's number.
  EXPECT_EQ(UserPrefs::GameSettings.GameTypeSetting, 14);
  EXPECT_TRUE(screen->LeftScrollButton->object().activeSelf());
  EXPECT_FALSE(screen->RightScrollButton->object().activeSelf());
}

TEST_F(PremiumScreenTest, AReleaseBetweenCardsSnapsTheNearerInTenthsAHundredthApartIgnoringPresses) {
  Open();
  const float step = screen->levelItemStep;
  ASSERT_GT(step, 0);
  const platform::Vector2 at = SurfacePoint();
  platform::Input::TouchDown(0, at);
  engine.RunFrames(1);
  // Six tenths of the way to the second card, then the finger lifts where it stopped.
  platform::Input::TouchMove(0, {at.x - 0.6f * step, at.y});
  engine.RunFrames(1);
  platform::Input::TouchUp(0, {at.x - 0.6f * step, at.y});
  engine.RunFrames(1);

  EXPECT_EQ(screen->currentIndex, 1) << "the nearer card is selected at the release";
  EXPECT_EQ(UserPrefs::GameSettings.GameTypeSetting, 13);
  ASSERT_TRUE(screen->isSlidingByCoroutine);
  const float before = X(Card(1));
  screen->OnButtonRight();
  screen->OnButtonLeft();
  EXPECT_EQ(screen->currentIndex, 1) << "the arrows wait for the snap";

  // Each step is a tenth of the spacing, 0.01 s after the last.
  std::vector<float> seen{before};
  // Ten rounds are more than the four or so moves need, so a snap that never finishes leaves the
  // loop and fails the check after it instead of hanging the test.
  for (int i = 0; i < 10 && screen->isSlidingByCoroutine; ++i) {
    engine.Step(0.01);
    seen.push_back(X(Card(1)));
  }
  EXPECT_FALSE(screen->isSlidingByCoroutine);
  EXPECT_FLOAT_EQ(X(Card(1)), KeyX(2));
  ASSERT_GE(seen.size(), 4u);
  // The last move is left out because it ends on the centre and may be shorter than a tenth. The
  // moves before it are each compared with the position seen just before.
  for (std::size_t i = 1; i + 1 < seen.size(); ++i)
    EXPECT_NEAR(seen[i - 1] - seen[i], step / 10, 0.01) << "step " << i;
  EXPECT_FLOAT_EQ(Scale(Card(1)), 1);
}

TEST_F(PremiumScreenTest, WithoutASpacingTheSnapMovesInOneGo) {
  Open();
  // A tenth of a zero spacing is zero, so moving by tenths could never close the gap to the
  // centre. The handlers are called directly here, which leaves the touch input out of the case.
  screen->levelItemStep = 0;
  screen->onTouchMoved({-100, 0});
  screen->onTouchEnded({0, 0});
  engine.RunFrames(1);
  EXPECT_FALSE(screen->isSlidingByCoroutine);
  EXPECT_FLOAT_EQ(X(Card(0)), KeyX(2));
}

// One row gives the member and the room, then what the play button must show. The last field is
// the label's expected local x, since the text shifts when the coin or lock beside it is not part
// of the layout.
struct FeeCase {
  const char* name;
  bool vip;
  int fee;
  int minLevel;
  const char* label;
  bool coinShown;
  bool lockShown;
  float x;
};

class PremiumScreenFeeTest : public PremiumScreenTest, public ::testing::WithParamInterface<FeeCase> {};

TEST_P(PremiumScreenFeeTest, TheFeeLabelShowsThousandsALockOrPlay) {
  const FeeCase& c = GetParam();
  UserPrefs::MemberInfo.isPremium = c.vip;
  // The arena flag is set for the member without VIP only, as in the VIP page test below. The
  // screen must still open for that row, because Open fails the test when it finds none.
  UserPrefs::GameData.VIPArenaOpened = !c.vip;
  UserPrefs::GameData.Premium = std::vector<GameDataBO>{VipRoom(11, 20, c.fee, c.minLevel)};
  Open();
  EXPECT_EQ(Fee(), c.label);
  EXPECT_EQ(screen->EntryFeeSprite->object().activeSelf(), c.coinShown);
  EXPECT_EQ(screen->LockSprite->object().activeSelf(), c.lockShown);
  EXPECT_FLOAT_EQ(screen->EntryFee->transform().localPosition().x, c.x);
  EXPECT_FLOAT_EQ(screen->EntryFee->transform().localPosition().y, -4);
}

// The short form starts above 1000, not at it: 1000 stays as it is and 1500 becomes 1.5K. The last
// two rows have the same fee and level, yet only the VIP member sees the lock; without VIP the
// label says Play, so that check outranks the level. Row names end up in the test names and so
// must be unique and alphanumeric.
INSTANTIATE_TEST_SUITE_P(Fees, PremiumScreenFeeTest,
                         ::testing::Values(FeeCase{"Below1000", true, 999, 1, "999", true, false, -5},
                                           FeeCase{"Exactly1000", true, 1000, 1, "1000", true, false, -5},
                                           FeeCase{"Thousands", true, 1500, 1, "1.5K", true, false, -5},
                                           FeeCase{"Free", true, 0, 1, "Play", false, false, -5},
                                           FeeCase{"LevelTooLow", true, 1500, 8, "", false, true, -5},
                                           FeeCase{"NotVip", false, 1500, 8, "Play", false, false, 15}),
                         [](const auto& param) { return std::string(param.param.name); });

TEST_F(PremiumScreenTest, PlayBelowTheRoomsLevelShowsTheLevelToReach) {
  UserPrefs::GameData.Premium = std::vector<GameDataBO>{VipRoom(11, 20, 500, 8)};
  Open();
  EXPECT_TRUE(Card(0).LockBg->activeSelf());
  EXPECT_EQ(Card(0).LevelLabel->Text(), "Level 8");
  screen->PlayBtnClicked();
  engine.RunFrames(2);
  EXPECT_EQ(DialogMessage(), "Reach level 8 to play here.");
  EXPECT_FALSE(OnTable());
  // The level gate turns the player away before the play event is sent. The coin gate comes later:
  // in the test with too few coins the same event is recorded although no game starts.
  EXPECT_FALSE(Sent("GUI:PremiumPreparescreen:PlayBtn"));
}

TEST_F(PremiumScreenTest, ALockedCardTakesTurnsBetweenPrizeAndLockAndTheNotesTakeTurnsToo) {
  // Picture 25 brings the sheesha note and level 8 against the member's 5 brings the lock, so a
  // single card runs both alternations at once.
  UserPrefs::GameData.Premium = std::vector<GameDataBO>{VipRoom(11, 25, 500, 8)};
  Open();
  PremiumScreenGameSelect& card = Card(0);
  auto alpha = [](const platform::Ref<SceneObject>& at) {
    return at->GetComponent<platform::Widget>()->alpha();
  };
  // Restarted on the card with both notes up, as a layout showing the chat note has it.
  card.ChatDisabledObject->SetActive(true);
  card.SetGameValue(25, "1000", "500", 0, 8);
  // The samples fall a little after each half second, so a fade that ends on a late frame has
  // still finished when its alpha is read.
  engine.Step(0.55);
  EXPECT_NEAR(alpha(card.LockBg), 0, 0.01) << "the lock fades out first";
  engine.Step(0.55);
  EXPECT_NEAR(alpha(card.PrizeBg), 1, 0.01);
  engine.Step(2.5);  // 3.6 s: the prize has faded out
  EXPECT_NEAR(alpha(card.PrizeBg), 0, 0.01);
  engine.Step(0.55);  // 4.15 s: the lock is back
  EXPECT_NEAR(alpha(card.LockBg), 1, 0.05);

  // The notes: the sheesha note alone at 2 s, the chat note alone 2 s later, and so on.
  card.ChatDisabledObject->SetActive(true);
  // The first part has run for over 4 s, with the notes already taking turns. Showing the chat
  // note and setting the values again starts the turns from zero, so the times below count from
  // here.
  card.SetGameValue(25, "1000", "500", 0, 8);
  // Each wait ends on the first frame past it, so a frame's lateness adds up turn by turn.
  engine.Step(2.2);
  EXPECT_TRUE(card.BuggatiSheeshaMessage->activeSelf());
  EXPECT_FALSE(card.ChatDisabledObject->activeSelf());
  engine.Step(2);
  EXPECT_FALSE(card.BuggatiSheeshaMessage->activeSelf());
  EXPECT_TRUE(card.ChatDisabledObject->activeSelf());
  engine.Step(2);
  EXPECT_TRUE(card.BuggatiSheeshaMessage->activeSelf());
}

TEST_F(PremiumScreenTest, TheSheeshaRoomAdmitsOnlyItsSheeshaOrNone) {
  struct Case {
    int wearing;  // 0: none
    bool plays;
  };
  // The case without a sheesha comes after 218 on purpose of order: it also shows that the id
  // equipped in the round before is not carried over into the settings.
  for (const Case c : {Case{217, false}, Case{218, true}, Case{0, true}}) {
    SCOPED_TRACE(c.wearing);
    if (c.wearing) Wear(c.wearing);
    Open();
    // Two steps lead to card 2, which is room 25. Its fee of 3000 and level of 1 are within the
    // member's means, so the sheesha alone decides whether the game starts.
    Right();
    Right();
    ASSERT_EQ(Card(screen->currentIndex).RoomID, 25);
    EXPECT_EQ(UserPrefs::GameSettings.equipSheeshaID, c.wearing);
    screen->PlayBtnClicked();
    engine.RunFrames(2);
    EXPECT_EQ(OnTable(), c.plays);
    if (c.plays) {
      EXPECT_TRUE(Dialogs().empty());
      EXPECT_TRUE(UserPrefs::GameSettings.isPremium);
      EXPECT_EQ(UserPrefs::GameSettings.gameType, GameSettingsBO::GAMETYPE::PREMIUM_PLAY);
      EXPECT_FALSE(UserPrefs::GameSettings.PlayWithCrystal);
      EXPECT_FALSE(UserPrefs::LiveGame().GameReady);
      EXPECT_EQ(platform::Scene::FindWithTag(PremiumScreen::kTag), nullptr) << "the screen is gone";
    } else {
      EXPECT_EQ(DialogMessage(), platform::Localization::Get("Only_Dubai"));
    }
    // The next case starts from a fresh home screen.
    for (GenericDialogueBox* box : Dialogs()) platform::Destroy(&box->object());
    platform::Destroy(root.get());
    // The old home screen is being destroyed, so the pointer is nulled to make Open build another.
    // The game state is set back because a case that plays has left it on the table, and the worn
    // items are reset so that the last case starts with none.
    home = nullptr;
    engine.RunFrames(2);
    manager->SetCurrentGameState(State::GAMESELECTIONSCREEN);
    UserPrefs::Closet.ClosetItems.reset();
    UserPrefs::MemberInfo.Wardrobe.Items.reset();
  }
}

TEST_F(PremiumScreenTest, TheWornSheeshaShowsItsPictureAndAnIdBeyondThePicturesShowsNone) {
  Wear(215);
  Open();
  EXPECT_TRUE(screen->SheeshaActiveContainer->activeSelf());
  EXPECT_FALSE(screen->SheeshaInactiveContainer->activeSelf());
  EXPECT_EQ(screen->NameShesha->Text(), "Sheesha 215");
  // Product 215 lights picture 2, so the pictures stand for products from 213 on. The product worn
  // below is 213 plus the number of pictures, the first id past the end, where indexing without a
  // bounds check would overrun the list.
  for (std::size_t i = 0; i < screen->SheeshaTextures.size(); ++i)
    EXPECT_EQ(screen->SheeshaTextures[i]->activeSelf(), i == 2) << i;

  // The first sheesha's id is cleared so that it cannot stand in for the second one when
  // InitSheesha runs again on the open screen.
  UserPrefs::GameSettings.equipSheeshaID = 0;
  Wear(213 + static_cast<int>(screen->SheeshaTextures.size()));
  screen->InitSheesha();
  for (std::size_t i = 0; i < screen->SheeshaTextures.size(); ++i)
    EXPECT_FALSE(screen->SheeshaTextures[i]->activeSelf()) << i;
}

TEST_F(PremiumScreenTest, TooFewCoinsOpenTheCoinRefillForTheFee) {
  // One coin short of the first room's 500, the closest amount that must still be refused.
  UserPrefs::MemberInfo.GrapeLeaves = 499;
  Open();
  screen->PlayBtnClicked();
  engine.RunFrames(1);
  EXPECT_FALSE(OnTable());
  ASSERT_FALSE(modes().calls.empty());
  EXPECT_EQ(modes().calls.back(), "OpenCurrencyRefill 1 500");
  EXPECT_TRUE(Sent("GUI:PremiumPreparescreen:PlayBtn"));
}

// A room that charges and pays crystals only: its card, the fee on the play button, what the table
// is told and the wallet play looks at are all in crystals; a coin room beside it keeps its coins.
TEST_F(PremiumScreenTest, ACrystalRoomShowsChargesAndRefillsItsFeeInCrystals) {
  GameDataBO crystals = VipRoom(14, 21, 0);
  crystals.EntryCr = 5;
  crystals.WinCr = 9;
  UserPrefs::GameData.Premium = std::vector<GameDataBO>{VipRoom(11, 20, 1500), crystals};
  // One crystal short of the fee of 5, while the wallet holds 100,000 coins. Play must look at the
  // wallet that matches the fee: looking at coins would let the player in.
  UserPrefs::MemberInfo.Crystals = 4;
  Open();
  EXPECT_EQ(Card(0).EntryLabel->Text(), "1,500");
  EXPECT_EQ(Card(0).EntryIcon->spriteName(), "Coin");
  EXPECT_EQ(Card(0).PrizeIcon->spriteName(), "Coin");
  EXPECT_EQ(Card(1).EntryLabel->Text(), "5");
  EXPECT_EQ(Card(1).EntryIcon->spriteName(), "Crystal");
  EXPECT_EQ(Card(1).PrizeLabel->Text(), "9");
  EXPECT_EQ(Card(1).PrizeIcon->spriteName(), "Crystal");
  EXPECT_EQ(Fee(), "1.5K");
  EXPECT_EQ(screen->EntryFeeSprite->spriteName(), "Coin");

  Right();
  EXPECT_EQ(Fee(), "5");
  EXPECT_TRUE(screen->EntryFeeSprite->object().activeSelf());
  EXPECT_EQ(screen->EntryFeeSprite->spriteName(), "Crystal");
  // This is a reference, so the check of PlayWithCrystal at the end reads the value after the
  // second press and not a copy taken here.
  const GameSettingsBO& settings = UserPrefs::GameSettings;
  EXPECT_EQ(settings.GameTypeSetting, 14);
  EXPECT_EQ(settings.EntryFeeCoins, 0);
  EXPECT_EQ(settings.EntryFeeCrystals, 5);
  EXPECT_EQ(settings.CoinsPrize, 0);
  EXPECT_EQ(settings.CrystalsPrize, 9);

  screen->PlayBtnClicked();
  engine.RunFrames(1);
  EXPECT_FALSE(OnTable()) << "100,000 coins do not pay a crystal fee";
  ASSERT_FALSE(modes().calls.empty());
  EXPECT_EQ(modes().calls.back(), "OpenCurrencyRefill 2 5");

  // Exactly the fee is enough. The refused press left the screen open, so the same room can be
  // played without opening it again.
  UserPrefs::MemberInfo.Crystals = 5;
  screen->PlayBtnClicked();
  engine.RunFrames(1);
  EXPECT_TRUE(OnTable());
  EXPECT_TRUE(settings.PlayWithCrystal);
}

TEST_F(PremiumScreenTest, AMemberWithoutVipLandsOnTheVipPageFromPlayInfoAndSheesha) {
  UserPrefs::MemberInfo.isPremium = false;
  UserPrefs::GameData.VIPArenaOpened = true;
  struct Case {
    const char* event;
    void (PremiumScreen::*press)();
  };
  for (const Case c :
       {Case{"GUI:PremiumPreparescreen:VIPStore:PlayBtn", &PremiumScreen::PlayBtnClicked},
        Case{"GUI:PremiumPreparescreen:VIPStore:InfoBtn", &PremiumScreen::InfoBtnClicked},
        Case{"GUI:PremiumPreparescreen:VIPStore:SheeshaBtn", &PremiumScreen::ShishaSelectorClicked}}) {
    SCOPED_TRACE(c.event);
    // One screen serves all three buttons, since none of them closes it. The recorded calls and
    // events are cleared before each press so that the count of one belongs to that button alone.
    if (!screen) Open();
    modes().calls.clear();
    events.clear();
    (screen->*c.press)();
    engine.RunFrames(1);
    ASSERT_EQ(modes().calls.size(), 1u);
    EXPECT_EQ(modes().calls.front(), "OpenStore 4 page");
    EXPECT_TRUE(Sent(c.event));
    EXPECT_FALSE(OnTable());
    EXPECT_TRUE(Dialogs().empty());
    // The sheesha button sets this flag only when it opens the sheesha store. Left set here, it
    // would make the next Reinit skip a rebuild that is needed.
    EXPECT_FALSE(screen->_isSheeshaClicked);
  }
}

TEST_F(PremiumScreenTest, AVipMemberGetsTheInfoAndTheSheeshaStore) {
  Open();
  screen->InfoBtnClicked();
  engine.RunFrames(2);
  EXPECT_EQ(DialogMessage(), platform::Localization::Get("VIP_INFO"));
  screen->ShishaSelectorClicked();
  ASSERT_FALSE(modes().calls.empty());
  EXPECT_EQ(modes().calls.back(), "OpenStore 0 page nolayer");
  EXPECT_TRUE(screen->_isSheeshaClicked);
  screen->Reinit();
  EXPECT_FALSE(screen->_isSheeshaClicked) << "the rebuild after the sheesha store is skipped once";
  screen->ShopBtnClicked("Addcrystals");
  EXPECT_EQ(modes().calls.back(), "OpenStore 2 page");
  EXPECT_TRUE(Sent("GUI:GameSelectionScreen:buycrystalsBtn"));
  // A name that is not recognised still opens the store, on the general shop instead of a certain
  // page.
  screen->ShopBtnClicked("Other");
  EXPECT_EQ(modes().calls.back(), "OpenStore - shop");
}

TEST_F(PremiumScreenTest, AfterAGameTheVipScreenReopensOnTheRoomAndWinScore) {
  UserPrefs::GameData.Premium =
      std::vector<GameDataBO>{VipRoom(10, 20, 500), VipRoom(11, 21, 500), VipRoom(12, 25, 500)};
  // The flag and the settings of the game just played must be in place before the home screen is
  // built, because it opens the VIP screen itself. Setting id 12 is the third room, so card 2 has
  // to be centred.
  UserPrefs::forceOpenVIP = true;
  UserPrefs::GameSettings.GameTypeSetting = 12;
  UserPrefs::GameSettings.WinScore = 31;
  BuildHome();
  engine.RunFrames(2);
  FindScreen();

  EXPECT_EQ(screen->currentIndex, 2);
  EXPECT_FLOAT_EQ(X(Card(2)), KeyX(2));
  EXPECT_FLOAT_EQ(Scale(Card(2)), 1);
  EXPECT_TRUE(screen->btn31->value());
  EXPECT_FALSE(screen->btn0->value());
  EXPECT_EQ(UserPrefs::GameSettings.WinScore, 31);
  EXPECT_EQ(UserPrefs::GameSettings.gameTypeName, "31");
  EXPECT_EQ(UserPrefs::GameSettings.GameTypeSetting, 12);
  EXPECT_TRUE(screen->Win31Particle->isPlaying());

  screen->QuitBtnClicked();
  engine.RunFrames(1);
  // The same flag made the home screen open the VIP screen, so if it stayed set the next home
  // screen would do so again.
  EXPECT_FALSE(UserPrefs::forceOpenVIP) << "cleared when the screen goes";
  EXPECT_EQ(home->object().FindChild("PremiumScreen"), nullptr);
}

TEST_F(PremiumScreenTest, TheWinTargetTogglesSetTheScore) {
  Open();
  ASSERT_TRUE(screen->btn31->Click());
  EXPECT_EQ(UserPrefs::GameSettings.WinScore, 31);
  EXPECT_EQ(UserPrefs::GameSettings.gameTypeName, "31");
  // Only the 31 toggle was clicked, so this checks that the two targets exclude each other.
  EXPECT_FALSE(screen->btn0->value());
  EXPECT_TRUE(Sent("GUI:PremiumPreparescreen:Bet_31Btn"));
  ASSERT_TRUE(screen->btn0->Click());
  EXPECT_EQ(UserPrefs::GameSettings.WinScore, 2);
  EXPECT_EQ(UserPrefs::GameSettings.gameTypeName, "Single");
  EXPECT_TRUE(screen->WinSingleParticle->isPlaying());
  EXPECT_FALSE(screen->Win31Particle->isEmitting());
}

TEST_F(PremiumScreenTest, WithoutCardsNothingMovesOrPlays) {
  // Neither zero nor a negative picture number earns a card, so the catalogue has rooms while the
  // track is empty. Each handler below has to cope with an index of 0 that points at no card.
  UserPrefs::GameData.Premium = std::vector<GameDataBO>{VipRoom(11, 0, 500), VipRoom(12, -3, 500)};
  BuildHome();
  // Set after the home screen is built and before the VIP screen opens, so a changed value could
  // only come from the opening.
  UserPrefs::GameSettings.GameTypeSetting = 77;
  Open();
  EXPECT_TRUE(screen->LevelsSelectors.empty());
  EXPECT_EQ(UserPrefs::GameSettings.GameTypeSetting, 77) << "the room fields stay as they were";
  screen->OnButtonRight();
  screen->OnButtonLeft();
  screen->onTouchMoved({-200, 0});
  screen->onTouchEnded({-10, 0});
  screen->PlayBtnClicked();
  engine.RunFrames(2);
  EXPECT_EQ(screen->currentIndex, 0);
  EXPECT_FALSE(OnTable());
  EXPECT_TRUE(Dialogs().empty());
  EXPECT_TRUE(modes().calls.empty());
}

TEST(ParticleAnimateTest, FadesTheTintOfEveryParticleSystemBelowKeepingItsColour) {
  TestEngine engine;
  SceneObject& glow = SceneObject::Create("Glow");
  auto& animate = glow.AddComponent<ParticleAnimate>();
  auto tinted = [](SceneObject& at, platform::Color colour) {
    at.AddComponent<platform::ParticleSystem>();
    auto material = std::make_shared<platform::Material>("glow", true);
    material->SetTintColor(colour);
    at.AddComponent<platform::ParticleSystemRenderer>().SetSharedMaterial(material);
  };
  tinted(glow, {1, 0.5f, 0.25f, 1});
  SceneObject& plain = SceneObject::Create("Plain");
  plain.SetParent(&glow);
  // This object is passed over because it has no particle system, but the search must still go on
  // to its child, which does have one.
  plain.AddComponent<platform::ParticleSystemRenderer>();  // a renderer without a system
  SceneObject& deep = SceneObject::Create("Deep");
  deep.SetParent(&plain);
  tinted(deep, {0, 1, 0, 0.8f});

  animate.SetFade(0.3f);
  ASSERT_EQ(animate.renderers().size(), 2u);
  const platform::Color first = animate.renderers()[0]->material().GetColor("_TintColor");
  // The fade replaces the alpha and does not multiply it: tints that began at 1 and 0.8 both end
  // at 0.3, with red, green and blue untouched.
  EXPECT_EQ(first, (platform::Color{1, 0.5f, 0.25f, 0.3f}));
  const platform::Color second = animate.renderers()[1]->material().GetColor("_TintColor");
  EXPECT_EQ(second, (platform::Color{0, 1, 0, 0.3f}));
}

}  // namespace

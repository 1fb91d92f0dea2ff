// The casual preparation screen opened by the real home screen from its real layout, on the
// manual clock: what it writes and shows at start-up, the sheesha picture, the win target, the
// VIP invitation, and the way from Play to the table past the coin check and the chest offer.
#include "modes/FFAScreen.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "core/GameManager.h"
#include "core/UserPrefs.h"
#include "modes/GameSelectionScreen.h"
#include "platform/engine/Object.h"
#include "platform/engine/Resources.h"
#include "platform/engine/SceneObject.h"
#include "platform/widgets/Button.h"
#include "platform/widgets/Collider.h"
#include "platform/widgets/Label.h"
#include "platform/widgets/Sprite.h"
#include "services/AdsManager.h"
#include "tests/support/GameTexts.h"
#include "tests/support/TestEngine.h"
#include "tests/support/links/FakeLinks.h"
#include "ui/dialogs/GenericDialogueBox.h"

namespace {

using platform::SceneObject;
using testing_support::Fake;
using testing_support::FakeModes;
using testing_support::FakeServices;
using testing_support::TestEngine;
using State = GameManager::GameState;

// Opens the casual preparation screen the way a player does and follows each press through to its
// effects. SetUp builds the manager, the dialogue root, the fakes and the home layout, and Open
// then presses the casual button and fills in the screen pointer. Results are read from UserPrefs,
// the recorded events, the call log of the fake modes and the root reference, which turns false
// once the home layout is gone. Data that start-up must see is set before Open, and data meant
// only for Play is changed after it. Each room made here derives its prize from its fee, so 500
// coins give 500 * 2 + 50 = 1050.
GameDataBO CasualRoom(int id, int coins, int theme) {
  GameDataBO room;
  room.KolvisaGameTypeSettingsId = id;
  room.EntryGL = coins;
  room.WinGL = coins * 2 + 50;
  room.ThemeID = theme;
  room.gameMode = GameSettingsBO::GAME_MODE::CASUAL;
  return room;
}

// Only root may be asked about after a game has started. The home and screen members are plain
// pointers into the layout that Play removes, and screen is null until Open has run.
struct FFAScreenTest : ::testing::Test {
  TestEngine engine;
  GameManager* manager = nullptr;
  SceneObject* dialogRoot = nullptr;
  platform::Ref<SceneObject> root;
  GameSelectionScreen* home = nullptr;
  FFAScreen* screen = nullptr;
  std::vector<std::string> events;

  void SetUp() override {
    ASSERT_TRUE(testing_support::UseGameTextsInEnglish());
    manager = &SceneObject::Create("GameManager").AddComponent<GameManager>();
    dialogRoot = &testing_support::CreateDialogueRoot();
    // Keeps every reported event name in order. Open empties the list, so a test sees only what
    // came after the casual button.
    Fake<FakeServices>().designEvent = [this](std::string_view name) { events.emplace_back(name); };
    Fake<FakeModes>();
    GameSelectionScreen::shouldHandleConnection = false;
    SceneObject* made = platform::Resources::Instantiate("MenusPrefab/GameSelectionScreen");
    ASSERT_NE(made, nullptr);
    root = platform::Ref<SceneObject>(made);
    // The component is searched for below the instantiated object, which is why root and home are
    // kept apart: root is the whole layout, home the screen within it.
    home = made->GetComponentInChildren<GameSelectionScreen>();
    ASSERT_NE(home, nullptr);
    engine.RunFrames(2);
    // A known state other than the table, so that OnTable can turn true only through a later
    // change.
    manager->SetCurrentGameState(State::GAMESELECTIONSCREEN);
    UserPrefs::LevelsInfo = std::vector<LevelInfoBO>{LevelInfoBO{}};
    // Covers the fees of both rooms below, 500 and 5000, so the coin check passes unless a test
    // lowers the amount.
    UserPrefs::MemberInfo.GrapeLeaves = 10000;
    // Two rooms with different fees and themes show which one the screen took. The tests expect
    // the first: fee 500, theme 4.
    UserPrefs::GameData.FFA = std::vector<GameDataBO>{CasualRoom(21, 500, 4), CasualRoom(22, 5000, 5)};
  }

  FakeModes& modes() { return Fake<FakeModes>(); }

  // The home screen's casual button, as a player presses it.
  void Open() {
    events.clear();
    home->FFAModeBtnClicked();
    engine.RunFrames(2);
    // The screen is looked up as a child of the home screen, so it goes when the home layout goes.
    SceneObject* opened = home->object().FindChild("FFAScreen");
    ASSERT_NE(opened, nullptr);
    screen = opened->GetComponent<FFAScreen>();
    ASSERT_NE(screen, nullptr);
  }

  bool Sent(std::string_view event) const {
    return std::find(events.begin(), events.end(), event) != events.end();
  }
  bool OnTable() const { return manager->GetCurrentGameState() == State::GAMEPLAYSCCREEN; }
  // Tests root first, because after a started game there is no layout left to search.
  bool CasualScreenOpen() const { return root && root->Find("GameSelectionPanel/FFAScreen") != nullptr; }
  // A button counts as selected when its "Selector" child is active. A button without such a child
  // counts as not selected.
  static bool Selected(const platform::Ref<platform::Button>& button) {
    SceneObject* selector = button->object().FindChild("Selector");
    return selector && selector->activeSelf();
  }
  // Searches again on each call, so a dialogue that has gone drops out of the result. Pointers
  // from an earlier call must not be used after the dialogue has closed.
  std::vector<GenericDialogueBox*> Dialogs() const {
    return dialogRoot->GetComponentsInChildren<GenericDialogueBox>(false);
  }
  // Returns nothing because gtest's ASSERT macros need a void function. The wait at the end ends
  // early once no dialogue is left, and its result is not checked here, so callers look at
  // Dialogs() themselves.
  void Press(GenericDialogueBox& box, const std::string& name) {
    // The dialog takes presses once it has set up its buttons' answers.
    engine.RunFrames(4);
    SceneObject* pressed = box.object().Find("dialogueParent/" + name);
    ASSERT_NE(pressed, nullptr);
    ASSERT_TRUE(pressed->GetComponent<platform::Button>()->Click());
    // The dialog slides out before it goes.
    engine.RunUntil([&] { return Dialogs().empty(); }, 3);
  }
};

struct FeeCase {
  const char* name;
  int fee;
  bool labelShown;  // the play label instead of the fee on the Play button
  const char* feeText;
  const char* prizeText;  // of the prize, twice the fee and 50
};

class FFAScreenFeeTest : public FFAScreenTest, public ::testing::WithParamInterface<FeeCase> {};

TEST_P(FFAScreenFeeTest, StartUpWritesTheFirstCasualRoomAndPlayPassesTheCoinCheck) {
  const FeeCase& c = GetParam();
  // The second room has another fee and theme, so picking the wrong one would show in the settings
  // and in the labels.
  UserPrefs::GameData.FFA = std::vector<GameDataBO>{CasualRoom(21, c.fee, 4), CasualRoom(22, 9000, 5)};
  UserPrefs::MemberInfo.GrapeLeaves = c.fee;
  // This flag and the level below are set to values that start-up has to replace, with false and
  // 1.
  UserPrefs::GameSettings.PlayWithCrystal = true;
  UserPrefs::GameSettings.MinLevel = 7;
  Open();

  // A reference, not a copy, so the checks after the press read what Play has written since.
  const GameSettingsBO& settings = UserPrefs::GameSettings;
  EXPECT_FALSE(settings.PlayWithCrystal);
  EXPECT_EQ(settings.gameMode, GameSettingsBO::GAME_MODE::CASUAL);
  EXPECT_EQ(settings.MinLevel, 1);
  EXPECT_EQ(settings.WinScore, 2);
  EXPECT_EQ(settings.gameTypeName, "Single");
  EXPECT_EQ(settings.EntryFeeCoins, c.fee);
  EXPECT_EQ(settings.CoinsPrize, c.fee * 2 + 50);
  EXPECT_EQ(settings.ThemeID, 4);
  EXPECT_EQ(screen->entryFee->Text(), c.feeText);
  EXPECT_EQ(screen->prizeFee->Text(), c.prizeText);
  EXPECT_EQ(screen->playLabel->object().activeSelf(), c.labelShown);
  // Exactly one of the two labels is visible: the fee for a paid room, the play label for a free
  // one. The fee text on the button is therefore compared only when it is shown.
  EXPECT_EQ(screen->playFee->object().activeSelf(), !c.labelShown);
  if (!c.labelShown) {
    EXPECT_EQ(screen->playFee->Text(), c.feeText);
  }
  EXPECT_TRUE(Sent("GUI:CasualPrepareScreen:Loaded"));
  EXPECT_TRUE(Dialogs().empty()) << "no VIP invitation for a member without VIP";

  // Exactly the fee in hand is enough, and a free room needs no coins at all.
  ASSERT_TRUE(screen->PlayBtn->Click());
  engine.RunFrames(2);
  EXPECT_TRUE(Sent("GUI:CasualPrepareScreen:PlayBtn"));
  EXPECT_TRUE(OnTable());
  EXPECT_FALSE(root) << "the whole home layout goes";
  EXPECT_EQ(settings.gameType, GameSettingsBO::GAMETYPE::PLAY_GAME);
  EXPECT_EQ(settings.GameTypeSetting, 3);
  EXPECT_FALSE(UserPrefs::LiveGame().GameReady);
  // The log would hold this call, with the fee as its last number, had the coin check failed. For
  // the 500 room the text is "OpenCurrencyRefill 1 500", as the test with too few coins expects.
  EXPECT_EQ(
      std::count(modes().calls.begin(), modes().calls.end(), "OpenCurrencyRefill 1 " + std::to_string(c.fee)),
      0);
}

// Prizes follow from the fees: 500 gives 1050, 2500 gives 5050 and a free room still gives 50. The
// texts carry a thousands separator from 1,000 up.
INSTANTIATE_TEST_SUITE_P(Rooms, FFAScreenFeeTest,
                         ::testing::Values(FeeCase{"Paid", 500, false, "500", "1,050"},
                                           FeeCase{"Thousands", 2500, false, "2,500", "5,050"},
                                           FeeCase{"Free", 0, true, "0", "50"}),
                         [](const testing::TestParamInfo<FeeCase>& param) {
                           return std::string(param.param.name);
                         });

// When width is 0 the height is not read either, and the test compares with the natural size of
// the loaded picture instead.
struct SheeshaCase {
  const char* name;
  int id;
  bool equipped;
  const char* atlas;
  const char* sprite;
  platform::Vector3 position;
  int width;  // 0: the picture's own size
  int height;
};

class FFAScreenSheeshaTest : public FFAScreenTest, public ::testing::WithParamInterface<SheeshaCase> {};

TEST_P(FFAScreenSheeshaTest, EachSheeshaHasItsPicturePlaceAndSize) {
  const SheeshaCase& c = GetParam();
  Open();
  // Called directly after start-up, so the id and the equipped flag of the case replace whatever
  // start-up has shown.
  screen->SheshaSelector(c.id, c.equipped);
  const platform::Sprite& sprite = *screen->SheshaSelected;
  EXPECT_EQ(sprite.atlasName(), c.atlas);
  EXPECT_EQ(sprite.spriteName(), c.sprite);
  EXPECT_EQ(sprite.transform().localPosition(), c.position);
  // Fixed sizes are compared as they stand. Otherwise the natural size, held as floats, is
  // compared, and only if the picture was found, since there is no size to compare with without
  // one.
  if (c.width > 0) {
    EXPECT_EQ(sprite.width(), c.width);
    EXPECT_EQ(sprite.height(), c.height);
  } else if (sprite.sprite()) {
    EXPECT_EQ(static_cast<float>(sprite.width()), sprite.naturalSize().x);
    EXPECT_EQ(static_cast<float>(sprite.height()), sprite.naturalSize().y);
  }
}

// Nothing equipped takes the empty picture from the first atlas. Id 212 is equipped but has no
// picture of its own, so it shows the empty one from the second atlas. Ids 213 and 216 keep their
// natural size at their own height, while 217 and 218 are forced to 224 by 362.
INSTANTIATE_TEST_SUITE_P(
    Pictures, FFAScreenSheeshaTest,
    ::testing::Values(SheeshaCase{"None", 0, false, "FFAFirst", "sheesha_empty", {0, 0, 0}, 78, 256},
                      SheeshaCase{"Unknown212", 212, true, "FFASecond", "sheesha_empty", {0, 0, 0}, 78, 256},
                      SheeshaCase{"Own213", 213, true, "FFASecond", "213", {-5, 85, 0}, 0, 0},
                      SheeshaCase{"Own216", 216, true, "FFASecond", "216", {0, 42, 0}, 0, 0},
                      SheeshaCase{"Large217", 217, true, "FFASecond", "217", {0, 5, 0}, 224, 362},
                      SheeshaCase{"Large218", 218, true, "FFASecond", "218", {0, -15, 0}, 224, 362}),
    [](const testing::TestParamInfo<SheeshaCase>& param) { return std::string(param.param.name); });

TEST_F(FFAScreenTest, TheWornSheeshaShowsAtStartUp) {
  ItemsBO worn;
  // The worn item points at the closet entry by Id 9, and that entry's ProductId, 217, is what
  // reaches the settings and picks the picture. Using 9 itself would fail both checks.
  worn.ClosetItemId = 9;
  UserPrefs::MemberInfo.Wardrobe.Items = std::vector<ItemsBO>{worn};
  ClosetItemsBO owned;
  owned.Id = 9;
  owned.ProductId = 217;
  owned.IsWearing = true;
  UserPrefs::Closet.ClosetItems = std::vector<ClosetItemsBO>{owned};
  Open();
  EXPECT_EQ(UserPrefs::GameSettings.equipSheeshaID, 217);
  EXPECT_EQ(screen->SheshaSelected->spriteName(), "217");
  EXPECT_EQ(screen->SheshaSelected->width(), 224);
  EXPECT_EQ(screen->SheshaSelected->height(), 362);
}

TEST_F(FFAScreenTest, ThirtyOneAndBackLeavesASingleGame) {
  Open();
  EXPECT_TRUE(Selected(screen->btnAny));
  EXPECT_FALSE(Selected(screen->btn31));

  ASSERT_TRUE(screen->btn31->Click());
  EXPECT_EQ(UserPrefs::GameSettings.WinScore, 31);
  EXPECT_EQ(UserPrefs::GameSettings.gameTypeName, "31");
  EXPECT_TRUE(Selected(screen->btn31));
  EXPECT_FALSE(Selected(screen->btnAny));
  EXPECT_TRUE(Sent("GUI:CasualPrepareScreen:Bet_31Btn"));

  ASSERT_TRUE(screen->btnAny->Click());
  EXPECT_EQ(UserPrefs::GameSettings.WinScore, 2);
  EXPECT_EQ(UserPrefs::GameSettings.gameTypeName, "Single");
  EXPECT_TRUE(Selected(screen->btnAny));
  EXPECT_FALSE(Selected(screen->btn31));
  EXPECT_TRUE(Sent("GUI:CasualPrepareScreen:SingleBtn"));

  // Any other name changes nothing.
  screen->WinScoreBtnClicked("21");
  EXPECT_EQ(UserPrefs::GameSettings.WinScore, 2);
  EXPECT_TRUE(Selected(screen->btnAny));
}

TEST_F(FFAScreenTest, AVipMemberIsInvitedAndYesOpensTheVipRooms) {
  // Must be set before Open, because the invitation is already there once the screen has opened.
  UserPrefs::MemberInfo.isPremium = true;
  GameDataBO vip = CasualRoom(31, 900, 2);
  // CasualRoom marks each room as casual, so the mode is replaced for a room in the VIP list.
  vip.gameMode = GameSettingsBO::GAME_MODE::VIP;
  UserPrefs::GameData.Premium = std::vector<GameDataBO>{vip};
  Open();
  std::vector<GenericDialogueBox*> dialogs = Dialogs();
  ASSERT_EQ(dialogs.size(), 1u);
  EXPECT_EQ(dialogs[0]->object().name(), "DialogueBox");
  ASSERT_NE(dialogs[0]->Title, nullptr);
  EXPECT_EQ(dialogs[0]->Title->Text(), "VIP rooms");

  Press(*dialogs[0], "YES");
  EXPECT_TRUE(Dialogs().empty());
  EXPECT_FALSE(CasualScreenOpen());
  // Only the casual screen is closed here. The home layout stays, since the VIP screen is opened
  // inside it, unlike a started game, which removes root.
  ASSERT_TRUE(root);
  EXPECT_NE(root->Find("GameSelectionPanel/PremiumScreen"), nullptr);
  EXPECT_EQ(UserPrefs::GameSettings.gameMode, GameSettingsBO::GAME_MODE::VIP);
}

TEST_F(FFAScreenTest, NoOnlyClosesTheVipInvitation) {
  UserPrefs::MemberInfo.isPremium = true;
  Open();
  std::vector<GenericDialogueBox*> dialogs = Dialogs();
  ASSERT_EQ(dialogs.size(), 1u);
  Press(*dialogs[0], "NO");
  EXPECT_TRUE(Dialogs().empty());
  EXPECT_TRUE(CasualScreenOpen());
  EXPECT_EQ(root->Find("GameSelectionPanel/PremiumScreen"), nullptr);
}

TEST_F(FFAScreenTest, TooFewCoinsOpenTheRefillAndStartNothing) {
  // One coin less than the fee of 500, the nearest amount that must be refused.
  UserPrefs::MemberInfo.GrapeLeaves = 499;
  Open();
  ASSERT_TRUE(screen->PlayBtn->Click());
  engine.RunFrames(2);
  EXPECT_EQ(modes().calls.back(), "OpenCurrencyRefill 1 500");
  EXPECT_FALSE(OnTable());
  EXPECT_TRUE(CasualScreenOpen());
}

TEST_F(FFAScreenTest, AWonChestDrawWithAVideoStartsTheGameWhenTheOfferCloses) {
  // Both this flag and the loaded video are needed for the offer. The next test keeps the draw but
  // has no video, and the game starts straight away.
  modes().chestShouldShow = true;
  AdsManager::rewardedVideoLoaded = true;
  Open();
  ASSERT_TRUE(screen->PlayBtn->Click());
  engine.RunFrames(2);
  EXPECT_NE(std::find(modes().calls.begin(), modes().calls.end(), "OpenChestReward 4"), modes().calls.end());
  EXPECT_FALSE(OnTable()) << "the offer is open";
  // The screen hands the fake a callback for the end of the offer. Until it is called the game
  // must wait, and the call below plays the closing of the offer.
  ASSERT_TRUE(modes().chestFinished);

  modes().chestFinished();
  engine.RunFrames(2);
  EXPECT_TRUE(OnTable());
  EXPECT_FALSE(root);
  EXPECT_EQ(UserPrefs::GameSettings.ThemeID, 4);
}

TEST_F(FFAScreenTest, AWonChestDrawWithoutAVideoStartsTheGameAtOnce) {
  modes().chestShouldShow = true;
  AdsManager::rewardedVideoLoaded = false;
  Open();
  ASSERT_TRUE(screen->PlayBtn->Click());
  engine.RunFrames(2);
  EXPECT_EQ(std::find(modes().calls.begin(), modes().calls.end(), "OpenChestReward 4"), modes().calls.end());
  EXPECT_TRUE(OnTable());
}

TEST_F(FFAScreenTest, AnEmptiedCasualListStartsNothing) {
  Open();
  // Emptied only after Open, so start-up has already written the labels and Play is what meets the
  // empty list.
  UserPrefs::GameData.FFA = std::vector<GameDataBO>{};
  ASSERT_TRUE(screen->PlayBtn->Click());
  engine.RunFrames(2);
  EXPECT_FALSE(OnTable());
  EXPECT_TRUE(CasualScreenOpen());
  EXPECT_EQ(screen->entryFee->Text(), "500") << "the labels stay as they were";
  // No list at all is a separate case from an empty one, and StartGame is called directly to meet
  // it without the button.
  UserPrefs::GameData.FFA.reset();
  screen->StartGame();
  engine.RunFrames(1);
  EXPECT_FALSE(OnTable());
}

TEST_F(FFAScreenTest, TheSheeshaButtonOpensTheSheeshaPageWithoutItsLayer) {
  Open();
  ASSERT_TRUE(screen->ShishaSelector->Click());
  EXPECT_EQ(modes().calls.back(), "OpenStore 0 page nolayer");
  EXPECT_TRUE(Sent("GUI:CasualPrepareScreen:SheeshaSelectorBtn"));
}

TEST_F(FFAScreenTest, QuitGivesBackATouchableHomeScreen) {
  Open();
  ASSERT_TRUE(screen->QuitBtn->Click());
  engine.RunFrames(2);
  EXPECT_FALSE(CasualScreenOpen());
  EXPECT_TRUE(Sent("GUI:CasualPrepareScreen:exitBackBtn"));
  ASSERT_TRUE(root);
  // Each collider found under the home layout must be enabled again, as one left off would keep
  // its part of the screen from taking touches. The name in the message tells which one failed.
  for (const platform::BoxCollider2D* collider :
       root->GetComponentsInChildren<platform::BoxCollider2D>(false))
    EXPECT_TRUE(collider->enabled()) << collider->object().name();
}

}  // namespace

// The room card built from its real layout under a UI root, on the manual clock: the prize and
// bonus texts of a worn booster, the level lock, the entry-fee box under the remote room
// restrictions, and the tap rule of real touches on the card and its booster slot.
#include "modes/LevelSelectorGameEntry.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/GameManager.h"
#include "core/UserPrefs.h"
#include "modes/SheeshaColorsUtils.h"
#include "platform/engine/Input.h"
#include "platform/engine/Resources.h"
#include "platform/engine/Scene.h"
#include "platform/engine/SceneObject.h"
#include "platform/text/Localization.h"
#include "platform/widgets/Label.h"
#include "platform/widgets/Sprite.h"
#include "platform/widgets/UIInput.h"
#include "platform/widgets/Widget.h"
#include "platform/widgets/gestures/Gesture.h"
#include "services/RemoteConfigurationManager.h"
#include "tests/support/TestEngine.h"

namespace {

using platform::SceneObject;
using testing_support::TestEngine;
using Lang = UserPrefs::LangTypeEnum;

// Builds real room cards and checks their texts, sprites, visibility and the calls they make when
// touched. Two small builders supply a room and a booster; the fixture's Card instantiates the
// layout, fills it and runs a frame, and Swipe sends it touches through the input layer. The card
// reports to this recorder through the static CAROUSEL pointer, and the tap tests compare the
// recorded list whole, so a missing, extra or misplaced call fails. Member data, worn booster and
// restrictions are static state that a card reads when filled, so tests set them before calling
// Card or call SetupPrizeString afterwards.
struct RecordingCarousel : RoomCardCarousel {
  std::vector<std::string> calls;
  bool panelOpen = false;
  bool offerPopup = false;

  void onTouchBegan(platform::Gesture& /*gesture*/) override { calls.emplace_back("began"); }
  void onTouchMoved(platform::Gesture& /*gesture*/) override {
    // A run of moves is written down once, so the expected lists do not depend on how many move
    // events a single drag raises. A move after a different call starts a new entry.
    if (calls.empty() || calls.back() != "moved") calls.emplace_back("moved");
  }
  void onTouchEnded(platform::Gesture& /*gesture*/) override { calls.emplace_back("ended"); }
  void PlayBtnClicked() override { calls.emplace_back("play"); }
  void OpenSheshaShop(const GameDataBO& gameData, int roomIndex) override {
    // Both numbers go into the entry, so a tap on the card built from Room(3, ...) at index 1
    // reads "booster 3 1" and a swap of the two would show.
    calls.push_back("booster " + std::to_string(gameData.KolvisaGameTypeSettingsId) + " " +
                    std::to_string(roomIndex));
  }
  bool IsSheeshaPanelOpen() const override { return panelOpen; }
  bool IsOfferPopupVisible() const override { return offerPopup; }
};

// The entry fee is fixed at 250, which the fee test reads back as "x250", and the picture at 4,
// which becomes the background's sprite name. A minimum level of 0 leaves the room open to the
// level 10 member of SetUp.
GameDataBO Room(int settingId, int prize, int minLevel = 0) {
  GameDataBO room;
  room.KolvisaGameTypeSettingsId = settingId;
  room.WinGL = prize;
  room.EntryGL = 250;
  room.MinQuorinLevel = minLevel;
  room.ThemeURLHi = 4;
  room.RoomType = "room_beginner";
  room.gameMode = GameSettingsBO::GAME_MODE::CASUAL;
  return room;
}

// The two floats are factors on the whole prize, not the extra itself: 1.5 on a prize of 1,000
// gives 1,500 and shows as +500, while 1.0 adds nothing. Which of the two applies depends on
// whether the booster's class fits the room's colour.
ClosetItemsBO Booster(int id, int boosterClass, float matching, float other) {
  ClosetItemsBO item;
  item.Id = id;
  item.BoostData.Class = boosterClass;
  item.BoostData.MatchingCoins = matching;
  item.BoostData.OtherCoins = other;
  return item;
}

struct LevelSelectorGameEntryTest : ::testing::Test {
  TestEngine engine;
  RecordingCarousel carousel;
  SceneObject* root = nullptr;

  void SetUp() override {
    platform::Resources::SetRoot(TestEngine::GameResources());
    // Tables another test loaded from its own resources must not stand in for the game's.
    platform::Localization::Reset();
    UserPrefs::ChangeLanguage(Lang::EN);
    // Level 10 is the line the lock tests are written against: rooms asking for 11, 12 or 20 are
    // locked, a room asking for 10 is open.
    UserPrefs::MemberInfo.Level = 10;
    root = &testing_support::CreateDialogueRoot();
    // The pointer is static while the recorder belongs to one test's fixture, so it must be
    // pointed at the new recorder before a card can be touched.
    LevelSelectorGameEntry::CAROUSEL = &carousel;
  }
  void TearDown() override { platform::Localization::Reset(); }

  // The position is set before the values and the frame, so the card's first frame already sees
  // the x that the tap rule measures. The scene owns the card; a test that builds cards in a loop
  // destroys each one itself.
  LevelSelectorGameEntry& Card(const GameDataBO& room, int roomIndex, float x = 0) {
    SceneObject* card = platform::Resources::Instantiate(LevelSelectorGameEntry::kLayout, root);
    EXPECT_NE(card, nullptr);
    auto* entry = card->GetComponent<LevelSelectorGameEntry>();
    EXPECT_NE(entry, nullptr);
    entry->transform().SetLocalPosition({x, 0, 0});
    entry->SetGameValue(room, roomIndex);
    engine.RunFrames(1);
    return *entry;
  }

  // An unset reference yields a marker text, so a label missing from the layout shows up as a
  // readable mismatch instead of a null access.
  static std::string Text(const platform::Ref<platform::Label>& label) {
    return label ? label->Text() : "<none>";
  }
  // Asks for the state in the hierarchy, so a label under a hidden parent counts as hidden even
  // when its own switch is on.
  static bool Shown(const platform::Ref<platform::Label>& label) {
    return label && label->object().activeInHierarchy();
  }

  // A finger down on the object, moved `dx` pixels to the side, and up.
  void Swipe(const SceneObject& object, float dx) {
    const auto at = platform::UIInput::ScreenPointOf(object);
    // The assertion leaves only this helper. The calling test runs on, and its comparison of the
    // recorded calls then fails as well.
    ASSERT_TRUE(at.has_value()) << object.Path() << " is not on screen";
    platform::Input::TouchDown(0, *at);
    engine.RunFrames(1);
    // With dx 0 no move is sent at all, which is why the lists for a still tap hold no "moved".
    // The frame after each phase lets the input layer see down, move and up one after the other.
    if (dx != 0) {
      platform::Input::TouchMove(0, {at->x + dx, at->y});
      engine.RunFrames(1);
    }
    platform::Input::TouchUp(0);
    engine.RunFrames(2);
  }
};

TEST_F(LevelSelectorGameEntryTest, FeeBoxHidesForRestrictedRoomsAndLocksUnderRestrictions) {
  struct Row {
    std::optional<RestrictionConfig> config;
    int settingId;
    int minLevel;
    bool shown;
  };
  // With the config absent or switched off the box stays, even for a room of level 20. Switched
  // on, "ALL" or a listed id hides it. Ids are compared whole and blanks are skipped: "13" leaves
  // room 3 alone, "12,25" leaves room 2 alone, and "3, 13" does catch room 13.
  const std::vector<Row> rows{
      {std::nullopt, 3, 0, true},
      {std::nullopt, 3, 20, true},
      {RestrictionConfig{false, "ALL"}, 3, 0, true},
      {RestrictionConfig{false, "3"}, 3, 20, true},
      {RestrictionConfig{true, "ALL"}, 3, 0, false},
      {RestrictionConfig{true, "3"}, 3, 0, false},
      {RestrictionConfig{true, "13"}, 3, 0, true},
      {RestrictionConfig{true, "3, 13"}, 13, 0, false},
      {RestrictionConfig{true, "12,25"}, 2, 0, true},
      {RestrictionConfig{true, ""}, 3, 0, true},
      {RestrictionConfig{true, ""}, 3, 20, false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE((row.config ? (row.config->Enabled ? "on \"" : "off \"") + row.config->RestrictedRooms + "\""
                             : "absent") +
                 " id " + std::to_string(row.settingId) + " min level " + std::to_string(row.minLevel));
    // Must come before Card, because the card decides about its fee box while it is being filled.
    RemoteConfigurationManager::ROOM_RESTRICTIONS = row.config;
    LevelSelectorGameEntry& card = Card(Room(row.settingId, 1000, row.minLevel), 0);
    // The fee text is filled in whether or not the box is shown, so hiding the box is a matter of
    // visibility alone.
    EXPECT_EQ(Text(card.EntryCoinsLabel), "x250");
    SceneObject* box = card.object().Find("FeeBox");
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->activeSelf(), row.shown);
    platform::Destroy(&card.object());
    // One frame after the destroy lets the old card go before the next row builds another in the
    // same place.
    engine.RunFrames(1);
  }
}

// The same room is used twice and differs only in EntryCr, so the crystal fee alone decides.
// 12,000 is shortened to "x12k".
TEST_F(LevelSelectorGameEntryTest, CrystalFeeShowsOnlyForCrystalRooms) {
  GameDataBO room = Room(3, 1000);
  LevelSelectorGameEntry& plain = Card(room, 0);
  EXPECT_FALSE(plain.EntryCrystalGO->activeSelf());
  room.EntryCr = 12000;
  LevelSelectorGameEntry& crystals = Card(room, 1);
  EXPECT_TRUE(crystals.EntryCrystalGO->activeSelf());
  EXPECT_EQ(Text(crystals.EntryCrystalLabel), "x12k");
}

TEST_F(LevelSelectorGameEntryTest, PrizeAndBonusTextsRoundHalvesToEvenAndMoveTheBonusAnchor) {
  // One booster for each class from 1 to 4. Class 4 has no colour, so its factors of 2.0 must not
  // produce a bonus.
  UserPrefs::ShishaItems = std::vector<ClosetItemsBO>{Booster(71, 1, 1.5f, 1.2f), Booster(72, 2, 2.0f, 1.1f),
                                                      Booster(73, 3, 1.5f, 1.0f), Booster(74, 4, 2.0f, 2.0f)};
  // The anchor of a row without a bonus is never compared, so its 0 means nothing. A row pulses
  // when the booster's colour fits the room.
  struct Row {
    int booster;
    int roomIndex;
    int prize;
    std::string prizeText;
    std::string bonusText;  // empty: the bonus is hidden
    int anchor;
    bool pulses;
  };
  // Room indices 0 and 3 match class 1, 5 matches class 2 and 8 matches class 3. Booster 71
  // therefore adds 1,000 * 1.5 - 1,000 = 500 in room 0 but 1,000 * 1.2 - 1,000 = 200 in room 4.
  // The anchor goes with the prize text and not with the amount: "x500" and "x10k" both have four
  // characters and both give -40.
  const std::vector<Row> rows{
      {71, 0, 1000, "x1,000", "[2791fe] (+500)[-]", -25, true},
      {71, 4, 1000, "x1,000", "[2791fe] (+200)[-]", -25, false},  // a blue booster in a green room
      {71, 3, 500, "x500", "[2791fe] (+250)[-]", -40, true},
      {71, 0, 25, "x25", "[2791fe] (+12)[-]", -60, true},  // 12.5
      {71, 0, 27, "x27", "[2791fe] (+14)[-]", -60, true},  // 13.5
      {72, 5, 250000, "x250k", "[45C809] (+250k)[-]", 0, true},
      {72, 12, 10000, "x10k", "[45C809] (+1,000)[-]", -40, false},  // past the colours: blue
      {73, 8, 56780, "x56.78k", "[e3841d] (+28.39k)[-]", -25, true},
      {73, 0, 1000, "x1,000", "[e3841d] (+0)[-]", -25, false},  // other rooms at 1.0 add nothing
      {74, 0, 1000, "x1,000", "", 0, false},                    // no such class
      {99, 0, 1000, "x1,000", "", 0, false},                    // not among the member's boosters
      {0, 0, 1000, "x1,000", "", 0, false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE("booster " + std::to_string(row.booster) + " room " + std::to_string(row.roomIndex) +
                 " prize " + std::to_string(row.prize));
    UserPrefs::GameSettings.equipSheeshaID = row.booster;
    LevelSelectorGameEntry& card = Card(Room(3, row.prize), row.roomIndex);
    EXPECT_EQ(Text(card.PrizeCoinsLabel), row.prizeText);
    EXPECT_EQ(Shown(card.BonusCoinsLabel), !row.bonusText.empty());
    if (!row.bonusText.empty()) {
      EXPECT_EQ(Text(card.BonusCoinsLabel), row.bonusText);
      EXPECT_EQ(card.BonusCoinsLabel->leftAnchor.absolute, row.anchor);
    }
    // The sprite takes the worn id as it stands, also for booster 99, which the member does not
    // own, and for class 4, which has no bonus. Only id 0 shows the shadow.
    EXPECT_EQ(card.BoosterSprite->spriteName(),
              row.booster != 0 ? std::to_string(row.booster) : "ShadowShesha");
    engine.Step(0.3);
    // Sprite and bonus text are expected to grow together, so both must have passed 1.01 after 0.3
    // s for the row to count as pulsing.
    const bool grown = card.BoosterSprite->transform().localScale().x > 1.01f &&
                       card.BonusCoinsLabel->transform().localScale().x > 1.01f;
    EXPECT_EQ(grown, row.pulses);
    // A refresh stops the pulse before it decides again.
    UserPrefs::GameSettings.equipSheeshaID = 0;
    card.SetupPrizeString();
    EXPECT_EQ(card.BoosterSprite->transform().localScale(), platform::Vector3::One());
    // Time runs on after the refresh: a pulse that was only reset, and not stopped, would have
    // grown again by now.
    engine.Step(0.3);
    EXPECT_EQ(card.BoosterSprite->transform().localScale(), platform::Vector3::One());
    platform::Destroy(&card.object());
    engine.RunFrames(1);
  }
  // The first argument is the multiplied prize and the second the plain one. The differences 12.5
  // and 13.5 go to the even neighbours 12 and 14, while 13.25 is no half and goes to 13.
  EXPECT_EQ(LevelSelectorGameEntry::BonusCoins(1012.5f, 1000), 12);
  EXPECT_EQ(LevelSelectorGameEntry::BonusCoins(1013.5f, 1000), 14);
  EXPECT_EQ(LevelSelectorGameEntry::BonusCoins(1013.25f, 1000), 13);
}

TEST_F(LevelSelectorGameEntryTest, BoosterSlotAndNamesInBothLanguages) {
  UserPrefs::ShishaItems = std::vector<ClosetItemsBO>{Booster(71, 1, 1.5f, 1.2f)};
  struct Row {
    Lang language;
    // As written in the language file; shown joined into contextual forms in Arabic.
    std::string equipped, booster, colour, level;
  };
  const std::vector<Row> rows{
      {Lang::EN, "EQUIPPED", "BOOSTER", "Green room", "Level 20"},
      {Lang::AR, "مُجهّز", "المعزز", "الغرفة الخضراء", "المستوى 20"},
  };
  // The row is taken by copy, because its expected texts are overwritten below with what ArabicFix
  // makes of them.
  for (Row row : rows) {
    SCOPED_TRACE(row.language == Lang::EN ? "English" : "Arabic");
    UserPrefs::ChangeLanguage(row.language);
    for (std::string* text : {&row.equipped, &row.booster, &row.colour, &row.level})
      *text = GameManager::ArabicFix(*text);
    if (row.language == Lang::AR) {
      // Guards the comparison itself: if ArabicFix returned its input unchanged, the checks below
      // would also accept unjoined letters.
      EXPECT_NE(row.level, "المستوى 20") << "the Arabic text is shown joined";
    }
    UserPrefs::GameSettings.equipSheeshaID = 71;
    // The first language leaves the panel open, so it is closed again before the second card is
    // filled.
    carousel.panelOpen = false;
    // Index 6 picks the colour and level 20 lies above the member's 10, so one card covers both
    // the colour name and the level text.
    LevelSelectorGameEntry& card = Card(Room(3, 1000, 20), 6);
    EXPECT_EQ(Text(card.sheeshaText), row.equipped);
    EXPECT_EQ(Text(card.PlusSign), "");
    // A worn booster and the empty shadow sit at different places, 148, -30 here and 145, -60
    // further down, so a refresh has to move the sprite as well as rename it.
    EXPECT_EQ(card.BoosterSprite->transform().localPosition(), (platform::Vector3{148, -30, 0}));
    EXPECT_EQ(Text(card.LevelLabel), row.level);
    EXPECT_TRUE(card.RoomNameAndOnline->activeSelf());
    EXPECT_FALSE(card.RoomNameAndColor->activeSelf());

    carousel.panelOpen = true;
    // An open panel is not pushed to the card; the card asks the carousel during this call, then
    // swaps the online row for the colour row and the caption from equipped to booster.
    card.SetupPrizeString();
    EXPECT_EQ(Text(card.sheeshaText), row.booster);
    EXPECT_FALSE(card.RoomNameAndOnline->activeSelf());
    EXPECT_TRUE(card.RoomNameAndColor->activeSelf());
    // The colour's name is the second child in the layout, so reordering the children of
    // RoomNameAndColor breaks this lookup.
    auto* colour = card.RoomNameAndColor->transform().GetChild(1)->object().GetComponent<platform::Label>();
    EXPECT_EQ(colour->Text(), row.colour);
    EXPECT_EQ(colour->color(), SheeshaColorsUtils::ROOM_COLORS[6]);

    // Takes the booster off while the panel is still open: the caption stays, but the plus sign
    // and the shadow come back.
    UserPrefs::GameSettings.equipSheeshaID = 0;
    card.SetupPrizeString();
    EXPECT_EQ(Text(card.sheeshaText), row.booster);
    EXPECT_EQ(Text(card.PlusSign), "+");
    EXPECT_EQ(card.PlusSign->fontSize(), 60);
    EXPECT_EQ(card.PlusSign->color(), SheeshaColorsUtils::ROOM_COLORS[6]);
    EXPECT_EQ(card.BoosterSprite->spriteName(), "ShadowShesha");
    EXPECT_EQ(card.BoosterSprite->transform().localPosition(), (platform::Vector3{145, -60, 0}));
    platform::Destroy(&card.object());
    engine.RunFrames(1);
  }
}

TEST_F(LevelSelectorGameEntryTest, FillingShowsTheRoomAndLocksRoomsAboveTheMemberLevel) {
  // Level 11 is one above the member's 10, and the second room asks for exactly 10: an equal level
  // is enough to unlock.
  GameDataBO vip = Room(31, 5000, 11);
  vip.gameMode = GameSettingsBO::GAME_MODE::VIP;
  LevelSelectorGameEntry& locked = Card(vip, 2);
  EXPECT_TRUE(locked.LockBg->object().activeSelf());
  EXPECT_EQ(Text(locked.LevelLabel), "Level 11");
  EXPECT_TRUE(locked.VIPBadge->activeSelf());
  EXPECT_EQ(locked.BG->spriteName(), "4");
  EXPECT_EQ(Text(locked.OnlinePlayersLabel), "0");
  EXPECT_FALSE(locked.BuggatiSheeshaMessage->activeSelf());
  // RoomType is a key into the language tables and not the text shown.
  EXPECT_EQ(Text(locked.roomNameLabel), platform::Localization::Get("room_beginner"));

  LevelSelectorGameEntry& open = Card(Room(3, 1000, 10), 0);
  EXPECT_FALSE(open.LockBg->object().activeSelf());
  EXPECT_FALSE(open.VIPBadge->activeSelf());
  open.UpdatePlayersCount(1234);
  EXPECT_EQ(Text(open.OnlinePlayersLabel), "1,234");
}

TEST_F(LevelSelectorGameEntryTest, TapsOnTheCentredCardPlayOrOpenTheBoosterPanel) {
  struct Row {
    float cardX;
    float dx;
    bool onBooster;
    bool locked;
    std::vector<std::string> calls;
  };
  // Both limits are tried from either side. A finger moved 39 pixels still plays and 40 does not;
  // a card resting 40 off the centre still plays and 41 does not. Outside a limit the lift goes to
  // the carousel as "ended", so that the track can settle.
  const std::vector<Row> rows{
      {0, 0, false, false, {"began", "play"}},
      {0, 39, false, false, {"began", "moved", "play"}},
      {0, -39, false, false, {"began", "moved", "play"}},
      {0, 40, false, false, {"began", "moved", "ended"}},
      {40, 0, false, false, {"began", "play"}},
      {-40, 0, false, false, {"began", "play"}},
      {41, 0, false, false, {"began", "ended"}},
      {-41, 0, false, false, {"began", "ended"}},
      {0, 0, true, false, {"began", "booster 3 1"}},
      {0, 60, true, false, {"began", "moved", "ended"}},
      {41, 0, true, false, {"began", "ended"}},
      {0, 0, true, true, {"began"}},           // a locked slot ignores the lift
      {0, 0, false, true, {"began", "play"}},  // the locked card still plays: the carousel explains
  };
  for (const Row& row : rows) {
    SCOPED_TRACE("card x " + std::to_string(row.cardX) + " dx " + std::to_string(row.dx) +
                 (row.onBooster ? " booster" : " room") + (row.locked ? " locked" : ""));
    carousel.calls.clear();
    // The lock comes from the level, 20 against the member's 10, so the locked rows go through the
    // same rule as real rooms.
    LevelSelectorGameEntry& card = Card(Room(3, 1000, row.locked ? 20 : 0), 1, row.cardX);
    Swipe(row.onBooster ? *card.object().Find("BoosterSlot") : *card.object().Find("RoomTouch"), row.dx);
    EXPECT_EQ(carousel.calls, row.calls);
    platform::Destroy(&card.object());
    engine.RunFrames(1);
  }
}

TEST_F(LevelSelectorGameEntryTest, PopupsSwallowTheLiftOfATouch) {
  LevelSelectorGameEntry& card = Card(Room(3, 1000), 0);
  carousel.offerPopup = true;
  Swipe(*card.object().Find("RoomTouch"), 0);
  // 80 pixels would normally report "ended". With the offer showing, the lift is dropped for taps
  // and drags alike, while the touch's start and moves still get through.
  Swipe(*card.object().Find("BoosterSlot"), 80);
  EXPECT_EQ(carousel.calls, (std::vector<std::string>{"began", "began", "moved"}));

  carousel.offerPopup = false;
  carousel.calls.clear();
  // The reward popup is recognised by its object's name in the scene, so the name, including the
  // "(Clone)" suffix, must stay as it is.
  SceneObject& reward = SceneObject::Create("RewardPopup(Clone)");
  EXPECT_TRUE(LevelSelectorGameEntry::IsRewardPopupVisible());
  Swipe(*card.object().Find("RoomTouch"), 0);
  EXPECT_EQ(carousel.calls, (std::vector<std::string>{"began"}));

  // Switching the popup off is enough; it need not be destroyed for taps to work again.
  reward.SetActive(false);
  EXPECT_FALSE(LevelSelectorGameEntry::IsRewardPopupVisible());
  carousel.calls.clear();
  Swipe(*card.object().Find("RoomTouch"), 0);
  EXPECT_EQ(carousel.calls, (std::vector<std::string>{"began", "play"}));
}

TEST_F(LevelSelectorGameEntryTest, TrackValuesPlaceTintAndFadeTheCard) {
  LevelSelectorGameEntry& card = Card(Room(3, 1000), 0);
  const int width = card.BgWidth();
  ASSERT_GT(width, 0);
  // Switched off before the update, so that the alpha check below can tell a skipped label from
  // one that was faded.
  card.OnlinePlayersLabel->object().SetActive(false);
  const platform::Color tint{0.5f, 0.6f, 0.7f, 1};
  card.UpdateParameters({120, -5, 0}, {0.8f, 0.8f, 1}, tint, 0.75f, 12, 0.4f, 0.2f, true);
  EXPECT_EQ(card.transform().localPosition(), (platform::Vector3{120, -5, 0}));
  EXPECT_EQ(card.transform().localScale(), (platform::Vector3{0.8f, 0.8f, 1}));
  EXPECT_EQ(card.BG->width(), static_cast<int>(static_cast<float>(width) * 0.75f));
  EXPECT_FLOAT_EQ(card.BG->alpha(), 0.4f);
  EXPECT_NEAR(card.BG->transform().eulerAngles().z, 12, 1e-3);
  EXPECT_FLOAT_EQ(card.roomNameLabel->alpha(), 0.2f);
  // The last argument keeps the prize at 0.5 while the room name fades to 0.2. With false, as in
  // the second update, the prize takes the text alpha it is given.
  EXPECT_FLOAT_EQ(card.PrizeCoinsLabel->alpha(), 0.5f);
  EXPECT_FLOAT_EQ(card.OnlinePlayersLabel->alpha(), 1.0f) << "an inactive widget keeps its alpha";
  card.UpdateParameters({0, 0, 0}, {1, 1, 1}, tint, 1, 0, 1, 0.9f, false);
  // Factor 1 must bring back the full width. This holds only if the factor is applied to the width
  // the card started with; applied to the current width, the 0.75 would stay in it.
  EXPECT_EQ(card.BG->width(), width);
  EXPECT_FLOAT_EQ(card.PrizeCoinsLabel->alpha(), 0.9f);
}

TEST_F(LevelSelectorGameEntryTest, ALockedCardsShadeFollowsTheTiltAndWidthOfItsBackground) {
  LevelSelectorGameEntry& card = Card(Room(3, 1000, 12), 0);
  ASSERT_TRUE(card.LockBg->object().activeInHierarchy());
  // One card goes through the three tilts and ends at 0, so a shade that kept an earlier tilt
  // would miss the background's corners.
  for (const float tilt : {12.0f, -8.0f, 0.0f}) {
    card.UpdateParameters({120, -5, 0}, {0.8f, 0.8f, 1}, {1, 1, 1, 1}, 0.75f, tilt, 0.6f, 0.5f, false);
    // The shade is compared after a frame, which gives the layout time to carry the background's
    // new tilt and width over to it.
    engine.RunFrames(1);
    const auto shade = card.LockBg->worldCorners();
    const auto background = card.BG->worldCorners();
    for (std::size_t i = 0; i < shade.size(); ++i) {
      EXPECT_NEAR(shade[i].x, background[i].x, 1) << "tilt " << tilt << ", corner " << i;
      EXPECT_NEAR(shade[i].y, background[i].y, 1) << "tilt " << tilt << ", corner " << i;
    }
  }
}

}  // namespace

// The bid bar's operations on a fixture of its named children: thirteen slots, the marker of the
// winning bid and the bid's detail line.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <string>
#include <vector>

#include "core/UserPrefs.h"
#include "platform/engine/Scene.h"
#include "platform/engine/SceneObject.h"
#include "platform/widgets/Label.h"
#include "platform/widgets/Panel.h"
#include "platform/widgets/Sprite.h"
#include "platform/widgets/UIRoot.h"
#include "table/GamePlayTotalTurnWin.h"
#include "tests/support/TestEngine.h"

namespace {

using platform::SceneObject;
using testing_support::TestEngine;

// Checks the bid bar by building a small scene with the child names it looks for, calling its
// operations and reading back sprites, label texts, colours and positions. The fixture creates the
// scene afresh for each test. Inputs come either as arguments, as with `SetBetNum`, or through
// `UserPrefs::LiveGame()`, which must be filled before `KolvisaSettings` or `TeamAkoolCount` is
// called. Seats 1 and 3 are blue and seats 0 and 2 are red throughout.
bool SameColour(platform::Color a, platform::Color b) {
  // The tolerance is about a quarter of one 8-bit colour step (1/255 is roughly 0.0039), so
  // rounding passes but a channel one step off fails.
  return std::abs(a.r - b.r) < 1e-3F && std::abs(a.g - b.g) < 1e-3F && std::abs(a.b - b.b) < 1e-3F &&
         std::abs(a.a - b.a) < 1e-3F;
}

const platform::Color kGrey{179.0F / 255, 179.0F / 255, 179.0F / 255, 1};
const platform::Color kBlack{0, 0, 0, 1};
const platform::Color kBlue{28.0F / 255, 211.0F / 255, 232.0F / 255, 1};
const platform::Color kRed{234.0F / 255, 58.0F / 255, 23.0F / 255, 1};

// Holds the engine, the bar and direct pointers to its children, so that tests can inspect them
// without searching the scene again. The pointers do not own the objects.
class BidBarTest : public ::testing::Test {
 protected:
  BidBarTest() {
    SceneObject& screen = SceneObject::Create("GamePlay");
    screen.AddComponent<platform::UIRoot>();
    screen.AddComponent<platform::Panel>();
    SceneObject& holder = SceneObject::Create("BetBar", &screen);
    bar = &holder.AddComponent<GamePlayTotalTurnWin>();
    // The names run from Bet1 to Bet13, and the array index equals the number in the name.
    for (int n = 1; n <= 13; ++n)
      slots[static_cast<std::size_t>(n)] = Slot("Bet" + std::to_string(n), holder);
    total = Slot("BetTotal", holder);
    detail = &SceneObject::Create("BetDetail", &holder);
    // Starts hidden, so a test that finds it active knows the bar showed it.
    detail->SetActive(false);
    deck = &SceneObject::Create("Deck", detail).AddComponent<platform::Sprite>();
    team = &SceneObject::Create("BetTeam", detail).AddComponent<platform::Label>();
    betted = &SceneObject::Create("BettedLabel", detail).AddComponent<platform::Label>();
    // Gives the new components one frame before a test calls the bar.
    engine.RunFrames(1);
  }

  static SceneObject* Slot(const std::string& name, SceneObject& under) {
    SceneObject& slot = SceneObject::Create(name, &under);
    slot.AddComponent<platform::Sprite>();
    // Every slot's label has the same name, so it has to be looked up from its own slot, as
    // `Number` does.
    SceneObject::Create("BetLbl", &slot).AddComponent<platform::Label>();
    return &slot;
  }
  static platform::Sprite& Look(SceneObject* slot) { return *slot->GetComponent<platform::Sprite>(); }
  static platform::Label& Number(SceneObject* slot) {
    return *slot->Find("BetLbl")->GetComponent<platform::Label>();
  }

  TestEngine engine;
  GamePlayTotalTurnWin* bar = nullptr;
  // Fourteen entries so that slots can be indexed from 1 to 13; entry 0 stays null and must not be
  // passed to `Look` or `Number`.
  std::array<SceneObject*, 14> slots{};
  SceneObject* total = nullptr;
  SceneObject* detail = nullptr;
  platform::Sprite* deck = nullptr;
  platform::Label* team = nullptr;
  platform::Label* betted = nullptr;
};

TEST_F(BidBarTest, TheSlotsCountUpForBlueAndDownForRed) {
  // Red comes first so that the blue call has to undo a reversed row instead of finding it already
  // in order.
  bar->AdjustBetLblNum(false);
  EXPECT_EQ(Number(slots[1]).Text(), "13");
  EXPECT_EQ(Number(slots[13]).Text(), "1");
  bar->AdjustBetLblNum(true);
  EXPECT_EQ(Number(slots[1]).Text(), "1");
  EXPECT_EQ(Number(slots[7]).Text(), "7");
}

TEST_F(BidBarTest, TheResetGreysTheMarkerAndPutsItBackInTheMiddle) {
  // A blue bid away from the middle and a reversed row give the reset something to undo in the
  // sprite, number, position and slot labels.
  bar->SetBetNum(11, 1);
  bar->AdjustBetLblNum(false);
  bar->ResetBetState();
  EXPECT_EQ(Look(total).spriteName(), "GrayBet@2x~ipad");
  EXPECT_EQ(Number(total).Text(), "");
  EXPECT_TRUE(SameColour(Number(total).color(), kGrey));
  EXPECT_FLOAT_EQ(total->transform().localPosition().x, 0);
  EXPECT_FLOAT_EQ(total->transform().localPosition().y, 235);
  EXPECT_EQ(Number(slots[1]).Text(), "1");
}

TEST_F(BidBarTest, TheMarkerMovesToTheBidOnTheBiddersSide) {
  struct Row {
    int bid, seat;
    std::string sprite;
    float x;
    platform::Color text;
    std::string slotOne;  // what slot 1 reads afterwards
  };
  // Slots are 31.6667 apart with slot 7 at x = 0. Blue's 10 sits at slot 10, three steps right.
  // Red counts from the other end, so its 13 sits at slot 1, six steps left, and its 9 at slot 14
  // - 9 = 5, two steps left.
  const std::vector<Row> rows{
      {7, 1, "BG_ipad_betbar_toggle", 0, kBlue, "1"},
      {10, 3, "BG_ipad_betbar_toggle", 3 * 31.6667F, kBlue, "1"},
      {13, 0, "BG_ipad_betbar_toggle_v", -6 * 31.6667F, kRed, "13"},
      {9, 2, "BG_ipad_betbar_toggle_v", -2 * 31.6667F, kRed, "13"},
  };
  for (const Row& row : rows) {
    // Each row starts from the grey, centred marker, so nothing carries over from the row before.
    bar->ResetBetState();
    bar->SetBetNum(row.bid, row.seat);
    const std::string what = std::to_string(row.bid) + " by seat " + std::to_string(row.seat);
    EXPECT_EQ(Number(total).Text(), std::to_string(row.bid)) << what;
    EXPECT_EQ(Look(total).spriteName(), row.sprite) << what;
    EXPECT_NEAR(total->transform().localPosition().x, row.x, 1e-3F) << what;
    EXPECT_FLOAT_EQ(total->transform().localPosition().y, 235) << what;
    EXPECT_TRUE(SameColour(Number(total).color(), row.text)) << what;
    EXPECT_EQ(Number(slots[1]).Text(), row.slotOne) << what;
  }
}

TEST_F(BidBarTest, NoBidOrNoSeatChangesNothingAndAnUnknownSeatOnlyTheNumber) {
  bar->ResetBetState();
  // A bid of -1 or a seat of -1 stops the call before the number is written.
  bar->SetBetNum(-1, 2);
  bar->SetBetNum(9, -1);
  EXPECT_EQ(Number(total).Text(), "");
  EXPECT_EQ(Look(total).spriteName(), "GrayBet@2x~ipad");
  // Seat 6 belongs to neither team: the number is written, but the marker keeps its grey sprite
  // and middle position.
  bar->SetBetNum(9, 6);
  EXPECT_EQ(Number(total).Text(), "9");
  EXPECT_EQ(Look(total).spriteName(), "GrayBet@2x~ipad");
  EXPECT_FLOAT_EQ(total->transform().localPosition().x, 0);
}

TEST_F(BidBarTest, TheBidsDetailNamesTheTeamAndTheTrump) {
  struct Row {
    int seat;
    std::string suit, indicator, teamName;
    platform::Color colour;
  };
  const std::vector<Row> rows{{0, "D", "DiamondIndicator@2x~ipad", "Red", kRed},
                              {1, "H", "HeartIndicator@2x~ipad", "Blue", kBlue},
                              {2, "S", "SpadeIndicator@2x~ipad", "Red", kRed},
                              {3, "C", "ClubIndicator@2x~ipad", "Blue", kBlue}};
  for (const Row& row : rows) {
    // The fields are the bidder's seat, the bid and the suit letter; the seat decides the team and
    // the letter decides the indicator.
    UserPrefs::LiveGame().KolvisaDetails = {row.seat, 8, row.suit};
    bar->KolvisaSettings();
    EXPECT_EQ(deck->spriteName(), row.indicator) << row.suit;
    EXPECT_EQ(team->Text(), row.teamName) << row.seat;
    EXPECT_TRUE(SameColour(team->color(), row.colour)) << row.seat;
    EXPECT_EQ(betted->Text(), "team bet 8 with Kolvisa of");
    EXPECT_TRUE(detail->activeSelf());
    // The same call also writes the bid on the marker, with no separate `SetBetNum`.
    EXPECT_EQ(Number(total).Text(), "8");
  }
  bar->ResetAkoolCount();
  EXPECT_FALSE(detail->activeSelf());
}

TEST_F(BidBarTest, ADetailWithoutAllItsPartsIsLeftAlone) {
  platform::Destroy(&betted->object());
  // The frame lets the destruction take effect before the bar looks for its parts; `betted` must
  // not be used from here on.
  engine.RunFrames(1);
  UserPrefs::LiveGame().KolvisaDetails = {1, 8, "H"};
  bar->KolvisaSettings();
  EXPECT_FALSE(detail->activeSelf());
  EXPECT_EQ(team->Text(), "");
  EXPECT_EQ(Number(total).Text(), "8") << "the marker does not need the detail";
}

TEST_F(BidBarTest, ACardsSuitAndRankAreReadInTheOrderDiamondsHeartsSpadesClubs) {
  struct Row {
    std::string card, deck, rank;
  };
  // "DH" holds two suit letters: diamonds are tried before hearts, so D is the suit and H is left
  // as the rank. Spaces around " AS " do not reach the rank, and "7", having no suit letter, gives
  // empty text for both.
  const std::vector<Row> rows{{"10H", "HeartIndicator@2x~ipad", "10"},
                              {"QD", "DiamondIndicator@2x~ipad", "Q"},
                              {" AS ", "SpadeIndicator@2x~ipad", "A"},
                              {"2C", "ClubIndicator@2x~ipad", "2"},
                              {"DH", "DiamondIndicator@2x~ipad", "H"},
                              {"7", "", ""},
                              {"", "", ""}};
  for (const Row& row : rows) {
    EXPECT_EQ(GamePlayTotalTurnWin::PlayedTurnDeck(row.card), row.deck) << "'" << row.card << "'";
    EXPECT_EQ(GamePlayTotalTurnWin::PlayedTurnNo(row.card), row.rank) << "'" << row.card << "'";
  }
}

TEST_F(BidBarTest, TricksPaintTheSlotsFromEachEndAndTheMarkerWhenTheBidIsReached) {
  // Blue (seats 1 and 3) bid 9: red tricks fill from slot 13 down, blue from slot 1 up.
  UserPrefs::LiveGame().KolvisaDetails = {1, 9, "S"};
  // `TeamOneCount` is red's tally and `TeamTwoCount` is blue's.
  UserPrefs::LiveGame().TurnsRecord.TeamOneCount = 2;
  UserPrefs::LiveGame().TurnsRecord.TeamTwoCount = 3;
  bar->ResetAkoolCount();
  bar->TeamAkoolCount();
  for (int n = 1; n <= 13; ++n) {
    // Blue's three tricks cover slots 1 to 3 and red's two cover 13 and 12, leaving 4 to 11 grey.
    const std::string expected = n <= 3 ? "BlueBet@2x~ipad" : n >= 12 ? "RedBet@2x" : "GrayBet@2x~ipad";
    EXPECT_EQ(Look(slots[static_cast<std::size_t>(n)]).spriteName(), expected) << n;
    EXPECT_TRUE(
        SameColour(Number(slots[static_cast<std::size_t>(n)]).color(), n <= 3 || n >= 12 ? kBlack : kGrey))
        << n;
  }
  // Three tricks fall short of the bid of nine, so the marker must not show the reached colour
  // yet.
  EXPECT_NE(Look(total).spriteName(), "BlueBet@2x~ipad");

  // The bidders' ninth trick reaches slot 9: the marker takes their colour.
  UserPrefs::LiveGame().TurnsRecord.TeamTwoCount = 9;
  bar->TeamAkoolCount();
  EXPECT_EQ(Look(total).spriteName(), "BlueBet@2x~ipad");

  // Red (seat 0) bid 8: their eighth trick (counted from slot 13, i = 8) marks the bid.
  UserPrefs::LiveGame().KolvisaDetails = {0, 8, "S"};
  UserPrefs::LiveGame().TurnsRecord.TeamOneCount = 8;
  UserPrefs::LiveGame().TurnsRecord.TeamTwoCount = 0;
  // The stage before left the marker blue and blue tricks up to slot 9; both must be cleared for
  // the grey expected at slot 5.
  bar->ResetBetState();
  bar->ResetAkoolCount();
  bar->TeamAkoolCount();
  // Red's eighth trick lands on slot 14 - 8 = 6, so slot 5 is the first one its tally does not
  // reach.
  EXPECT_EQ(Look(slots[6]).spriteName(), "RedBet@2x");
  EXPECT_EQ(Look(slots[5]).spriteName(), "GrayBet@2x~ipad");
  EXPECT_EQ(Look(total).spriteName(), "RedBet@2x");
}

TEST_F(BidBarTest, ATallyBeyondThirteenPaintsTheThirteenSlotsOnly) {
  UserPrefs::LiveGame().KolvisaDetails = {1, 9, "S"};
  // There is no slot beyond 13, so the painting has to stop there however large the tally is; the
  // count still fits a 32-bit int.
  UserPrefs::LiveGame().TurnsRecord.TeamTwoCount = 2000000000;
  bar->TeamAkoolCount();
  EXPECT_EQ(Look(slots[13]).spriteName(), "BlueBet@2x~ipad");
}

}  // namespace

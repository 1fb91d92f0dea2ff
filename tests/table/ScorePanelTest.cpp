// The score panel on its real template "GamePlay/ScoreBox": what it shows from the live table
// record, its bars' fills, the trump sign and the right panel's slide, on the manual clock.
#include <gtest/gtest.h>

#include <array>
#include <cctype>
#include <cmath>
#include <string>
#include <vector>

#include "core/Extensions.h"
#include "core/UserPrefs.h"
#include "platform/engine/Resources.h"
#include "platform/engine/Scene.h"
#include "platform/engine/SceneObject.h"
#include "platform/text/Localization.h"
#include "platform/widgets/Label.h"
#include "platform/widgets/Panel.h"
#include "platform/widgets/Sprite.h"
#include "platform/widgets/Texture.h"
#include "platform/widgets/UIRoot.h"
#include "table/GamePlayScreenScores.h"
#include "tests/support/SeatedPlayers.h"
#include "tests/support/TestEngine.h"

namespace {

using platform::SceneObject;
using testing_support::TestEngine;

// The player's screen name differs from the name the seat has for others: seat 1 reads "Ben" from
// seat 0, but "Me" when the player sits there. That is how the tests see which source a name came
// from.
void SeatPlayer(int seat) {
  testing_support::SeatPlayerAmongFour(seat);
  UserPrefs::MemberInfo.ScreenName = "Me";
}

// Compares x and y only, each to within half a unit, so a difference in depth doesn't count.
bool Near(platform::Vector3 a, platform::Vector3 b) {
  return std::abs(a.x - b.x) < 0.5F && std::abs(a.y - b.y) < 0.5F;
}

// Alpha is left out, so a test that cares about visibility has to check it separately.
bool SameColour(platform::Color a, platform::Color b) {
  return std::abs(a.r - b.r) < 1e-3F && std::abs(a.g - b.g) < 1e-3F && std::abs(a.b - b.b) < 1e-3F;
}

class ScorePanelTest : public ::testing::Test {
 protected:
  ScorePanelTest() {
    platform::Resources::SetRoot(TestEngine::GameResources());
    UserPrefs::ChangeLanguage(UserPrefs::LangTypeEnum::EN);
    SceneObject& screen = SceneObject::Create("GamePlay");
    screen.AddComponent<platform::UIRoot>();
    screen.AddComponent<platform::Panel>();
    // If the template can't be loaded, scores stays null. Tests that use the panel therefore
    // assert on scores first, because the helpers below dereference box without a check.
    box = platform::Resources::Instantiate("GamePlay/ScoreBox", &screen);
    scores = box ? box->GetComponent<GamePlayScreenScores>() : nullptr;
    // The player is seated before the first frame runs, so anything the panel does on that frame
    // finds a seated table.
    SeatPlayer(0);
    engine.RunFrames(1);
  }

  // A missing object or label gives a marker text with its path instead of a crash, so a failed
  // comparison names what was not found.
  std::string Text(const std::string& path) const {
    SceneObject* o = box->Find(path);
    platform::Label* l = o ? o->GetComponent<platform::Label>() : nullptr;
    return l ? l->Text() : "<no label " + path + ">";
  }
  // The path names the bar; the sprite that fills is its child "Fill". Both must exist in the
  // template, since nothing is checked here.
  platform::Sprite& Bar(const std::string& path) const {
    return *box->Find(path + "/Fill")->GetComponent<platform::Sprite>();
  }
  platform::Vector3 PanelAt() const { return box->Find("RightPanel")->transform().position(); }
  platform::Vector3 Marker(const std::string& name) const { return box->Find(name)->transform().position(); }

  TestEngine engine;
  SceneObject* box = nullptr;
  GamePlayScreenScores* scores = nullptr;
};

TEST_F(ScorePanelTest, TheTargetReadsSingleForAOneHandGameAndTheNumberOtherwise) {
  ASSERT_NE(scores, nullptr);
  struct Row {
    int winScore;
    std::string shown;
  };
  // The rows sit on both sides of the boundary: 5 still reads "Single" and 6 is the first to show
  // its number. The reset must write the same text again from the setting, not blank it.
  for (const Row& row : std::vector<Row>{{2, "Single"}, {5, "Single"}, {6, "6"}, {21, "21"}, {31, "31"}}) {
    UserPrefs::GameSettings.WinScore = row.winScore;
    scores->TotalScoreUpdate();
    EXPECT_EQ(Text("LeftPanel/Target/Value"), row.shown) << row.winScore;
    scores->MasterReset();
    EXPECT_EQ(Text("LeftPanel/Target/Value"), row.shown) << row.winScore << " after a reset";
  }
}

TEST_F(ScorePanelTest, BlueIsThePlayersPartnershipOnEverySeat) {
  ASSERT_NE(scores, nullptr);
  // The four numbers all differ, so a swapped team or a total shown as tricks can't pass by
  // chance. From seats 0 and 2 the totals read 10 and 25, from seats 1 and 3 they read 25 and 10.
  UserPrefs::LiveGame().ScoreSheet.BlueTeamScore = 10;
  UserPrefs::LiveGame().ScoreSheet.RedTeamScore = 25;
  UserPrefs::LiveGame().TurnsRecord.TeamOneCount = 3;
  UserPrefs::LiveGame().TurnsRecord.TeamTwoCount = 8;
  struct Row {
    int seat;
    std::string blueTotal, redTotal, blueTricks, redTricks;
  };
  for (const Row& row : std::vector<Row>{{0, "10", "25", "3", "8"},
                                         {1, "25", "10", "8", "3"},
                                         {2, "10", "25", "3", "8"},
                                         {3, "25", "10", "8", "3"}}) {
    SeatPlayer(row.seat);
    scores->ScoreUpdate();
    scores->CurrentRoundScoreUpdate();
    // Longer than the four tenths of a second a bar takes, so the fills below are final values.
    engine.Step(0.5);
    EXPECT_EQ(Text("LeftPanel/Us/Total"), row.blueTotal) << "seat " << row.seat;
    EXPECT_EQ(Text("LeftPanel/Them/Total"), row.redTotal) << "seat " << row.seat;
    EXPECT_EQ(Text("LeftPanel/Us/Tricks"), row.blueTricks) << "seat " << row.seat;
    EXPECT_EQ(Text("LeftPanel/Them/Tricks"), row.redTricks) << "seat " << row.seat;
    // A full bar is 13 tricks: 3 tricks fill 3/13, about 0.23, and 8 fill 8/13, about 0.62.
    EXPECT_NEAR(Bar("LeftPanel/Us/Bar").fillAmount(), std::stoi(row.blueTricks) / 13.0F, 1e-4F);
    EXPECT_NEAR(Bar("LeftPanel/Them/Bar").fillAmount(), std::stoi(row.redTricks) / 13.0F, 1e-4F);
  }
}

TEST_F(ScorePanelTest, BarsFillOverFourTenthsOfASecondAndAResetStopsThem) {
  ASSERT_NE(scores, nullptr);
  UserPrefs::LiveGame().TurnsRecord.TeamOneCount = 13;
  scores->CurrentRoundScoreUpdate();
  engine.Step(0.2);
  // Half the time has passed, but the limits are wide so that the check holds for an eased fill as
  // well as for an even one.
  const float halfway = Bar("LeftPanel/Us/Bar").fillAmount();
  EXPECT_GT(halfway, 0.2F);
  EXPECT_LT(halfway, 0.9F);
  engine.Step(0.3);
  EXPECT_NEAR(Bar("LeftPanel/Us/Bar").fillAmount(), 1.0F, 1e-4F);

  // Starts one more fill towards 13/13 and leaves it running. The resets follow before any frame,
  // so two fills compete for the same bar; if the older one were not stopped, it could pull the
  // bar back up.
  scores->CurrentRoundScoreUpdate();
  UserPrefs::LiveGame().TurnsRecord.TeamOneCount = 0;
  scores->ResetBets();
  scores->ResetRoundScore();
  engine.Step(0.6);
  EXPECT_NEAR(Bar("LeftPanel/Us/Bar").fillAmount(), 0.0F, 1e-4F) << "the reset's own fill to 0 wins";
  EXPECT_EQ(Text("LeftPanel/Us/Tricks"), "0");
  EXPECT_EQ(scores->blueBet, 0);
  EXPECT_EQ(scores->redBet, 0);
}

TEST_F(ScorePanelTest, TheWinningBidShowsItsBidderAmountTrumpAndBar) {
  ASSERT_NE(scores, nullptr);
  struct Row {
    int playerSeat, bidder, bid;
    std::string suit, bidderName;
    platform::Color team, suitColour;
    bool inverted;
  };
  // The colour and the inverted bar depend on the bidder's side as seen by the player, not on the
  // seat number: bidder 3 is Team1 for a player on seat 1, as 3 and 1 are partners. The last row
  // gives its suit in lower case, which must show the same sign as upper case.
  const std::vector<Row> rows{
      {0, 2, 13, "H", "Cleo", GameColours::Team1, GameColours::RedSuit, true},  // the partner
      {0, 0, 8, "S", "Me", GameColours::Team1, GameColours::BlackSuit, true},   // the player
      {0, 1, 9, "D", "Ben", GameColours::Team2, GameColours::RedSuit, false},
      {1, 3, 11, "C", "Dan", GameColours::Team1, GameColours::BlackSuit, true},  // seat 1's partner
      {1, 2, 7, "h", "Cleo", GameColours::Team2, GameColours::RedSuit, false},
  };
  for (const Row& row : rows) {
    SeatPlayer(row.playerSeat);
    // Puts the panel back to its start between rows, so that a name, colour or fill left by the
    // previous bid isn't taken for this row's.
    scores->MasterReset();
    UserPrefs::LiveGame().KolvisaDetails = {row.bidder, row.bid, row.suit};
    scores->UpdateKolvisa();
    scores->BetsUpdated();
    engine.Step(0.5);
    const std::string what =
        "seat " + std::to_string(row.playerSeat) + ", bidder " + std::to_string(row.bidder);
    EXPECT_EQ(Text("RightPanel/Bidder"), row.bidderName) << what;
    EXPECT_EQ(Text("RightPanel/Amount"), std::to_string(row.bid)) << what;
    platform::Sprite& bar = Bar("RightPanel/BidBar");
    // The bid is measured against 13 as well: a bid of 13 fills the bar and one of 8 fills 8/13 of
    // it.
    EXPECT_NEAR(bar.fillAmount(), row.bid / 13.0F, 1e-4F) << what;
    EXPECT_TRUE(SameColour(bar.color(), row.team)) << what;
    EXPECT_EQ(bar.invert(), row.inverted) << what;
    const auto* bidder = box->Find("RightPanel/Bidder")->GetComponent<platform::Label>();
    EXPECT_TRUE(SameColour(bidder->color(), row.team)) << what;
    const auto* sign = box->Find("RightPanel/Trump")->GetComponent<platform::Sprite>();
    const auto* inner = box->Find("RightPanel/Trump/Shade")->GetComponent<platform::Sprite>();
    std::string lower = row.suit;
    // The sprites carry lower-case names, so both "H" and "h" must end up as "h".
    lower[0] = static_cast<char>(std::tolower(lower[0]));
    EXPECT_EQ(sign->spriteName(), lower) << what;
    EXPECT_EQ(inner->spriteName(), lower) << what;
    EXPECT_TRUE(SameColour(sign->color(), row.suitColour)) << what;
    EXPECT_FLOAT_EQ(sign->alpha(), 1.0F) << what;
  }
}

TEST_F(ScorePanelTest, NoWinningBidYetLeavesTheSignHiddenAndTheBarEmpty) {
  ASSERT_NE(scores, nullptr);
  // The state before a winning bid: no bidder, no amount and no suit. Updating the panel with it
  // must neither fail on the empty suit nor fill the bar.
  UserPrefs::LiveGame().KolvisaDetails = {-1, 0, ""};
  scores->UpdateKolvisa();
  scores->BetsUpdated();
  engine.Step(0.5);
  EXPECT_FLOAT_EQ(box->Find("RightPanel/Trump")->GetComponent<platform::Sprite>()->alpha(), 0.0F);
  EXPECT_FLOAT_EQ(Bar("RightPanel/BidBar").fillAmount(), 0.0F);
  EXPECT_EQ(Text("RightPanel/Bidder"), "Dan") << "a seat of -1 names the member of seat 3";
}

TEST_F(ScorePanelTest, TheRightPanelSlidesInOncePerGame) {
  ASSERT_NE(scores, nullptr);
  // Both ends of the slide are read from marker objects in the template, so the test follows the
  // layout instead of fixed coordinates.
  const platform::Vector3 hidden = Marker("RightTweenStart");
  const platform::Vector3 shown = Marker("RightTweenEnd");
  ASSERT_FALSE(Near(hidden, shown));
  EXPECT_TRUE(Near(PanelAt(), hidden)) << "hidden until the first winning bid";

  UserPrefs::LiveGame().KolvisaDetails = {1, 9, "S"};
  scores->UpdateKolvisa();
  EXPECT_TRUE(scores->hasTweenIn);
  engine.Step(0.5);
  EXPECT_FALSE(Near(PanelAt(), hidden));
  EXPECT_FALSE(Near(PanelAt(), shown)) << "a slide of one second is halfway";
  // 1.1 seconds in all, just past the end of the one-second slide.
  engine.Step(0.6);
  EXPECT_TRUE(Near(PanelAt(), shown));

  // The next hand's bid of the same game leaves it where it is.
  UserPrefs::LiveGame().KolvisaDetails = {2, 10, "H"};
  scores->UpdateKolvisa();
  // One frame is enough here: a slide that started over would put the panel back near the hidden
  // marker.
  engine.RunFrames(1);
  EXPECT_TRUE(Near(PanelAt(), shown));

  // A new game hides it and the first bid slides it in again.
  scores->MasterReset();
  // This flag is what limits the slide to one per game, so the reset has to clear it along with
  // moving the panel.
  EXPECT_FALSE(scores->hasTweenIn);
  EXPECT_TRUE(Near(PanelAt(), hidden));
  scores->UpdateKolvisa();
  engine.Step(1.1);
  EXPECT_TRUE(Near(PanelAt(), shown));
}

TEST_F(ScorePanelTest, ThePreviousTrickLiesByLocalSeat) {
  ASSERT_NE(scores, nullptr);
  auto card = [&](int local) {
    return box->Find("TurnHistory/Cards/Seat" + std::to_string(local))->GetComponent<platform::Texture>();
  };
  for (int local = 0; local < 4; ++local) EXPECT_FALSE(card(local)->object().activeSelf());

  SeatPlayer(2);
  // The cards are listed by table seat, from seat 0 to 3. A card's local place is (seat - own seat
  // + 4) % 4: for a player on seat 2, the "AS" of seat 0 goes to (0 - 2 + 4) % 4 = 2 and the "10H"
  // of seat 1 to place 3.
  UserPrefs::LiveGame().LastTurnCards = {"AS", "10H", "QD", "2C"};
  scores->UpdatePreviousRoundCards();
  // Seat 2 is the player's own (local 0), seat 3 the next (local 1), and so on round the table.
  const std::array<std::string, 4> byLocal{"QD", "2C", "AS", "10H"};
  for (int local = 0; local < 4; ++local) {
    const platform::Texture* t = card(local);
    EXPECT_TRUE(t->object().activeSelf()) << local;
    EXPECT_EQ(t->requestedPicture(), "Cards/PrevRoundCards/" + byLocal[static_cast<std::size_t>(local)])
        << local;
    // The requested name alone doesn't prove that the picture was found; the image is null if
    // loading failed.
    EXPECT_NE(t->image(), nullptr) << "the small picture exists for "
                                   << byLocal[static_cast<std::size_t>(local)];
  }
  scores->MasterReset();
  for (int local = 0; local < 4; ++local) EXPECT_FALSE(card(local)->object().activeSelf());
}

TEST_F(ScorePanelTest, UsernameForSeatNamesThePlayerOnTheirOwnSeat) {
  SeatPlayer(1);
  // The lookup is static and needs only the seated players, so this test doesn't check the panel
  // first.
  EXPECT_EQ(GamePlayScreenScores::UsernameForSeat(1), "Me");
  EXPECT_EQ(GamePlayScreenScores::UsernameForSeat(0), "Ana");
  EXPECT_EQ(GamePlayScreenScores::UsernameForSeat(2), "Cleo");
  EXPECT_EQ(GamePlayScreenScores::UsernameForSeat(3), "Dan");
  // A seat outside 0 to 3 gets the name of seat 3, the same fallback that names "Dan" for a seat
  // of -1.
  EXPECT_EQ(GamePlayScreenScores::UsernameForSeat(7), "Dan");
}

}  // namespace

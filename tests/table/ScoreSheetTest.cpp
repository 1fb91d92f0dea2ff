// The score sheet on its real templates "GamePlay/ScoreSheet" and "GamePlay/ScoreLbl", opened
// under a table object whose touches the opener switched off, and the opening banner's fades.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/GameManager.h"
#include "core/UserPrefs.h"
#include "platform/engine/Input.h"
#include "platform/engine/Resources.h"
#include "platform/engine/Scene.h"
#include "platform/engine/SceneObject.h"
#include "platform/text/Localization.h"
#include "platform/widgets/Button.h"
#include "platform/widgets/Collider.h"
#include "platform/widgets/Label.h"
#include "platform/widgets/Panel.h"
#include "platform/widgets/UIInput.h"
#include "platform/widgets/UIRoot.h"
#include "platform/widgets/Widget.h"
#include "table/GamePlayScoreSheet.h"
#include "table/GameplayInfoLabel.h"
#include "tests/support/SeatedPlayers.h"
#include "tests/support/TestEngine.h"

namespace {

using platform::SceneObject;
using testing_support::TestEngine;

// Returns a marker with the path when the object or its label is missing, so that a wrong path
// can't be mistaken for an empty label, which some tests expect.
std::string LabelText(const SceneObject& under, const std::string& path) {
  SceneObject* o = under.Find(path);
  platform::Label* l = o ? o->GetComponent<platform::Label>() : nullptr;
  return l ? l->Text() : "<no label " + path + ">";
}

class ScoreSheetTest : public ::testing::Test {
 protected:
  ScoreSheetTest() {
    platform::Resources::SetRoot(TestEngine::GameResources());
    UserPrefs::ChangeLanguage(UserPrefs::LangTypeEnum::EN);
    SceneObject& screen = SceneObject::Create("GamePlay");
    screen.AddComponent<platform::UIRoot>();
    screen.AddComponent<platform::Panel>();
    table = &SceneObject::Create("GamePanel", &screen);
    // One collider stands for all the table's buttons: it shows whether touches on the table are
    // off while the sheet is open and on again after it closes.
    tableButton = &SceneObject::Create("SettingsBtn", table).AddComponent<platform::BoxCollider2D>();
    testing_support::SeatPlayerAmongFour(0);
  }

  // As the table controller opens it: the table's touches off, the sheet under the table.
  SceneObject* Open() {
    // The order matters: the sheet becomes a child of the table, so switching colliders off after
    // creating it could reach the sheet's own close button too.
    GameManager::EnableColliders(table, false);
    SceneObject* sheet = platform::Resources::Instantiate("GamePlay/ScoreSheet", table);
    // The frame lets the new sheet fill itself from the live record, so a test has to set its
    // scores and seat before calling Open.
    engine.RunFrames(1);
    return sheet;
  }

  // The rows in the order they were added.
  std::vector<SceneObject*> Rows(const SceneObject& sheet) const {
    std::vector<SceneObject*> rows;
    // Every child of the scroller is taken for a row, so anything else placed under it would upset
    // the row counts and indexes.
    for (SceneObject* child : sheet.Find("Frame/View/ScoreScroller")->children()) rows.push_back(child);
    return rows;
  }

  // Gives the cells as round, first total, its change, second total, its change; the expected rows
  // are written in that order.
  static std::vector<std::string> Read(const SceneObject& row) {
    return {LabelText(row, "RoundLbl"), LabelText(row, "Team1Score"), LabelText(row, "Team1Delta"),
            LabelText(row, "Team2Score"), LabelText(row, "Team2Delta")};
  }

  TestEngine engine;
  SceneObject* table = nullptr;
  platform::BoxCollider2D* tableButton = nullptr;
};

TEST_F(ScoreSheetTest, EachHandIsARowOfTotalsAndWhatTheHandAdded) {
  // The keys are hand numbers as text, counted from 0, while the label counts from 1. The totals
  // are running ones, and the change is this hand's total less the one before: 10, 10, 25 gives
  // +10, +0, +15. The first hand is measured from 0.
  UserPrefs::LiveGame().ScoreSheet.TeamScores = {{"0", {10, 0}}, {"1", {10, 14}}, {"2", {25, 14}}};
  SceneObject* sheet = Open();
  ASSERT_NE(sheet, nullptr);
  const std::vector<SceneObject*> rows = Rows(*sheet);
  ASSERT_EQ(rows.size(), 3U);
  const std::vector<std::vector<std::string>> expected{
      {"#1", "10", "+10", "0", "+0"}, {"#2", "10", "+0", "14", "+14"}, {"#3", "25", "+15", "14", "+0"}};
  for (std::size_t i = 0; i < rows.size(); ++i) {
    EXPECT_EQ(Read(*rows[i]), expected[i]) << "row " << i;
    // Rows go down in steps of 40 from 70: 70, 30, -10.
    EXPECT_FLOAT_EQ(rows[i]->transform().localPosition().y, 70.0F - 40.0F * static_cast<float>(i));
  }
  EXPECT_EQ(LabelText(*sheet, "Frame/Heads/team1Lbl"), "Ana / Cleo");
  EXPECT_EQ(LabelText(*sheet, "Frame/Heads/team2Lbl"), "Ben / Dan");
}

TEST_F(ScoreSheetTest, AFallingTotalShowsItsMinus) {
  UserPrefs::LiveGame().ScoreSheet.TeamScores = {{"0", {12, 0}}, {"1", {3, 0}}};
  SceneObject* sheet = Open();
  ASSERT_NE(sheet, nullptr);
  // 3 - 12 = -9. The number brings its own minus, while a change of zero or more gets a plus put
  // before it.
  EXPECT_EQ(LabelText(*Rows(*sheet)[1], "Team1Delta"), "-9");
}

TEST_F(ScoreSheetTest, AMissingHandGivesARowWithItsNumberOnlyAndKeepsThePreviousTotals) {
  // Hand "1" is absent. Three entries make three rows, for hands 0 to 2, so "3" gets no row here.
  // Row 2 is compared with hand 0, the last one that had totals: 5 - 5 gives +0 and 12 - 0 gives
  // +12.
  UserPrefs::LiveGame().ScoreSheet.TeamScores = {{"0", {5, 0}}, {"2", {5, 12}}, {"3", {16, 12}}};
  SceneObject* sheet = Open();
  ASSERT_NE(sheet, nullptr);
  const std::vector<SceneObject*> rows = Rows(*sheet);
  ASSERT_EQ(rows.size(), 3U);
  EXPECT_EQ(LabelText(*rows[1], "RoundLbl"), "#2");
  EXPECT_EQ(LabelText(*rows[1], "Team1Score"), "");
  EXPECT_EQ(LabelText(*rows[1], "Team2Delta"), "");
  EXPECT_EQ(LabelText(*rows[2], "Team1Score"), "5");
  EXPECT_EQ(LabelText(*rows[2], "Team1Delta"), "+0");
  EXPECT_EQ(LabelText(*rows[2], "Team2Delta"), "+12");
}

TEST_F(ScoreSheetTest, AHandWithoutTwoTotalsIsTreatedAsMissing) {
  // A single total can't fill both columns, so the row stays blank and its 7 isn't remembered
  // either: the next hand is measured from 0 and shows +7, not +0.
  UserPrefs::LiveGame().ScoreSheet.TeamScores = {{"0", {7}}, {"1", {7, 2}}};
  SceneObject* sheet = Open();
  ASSERT_NE(sheet, nullptr);
  const std::vector<SceneObject*> rows = Rows(*sheet);
  ASSERT_EQ(rows.size(), 2U);
  EXPECT_EQ(LabelText(*rows[0], "Team1Score"), "");
  EXPECT_EQ(LabelText(*rows[1], "Team1Delta"), "+7");
}

TEST_F(ScoreSheetTest, OnSeatOneThePlayersPartnershipIsTheFirstColumnUnderItsOwnNames) {
  // Replaces the seat 0 set by the fixture, and has to come before Open because the sheet picks
  // its column order from the player's seat.
  testing_support::SeatPlayerAmongFour(1);
  // Both columns swap together with their changes: {4, 9} shows 9 first and 4 second, then {4, 20}
  // gives 20 - 9 = +11 and 4 - 4 = +0.
  UserPrefs::LiveGame().ScoreSheet.TeamScores = {{"0", {4, 9}}, {"1", {4, 20}}};
  SceneObject* sheet = Open();
  ASSERT_NE(sheet, nullptr);
  // Seats 1 and 3 (Ben and Dan) are the player's; their totals are the server's second ones.
  EXPECT_EQ(LabelText(*sheet, "Frame/Heads/team1Lbl"), "Dan / Ben");
  EXPECT_EQ(LabelText(*sheet, "Frame/Heads/team2Lbl"), "Ana / Cleo");
  const std::vector<SceneObject*> rows = Rows(*sheet);
  ASSERT_EQ(rows.size(), 2U);
  EXPECT_EQ(LabelText(*rows[0], "Team1Score"), "9");
  EXPECT_EQ(LabelText(*rows[0], "Team2Score"), "4");
  EXPECT_EQ(LabelText(*rows[1], "Team1Score"), "20");
  EXPECT_EQ(LabelText(*rows[1], "Team1Delta"), "+11");
  EXPECT_EQ(LabelText(*rows[1], "Team2Delta"), "+0");
}

TEST_F(ScoreSheetTest, ClosingReportsItGivesTheTableItsTouchesBackAndDestroysTheSheet) {
  SceneObject* sheet = Open();
  ASSERT_NE(sheet, nullptr);
  EXPECT_FALSE(tableButton->enabled()) << "the opener made the table inert";
  platform::Button* close = sheet->Find("Frame/CloseBtn")->GetComponent<platform::Button>();
  ASSERT_NE(close, nullptr);
  // The table being inert must not include the sheet's own button, or the sheet could not be
  // closed by touch.
  EXPECT_TRUE(sheet->Find("Frame/CloseBtn")->GetComponent<platform::BoxCollider2D>()->enabled());
  // Raises the click directly, without a touch. The frame after it lets the destruction take
  // effect before the sheet is looked up by its instance name, which ends in "(Clone)".
  close->onClick.Raise();
  engine.RunFrames(1);
  EXPECT_TRUE(tableButton->enabled());
  EXPECT_EQ(platform::Scene::Find("ScoreSheet(Clone)"), nullptr);
  EXPECT_NE(
      UserPrefs::DataToEmail.Text().find("Analytics log (Design Event): GUI:GamePlay:ScoreSheet:CloseBtn"),
      std::string::npos);
}

// A game to 41 runs to more hands than the window shows: a finger dragging the rows up brings the
// last hand into the window and down again the first, the rows springing back to rest inside it.
TEST_F(ScoreSheetTest, TheRowsScrollSoEveryHandOfALongGameIsReachable) {
  auto& scores = UserPrefs::LiveGame().ScoreSheet.TeamScores;
  // Hand 0 holds {3, 2} and hand 15 holds {48, 32}; only the number of hands matters to the
  // scrolling.
  for (int hand = 0; hand < 16; ++hand) scores[std::to_string(hand)] = {3 * (hand + 1), 2 * (hand + 1)};
  SceneObject* sheet = Open();
  ASSERT_NE(sheet, nullptr);
  const std::vector<SceneObject*> rows = Rows(*sheet);
  ASSERT_EQ(rows.size(), 16U);
  const platform::Panel* window = sheet->Find("Frame/View")->GetComponent<platform::Panel>();
  auto shown = [&](const SceneObject& row) {
    const platform::Rect clip = window->worldClipRect();
    const platform::Rect r = row.GetComponent<platform::Widget>()->worldRect();
    // Allows a thousandth of the window's height for rounding at the edges. Apart from that the
    // whole row must lie inside, so a row that is partly cut off counts as not shown.
    const float slack = clip.height() / 1000;
    return r.xMin >= clip.xMin - slack && r.xMax <= clip.xMax + slack && r.yMin >= clip.yMin - slack &&
           r.yMax <= clip.yMax + slack;
  };
  // These two set the scene: if all rows fitted the window, the drags below would prove nothing
  // about scrolling.
  ASSERT_TRUE(shown(*rows.front()));
  ASSERT_FALSE(shown(*rows.back())) << "more hands than the window holds";

  // A finger on a row in the window, moved `dy` pixels up over a quarter of a second.
  auto drag = [&](const SceneObject& from, float dy) {
    // A failed ASSERT in here leaves only the lambda, not the test, so the checks after the drag
    // still run.
    ASSERT_TRUE(shown(from));
    const auto at = platform::UIInput::ScreenPointOf(from);
    ASSERT_TRUE(at);
    platform::Vector2 p = *at;
    platform::Input::TouchDown(0, p);
    engine.RunFrames(1);
    for (int step = 0; step < 15; ++step) {
      // Spread over 15 frames, a drag of 900 moves 60 pixels a frame, so the scroller sees a
      // moving finger and not one jump.
      p.y += dy / 15;
      platform::Input::TouchMove(0, p);
      engine.RunFrames(1);
    }
    platform::Input::TouchUp(0, p);
    engine.Step(1.5);  // momentum and spring settle
  };
  drag(*rows[4], 900);
  EXPECT_TRUE(shown(*rows.back())) << "the last hand is in the window";
  EXPECT_FALSE(shown(*rows.front()));
  // The keys are text, in whose order "9" would come after "15". Finding "#16" at the end shows
  // that the rows follow the hand numbers.
  EXPECT_EQ(LabelText(*rows.back(), "RoundLbl"), "#16");
  // Row 12 has to be visible after the first drag, because the finger must start on a row inside
  // the window; drag asserts that.
  drag(*rows[12], -900);
  EXPECT_TRUE(shown(*rows.front())) << "back at the first hand";
  EXPECT_FALSE(shown(*rows.back()));
}

// The banner: a panel at alpha 0 under an inactive object, as the table layout carries it.
class InfoBannerTest : public ::testing::Test {
 protected:
  InfoBannerTest() {
    SceneObject& screen = SceneObject::Create("GamePlay");
    screen.AddComponent<platform::UIRoot>();
    screen.AddComponent<platform::Panel>();
    banner = &SceneObject::Create("InfoLabel", &screen);
    // Made inactive before the components are added, so the first SetText has to work on a banner
    // that has not been active with them yet.
    banner->SetActive(false);
    panel = &banner->AddComponent<platform::Panel>();
    panel->SetAlpha(0);
    info = &banner->AddComponent<GameplayInfoLabel>();
    // The labels are wired by hand because this banner is built in code and not loaded from a
    // template.
    info->gameType = &SceneObject::Create("GameType", banner).AddComponent<platform::Label>();
    info->playersName = &SceneObject::Create("PlayerName", banner).AddComponent<platform::Label>();
    engine.RunFrames(1);
  }

  TestEngine engine;
  SceneObject* banner = nullptr;
  platform::Panel* panel = nullptr;
  GameplayInfoLabel* info = nullptr;
};

TEST_F(InfoBannerTest, AnEmptyTextShowsNothing) {
  // One empty text is enough to show nothing, whichever of the two it is. The second call does
  // carry a name, and the label stays empty, so nothing is written before that decision.
  info->SetText("Race to 31", "");
  info->SetText("", "Ana starts the bidding");
  engine.Step(0.5);
  EXPECT_FALSE(banner->activeSelf());
  EXPECT_EQ(info->playersName->Text(), "");
}

TEST_F(InfoBannerTest, ItFadesInStaysFadesOutAndDeactivatesEachTimeItShows) {
  // The second round starts from what the first left behind, so it catches a banner that can fade
  // only once or doesn't start again from alpha 0.
  for (int shown = 0; shown < 2; ++shown) {
    info->SetText("Race to 31", "Ana starts the bidding");
    ASSERT_TRUE(banner->activeSelf());
    EXPECT_EQ(info->gameType->Text(), "Race to 31");
    EXPECT_EQ(info->playersName->Text(), "Ana starts the bidding");
    // The times add up within a round: fading in at 0.3 s, full by 0.7 s, fading out at 1.5 s and
    // gone by 2.1 s. The alpha limits in mid-fade are wide, so the exact curve isn't fixed here.
    engine.Step(0.3);
    EXPECT_GT(panel->alpha(), 0.2F);
    EXPECT_LT(panel->alpha(), 0.8F);
    engine.Step(0.4);  // 0.7 s
    EXPECT_FLOAT_EQ(panel->alpha(), 1.0F);
    engine.Step(0.25);  // 0.95 s: still shown
    EXPECT_FLOAT_EQ(panel->alpha(), 1.0F);
    engine.Step(0.55);  // 1.5 s: halfway out
    EXPECT_GT(panel->alpha(), 0.2F);
    EXPECT_LT(panel->alpha(), 0.8F);
    EXPECT_TRUE(banner->activeSelf());
    engine.Step(0.6);  // 2.1 s
    EXPECT_FLOAT_EQ(panel->alpha(), 0.0F);
    EXPECT_FALSE(banner->activeSelf()) << "round " << shown;
  }
}

}  // namespace

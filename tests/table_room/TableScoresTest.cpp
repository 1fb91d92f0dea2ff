// The score panel and the score sheet on the real table screen, fed by the server's frames
// through the socket and the table decoder, with the sheet opened by the table's score button.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "core/UserPrefs.h"
#include "platform/engine/Scene.h"
#include "platform/engine/SceneObject.h"
#include "platform/render/ScreenCapture.h"
#include "platform/widgets/Label.h"
#include "platform/widgets/Sprite.h"
#include "platform/widgets/Texture.h"
#include "tests/support/TableScreenTest.h"

namespace {

using platform::SceneObject;

class TableScoresTest : public testing_support::TableScreenTest {
 protected:
  // Game 77 with the player on `seat` among Rami, Lina and Omar.
  void OpenTableOnSeat(int seat) {
    OpenTable();
    std::string ids[4] = {"7001", "7002", "7003", "7004"};
    ids[seat] = std::to_string(kOwnId);
    Push("77,6," + ids[0] + "," + ids[1] + "," + ids[2] + "," + ids[3] + ";");
    UserPrefs::MemberInfo.ScreenName = "Me";
    GameMemberInfoBO& members = UserPrefs::CurrentGame->CurrentMembersDetail;
    const std::string names[4] = {"Rami", "Lina", "Omar", "Hala"};
    MemberBO* bySeat[4] = {&members.Seat0MemberInfo, &members.Seat1MemberInfo, &members.Seat2MemberInfo,
                           &members.Seat3MemberInfo};
    for (int i = 0; i < 4; ++i) bySeat[i]->ScreenName = i == seat ? "Me" : names[i];
    // The game is under way: the waiting room has gone.
    if (SceneObject* waiting = screen->Find("FrontUIRoot/MatchingScreen(Clone)")) platform::Destroy(waiting);
    engine.RunFrames(1);
  }

  // Two finished hands, the tricks of the third, its winning bid by the player's partner and the
  // trick just taken.
  void PlayIntoTheThirdHand(int seat) {
    Push("77,3,10,0,31;");
    Push("77,3,10,14,31;");
    Push("77,17,4,2;");
    Push("77,5," + std::to_string((seat + 2) % 4) + ",10,H;");
    Push("77,11,AS,10H,QD,2C;");
    engine.Step(2);
  }

  std::string Text(const std::string& path) const {
    SceneObject* o = screen->Find(path);
    platform::Label* l = o ? o->GetComponent<platform::Label>() : nullptr;
    return l ? l->Text() : "<no label " + path + ">";
  }

  void Picture(const std::string& name) {
    engine.Step(0.2);
    const char* dir = std::getenv("KOLVISA_SCREENSHOT_DIR");
    const std::filesystem::path file = (dir && *dir ? std::filesystem::path(dir) : engine.dataDir()) / name;
    std::string error;
    EXPECT_TRUE(platform::ScreenCapture::WritePng(file, &error)) << error;
  }
};

TEST_F(TableScoresTest, TheServersScoresFillThePanel) {
  OpenTableOnSeat(0);
  PlayIntoTheThirdHand(0);
  EXPECT_EQ(Text("ScoreBox/LeftPanel/Target/Value"), "31");
  EXPECT_EQ(Text("ScoreBox/LeftPanel/Us/Total"), "10");
  EXPECT_EQ(Text("ScoreBox/LeftPanel/Them/Total"), "14");
  EXPECT_EQ(Text("ScoreBox/LeftPanel/Us/Tricks"), "4");
  EXPECT_EQ(Text("ScoreBox/LeftPanel/Them/Tricks"), "2");
  EXPECT_EQ(Text("ScoreBox/RightPanel/Bidder"), "Omar");
  EXPECT_EQ(Text("ScoreBox/RightPanel/Amount"), "10");
  EXPECT_NEAR(screen->Find("ScoreBox/RightPanel/BidBar/Fill")->GetComponent<platform::Sprite>()->fillAmount(),
              10 / 13.0F, 1e-4F);
  EXPECT_EQ(
      screen->Find("ScoreBox/TurnHistory/Cards/Seat0")->GetComponent<platform::Texture>()->requestedPicture(),
      "Cards/PrevRoundCards/AS");
  Picture("table_scores_filled.png");
}

TEST_F(TableScoresTest, OnSeatOneThePanelAndTheSheetShowThePlayersPartnershipFirst) {
  OpenTableOnSeat(1);
  PlayIntoTheThirdHand(1);
  // The server's second values (seats 1 and 3) are the player's.
  EXPECT_EQ(Text("ScoreBox/LeftPanel/Us/Total"), "14");
  EXPECT_EQ(Text("ScoreBox/LeftPanel/Them/Total"), "10");
  EXPECT_EQ(Text("ScoreBox/LeftPanel/Us/Tricks"), "2");
  EXPECT_EQ(Text("ScoreBox/LeftPanel/Them/Tricks"), "4");
  EXPECT_EQ(Text("ScoreBox/RightPanel/Bidder"), "Hala");
  // The trick's card of seat 1, the player's, lies on the player's own place.
  EXPECT_EQ(
      screen->Find("ScoreBox/TurnHistory/Cards/Seat0")->GetComponent<platform::Texture>()->requestedPicture(),
      "Cards/PrevRoundCards/10H");

  Tap(*screen->Find("ScoreBoardBtn"));
  SceneObject* sheet = screen->Find("GamePanel/ScoreSheet(Clone)");
  ASSERT_NE(sheet, nullptr);
  engine.RunFrames(1);
  // The sheet covers the table: a second press of the score button does not reach it.
  const platform::Ref<SceneObject> open(sheet);
  Tap(*screen->Find("ScoreBoardBtn"));
  ASSERT_NE(open.get(), nullptr);
  EXPECT_FALSE(open->IsMarkedForDestroy());
  EXPECT_EQ(Text("GamePanel/ScoreSheet(Clone)/Frame/Heads/team1Lbl"), "Hala / Me");
  EXPECT_EQ(Text("GamePanel/ScoreSheet(Clone)/Frame/Heads/team2Lbl"), "Rami / Omar");
  SceneObject* scroller = sheet->Find("Frame/View/ScoreScroller");
  ASSERT_EQ(scroller->children().size(), 2U);
  SceneObject* second = scroller->children()[1];
  EXPECT_EQ(second->Find("Team1Score")->GetComponent<platform::Label>()->Text(), "14");
  EXPECT_EQ(second->Find("Team1Delta")->GetComponent<platform::Label>()->Text(), "+14");
  EXPECT_EQ(second->Find("Team2Score")->GetComponent<platform::Label>()->Text(), "10");
  EXPECT_EQ(second->Find("Team2Delta")->GetComponent<platform::Label>()->Text(), "+0");
  Picture("table_score_sheet_open.png");

  Tap(*sheet->Find("Frame/CloseBtn"));
  engine.RunFrames(1);
  EXPECT_EQ(screen->Find("GamePanel/ScoreSheet(Clone)"), nullptr);
  Tap(*screen->Find("ScoreBoardBtn"));
  EXPECT_NE(screen->Find("GamePanel/ScoreSheet(Clone)"), nullptr) << "the table takes touches again";
}

}  // namespace

// The bid, trump and burst panels on their real layouts: presses go through the UI input, and the
// answers they send are read at the loopback game server through the connected game socket.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <string>
#include <vector>

#include "core/UserPrefs.h"
#include "net/socket/ClientManager.h"
#include "platform/engine/Input.h"
#include "platform/engine/Resources.h"
#include "platform/engine/Scene.h"
#include "platform/engine/SceneObject.h"
#include "platform/engine/TextMesh.h"
#include "platform/text/Localization.h"
#include "platform/widgets/Button.h"
#include "platform/widgets/Label.h"
#include "platform/widgets/Panel.h"
#include "platform/widgets/Sprite.h"
#include "platform/widgets/Texture.h"
#include "platform/widgets/UIInput.h"
#include "platform/widgets/UIRoot.h"
#include "table/GamePlay.h"
#include "table/GamePlayBetting.h"
#include "table/GamePlayBurstCards.h"
#include "table/GamePlayOtherChooseDeck.h"
#include "tests/support/LoopbackGameServer.h"
#include "tests/support/SocketScene.h"
#include "tests/support/TestEngine.h"
#include "tests/support/WidgetTap.h"

namespace {

using platform::SceneObject;
using testing_support::TestEngine;

// The first field of each frame expected below, as in "321,43,0,9,0".
constexpr int kGameId = 321;

// The current game is an optional that may still be empty, so it is filled on first use and tests
// can write to its fields directly.
CurrentGameBO& Game() {
  if (!UserPrefs::CurrentGame) UserPrefs::CurrentGame.emplace();
  return *UserPrefs::CurrentGame;
}

// Puts the game id where both the current game and the game settings hold it, then states whether
// the player has a seat. The seat number is stored even for an unseated player: after
// AtTable(false, 2) the bid frame is still expected to carry seat 0.
void AtTable(bool seated, int seat) {
  Game().GameId = kGameId;
  UserPrefs::GameSettings.GameId = kGameId;
  Game().PlayerSit = seated;
  Game().PlayerSeat = seat;
}

class BidPanelsTest : public ::testing::Test {
 protected:
  BidPanelsTest() {
    // The resource root and the language come before any object is made, so that layouts load from
    // the game's own files and texts come out in English.
    platform::Resources::SetRoot(TestEngine::GameResources());
    UserPrefs::ChangeLanguage(UserPrefs::LangTypeEnum::EN);
    SceneObject& screen = SceneObject::Create("GamePlay");
    screen.AddComponent<platform::UIRoot>();
    screen.AddComponent<platform::Panel>();
    gamePanel = &SceneObject::Create("GamePanel", &screen);
    SceneObject& labels = SceneObject::Create("BetPanelLbl", gamePanel);
    betting = &labels.AddComponent<GamePlayBetting>();
    // Pointers to the four separately named label fields, so that the loop can fill them by index.
    std::array<platform::Ref<platform::Label>*, 4> fields{&betting->Seat0Bet, &betting->Seat1Bet,
                                                          &betting->Seat2Bet, &betting->Seat3Bet};
    for (int i = 0; i < 4; ++i) {
      SceneObject& bubble = SceneObject::Create(std::to_string(i), &labels);
      // The bubbles start hidden, so an active one later proves that a bid switched it on.
      bubble.SetActive(false);
      bubbles[static_cast<std::size_t>(i)] = &bubble;
      *fields[static_cast<std::size_t>(i)] =
          &SceneObject::Create("Lbl", &bubble).AddComponent<platform::Label>();
    }
    AtTable(false, 0);
  }

  // Only the tests that read frames call this. A failed ASSERT leaves this method alone, not the
  // calling test, though the test is still marked as failed.
  void Connect() {
    client = testing_support::ConnectSocketClient(engine, server);
    ASSERT_NE(client, nullptr);
  }

  void Tap(const SceneObject& object) { testing_support::TapWidget(engine, object); }

  // The frames the server received that start with `prefix`, after the socket had time to carry
  // anything sent.
  std::vector<std::string> FramesStartingWith(const std::string& prefix) {
    // The condition is never true, so the engine runs for the whole 0.3. A wrong second frame thus
    // has time to arrive and be counted, instead of being missed by reading too early.
    engine.RunUntil([] { return false; }, 0.3);
    std::vector<std::string> out;
    for (const std::string& frame : server.Frames())
      if (frame.starts_with(prefix)) out.push_back(frame);
    return out;
  }

  // Opens the panel through the betting component and lets it come to rest, since a tap aims at
  // where the widget is at that moment. The result may be null, so callers check it before use.
  SceneObject* OpenBidPanel(int minBet) {
    SceneObject* panel = betting->DisplayBetPanel(minBet);
    engine.RunFrames(20);  // the slide in is 15 frames long
    return panel;
  }

  TestEngine engine;
  testing_support::LoopbackGameServer server;
  ClientManager* client = nullptr;
  SceneObject* gamePanel = nullptr;
  GamePlayBetting* betting = nullptr;
  // Indexed by the bubble's place on screen, which is not the seat number: localSeats maps one to
  // the other.
  std::array<SceneObject*, 4> bubbles{};
};

TEST_F(BidPanelsTest, BidsBelowTheMinimumShowTheDeadCardAndTakeNoPress) {
  struct Row {
    int minBet;
    std::vector<std::string> live;
  };
  // The minimums cover both ends of the cards 7 to 13. A minimum of 3 lies below the lowest card
  // and leaves all of them live, just as 7 does, while 14 lies above the highest and leaves only
  // PASS.
  const std::vector<Row> rows{{7, {"7", "8", "9", "10", "11", "12", "13", "PASS"}},
                              {3, {"7", "8", "9", "10", "11", "12", "13", "PASS"}},
                              {13, {"13", "PASS"}},
                              {14, {"PASS"}}};
  for (const Row& row : rows) {
    SCOPED_TRACE("minimum " + std::to_string(row.minBet));
    SceneObject* panel = OpenBidPanel(row.minBet);
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->parent(), gamePanel);
    EXPECT_EQ(panel->name(), "BetPanel");
    EXPECT_EQ(platform::Scene::FindWithTag("BetPanel"), panel);
    EXPECT_EQ(panel->transform().localPosition(), (platform::Vector3{0, 65, 0})) << "slid in";
    for (const char* name : {"7", "8", "9", "10", "11", "12", "13", "PASS"}) {
      SCOPED_TRACE(name);
      SceneObject* child = panel->FindChild(name);
      ASSERT_NE(child, nullptr);
      const bool live = std::ranges::find(row.live, name) != row.live.end();
      const auto* button = child->GetComponent<platform::Button>();
      ASSERT_NE(button, nullptr);
      EXPECT_EQ(button->enabled(), live);
      if (std::string(name) != "PASS") {
        // Comparing two truth values checks both directions at once: a dead card must show the dim
        // picture and a live one must not. PASS is left out because it stays live for every
        // minimum.
        EXPECT_EQ(child->GetComponent<platform::Sprite>()->spriteName() == "dimcard-@2x", !live);
      }
    }
    EXPECT_EQ(panel->FindChild("PASS")->GetComponentInChildren<platform::Label>()->Text(),
              platform::Localization::Get("TXT_PASS"));
    panel->SetActive(false);  // sends its pass: not what this case looks at
    platform::Destroy(panel);
    // Lets the removal finish before the next row opens its own panel, which is then looked up by
    // the same tag.
    engine.RunFrames(1);
  }
}

TEST_F(BidPanelsTest, ABidIsSentOnceForTheSeatAndThePanelSlidesAway) {
  Connect();
  struct Row {
    bool seated;
    int seat;
    std::string frame;
  };
  // The same seat number 2 is given in both rows. Without a seat the third field is 0, with one it
  // is 2; the bid of 9 follows it either way.
  for (const Row& row : std::vector<Row>{{false, 2, "321,43,0,9,0"}, {true, 2, "321,43,2,9,0"}}) {
    SCOPED_TRACE(row.frame);
    AtTable(row.seated, row.seat);
    // The server keeps the frames of earlier rows, so the count is noted here and only what comes
    // after it is compared.
    const std::size_t before = server.Frames().size();
    // Switched on first, so that finding it off after the tap shows that the bid stopped it.
    UserPrefs::ActivateTimer = true;
    SceneObject* panel = OpenBidPanel(7);
    ASSERT_NE(panel, nullptr);
    // The panel destroys itself after its slide, so the raw pointer cannot tell whether it still
    // exists. This reference turns false once the object is gone.
    platform::Ref<SceneObject> alive(panel);
    SceneObject* nine = panel->FindChild("9");
    Tap(*nine);
    Tap(*nine);  // during the slide out
    EXPECT_FALSE(UserPrefs::ActivateTimer);
    ASSERT_TRUE(engine.RunUntil([&] { return !alive; }, 2)) << "destroyed at the end of the slide";
    // The pass of a removed panel would be sent around its end, so the wait goes on past the
    // destruction before the frames are read.
    engine.RunUntil([] { return false; }, 0.3);
    const auto later = server.Frames();
    // The whole tail is compared rather than frames with a given prefix, so an extra frame of any
    // kind fails the test.
    EXPECT_EQ(std::vector<std::string>(later.begin() + static_cast<std::ptrdiff_t>(before), later.end()),
              std::vector<std::string>{row.frame})
        << "one bid and no pass after it";
  }
}

// Hiding and destroying both end the panel's life on screen, yet together they may send no more
// than one answer. A pass is a bid of -1 in the fourth field.
TEST_F(BidPanelsTest, APanelRemovedWithoutABidSendsOnePass) {
  Connect();
  SceneObject* panel = OpenBidPanel(7);
  ASSERT_NE(panel, nullptr);
  panel->SetActive(false);
  platform::Destroy(panel);
  engine.RunFrames(2);
  EXPECT_EQ(FramesStartingWith("321,43,"), std::vector<std::string>{"321,43,0,-1,0"});
}

// A panel hidden without a bid has passed; shown again it takes the player's answer once more.
TEST_F(BidPanelsTest, APanelShownAgainAnswersAgain) {
  Connect();
  SceneObject* panel = OpenBidPanel(7);
  ASSERT_NE(panel, nullptr);
  platform::Ref<SceneObject> alive(panel);
  panel->SetActive(false);
  engine.RunFrames(1);
  panel->SetActive(true);
  engine.RunFrames(1);
  Tap(*panel->FindChild("9"));
  ASSERT_TRUE(engine.RunUntil([&] { return !alive; }, 2));
  // The order counts: the pass from hiding comes first, then the bid of 9 made after the panel was
  // shown again.
  EXPECT_EQ(FramesStartingWith("321,43,"), (std::vector<std::string>{"321,43,0,-1,0", "321,43,0,9,0"}));
}

// The trump chooser follows the same rule as the bid panel: the first press is the answer, and
// presses made while it leaves the screen are ignored. The frame holds the seat and then the
// letter of the pressed suit, here 3 and H.
TEST_F(BidPanelsTest, TheChooserSendsThePressedSuitOnceAndLiftsAway) {
  Connect();
  AtTable(true, 3);
  UserPrefs::ActivateTimer = true;
  SceneObject* chooser = platform::Resources::Instantiate("GamePlay/ChooseDeck", gamePanel);
  ASSERT_NE(chooser, nullptr);
  EXPECT_EQ(platform::Scene::FindWithTag("ChooseDeck"), chooser);
  platform::Ref<SceneObject> alive(chooser);
  // The drop must be over before the position is compared and before the suits are tapped.
  engine.RunFrames(15);
  EXPECT_EQ(chooser->transform().localPosition(), (platform::Vector3{0, 0, 0})) << "dropped in";
  for (const char* suit : {"D", "C", "H", "S"}) EXPECT_NE(chooser->FindChild(suit), nullptr) << suit;
  Tap(*chooser->FindChild("H"));
  Tap(*chooser->FindChild("S"));  // during the lift
  EXPECT_FALSE(UserPrefs::ActivateTimer);
  EXPECT_TRUE(engine.RunUntil([&] { return !alive; }, 2));
  EXPECT_EQ(FramesStartingWith("321,42,"), std::vector<std::string>{"321,42,3,H,0"});
}

TEST_F(BidPanelsTest, TheBurstPopupClaimsForTheOwnSeatAndCloses) {
  Connect();
  AtTable(true, 1);
  SceneObject* popup = platform::Resources::Instantiate("GamePlay/BurstCardPopUp", gamePanel);
  ASSERT_NE(popup, nullptr);
  EXPECT_EQ(platform::Scene::FindWithTag("BurstCardPopUp"), popup);
  platform::Ref<SceneObject> alive(popup);
  engine.RunFrames(2);
  UserPrefs::ActivateTimer = true;
  Tap(*popup->FindChild("ClaimButton"));
  // Checked straight after the tap with no further wait: unlike the bid panel and the chooser, the
  // popup has no closing slide to sit through.
  EXPECT_FALSE(alive);
  EXPECT_FALSE(UserPrefs::ActivateTimer);
  EXPECT_EQ(FramesStartingWith("321,45"), std::vector<std::string>{"321,45,1"});
}

TEST_F(BidPanelsTest, TheWaitingLabelShrinksOnlyNamesLongerThanFifteenCharacters) {
  SceneObject* label = platform::Resources::Instantiate("GamePlay/ChooseDeckOtherPlayer", gamePanel);
  ASSERT_NE(label, nullptr);
  auto* waiting = label->GetComponent<GamePlayOtherChooseDeck>();
  ASSERT_NE(waiting, nullptr);
  ASSERT_TRUE(waiting->textMesh);
  engine.RunFrames(1);
  EXPECT_EQ(waiting->caption->text, platform::Localization::Get("TXT_CHOOSING_TRUMP"));
  // Read before any name is set, because SetText may change the size on the same text mesh.
  const int templateSize = waiting->textMesh->fontSize;
  struct Row {
    std::string name;
    int fontSize;
  };
  // The limit lies between 15 and 16 characters, and from 16 to 20 the size falls from 76 to 60.
  // The last name is 16 bytes long but only 15 characters, as its first two bytes form one UTF-8
  // character, so it keeps the template size: characters are counted, not bytes.
  for (const Row& row : std::vector<Row>{{std::string(15, 'a'), templateSize},
                                         {std::string(16, 'a'), 76},
                                         {std::string(20, 'b'), 60},
                                         {"\xD8\xB9" + std::string(14, 'c'), templateSize}}) {
    SCOPED_TRACE(row.name);
    // A longer name in the row before has left a smaller size behind, so each row starts again
    // from the template's.
    waiting->textMesh->fontSize = templateSize;
    waiting->SetText(row.name);
    EXPECT_EQ(waiting->textMesh->text, row.name);
    EXPECT_EQ(waiting->textMesh->fontSize, row.fontSize);
  }
}

TEST_F(BidPanelsTest, ABidShowsInTheSeatsBubbleAndEndsTheActionAfterOneAndAHalfSeconds) {
  // The index is the seat and the value its place on screen: seat 1 is shown at place 3 and seat 2
  // at place 0, which is where the rows below look for the bubble.
  Game().CurrentMembersDetail.localSeats = {2, 3, 0, 1};
  struct Row {
    int seat;
    int bet;
    std::size_t local;
    std::string text;
  };
  for (const Row& row :
       std::vector<Row>{{1, -1, 3, platform::Localization::Get("TXT_PASS")}, {2, 13, 0, "13"}}) {
    SCOPED_TRACE(row.text);
    GamePlay::msgConsumed = false;
    betting->PlayerXBetted(row.seat, row.bet);
    EXPECT_TRUE(bubbles[row.local]->activeSelf());
    EXPECT_EQ(bubbles[row.local]->GetComponentInChildren<platform::Label>()->Text(), row.text);
    // The two steps close in on the limit from both sides: at 1.4 seconds the action must still be
    // running, and at 1.6 it must have ended.
    engine.Step(1.4);
    EXPECT_FALSE(GamePlay::msgConsumed);
    engine.Step(0.2);
    EXPECT_TRUE(GamePlay::msgConsumed);
  }
  // Rules out that the key itself came back as the text, in which case the comparison with the
  // bubble above would have proved little.
  EXPECT_NE(platform::Localization::Get("TXT_PASS"), "TXT_PASS");
  betting->UpdatePlayerBet(7, 9);  // no such seat: nothing shown, nothing broken
  betting->DisableLabels();
  for (SceneObject* bubble : bubbles) EXPECT_FALSE(bubble->activeSelf());
}

TEST_F(BidPanelsTest, TheBurstHandSitsBesideTheWinnerAndHidesEmptyPlaces) {
  struct Row {
    int seatWin;
    platform::Vector3 scale;
    platform::Vector3 position;
  };
  // Seats 1 and 2 are mirrored to the right side, seats 0 and 3 stand on the left. Seat 9 does not
  // exist, so the hand keeps the scale of 1 and the position 5, 5 that it was created with.
  const std::vector<Row> rows{{0, {1, 1, 1}, {-190, 60, 0}},
                              {1, {-1, 1, 1}, {190, 60, 0}},
                              {2, {-1, 1, 1}, {190, 150, 0}},
                              {3, {1, 1, 1}, {-190, 150, 0}},
                              {9, {1, 1, 1}, {5, 5, 0}}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.seatWin);
    AtTable(false, 0);
    Game().BurstCard.SeatWin = row.seatWin;
    Game().BurstCard.BurstCards = {};
    // The spaces around the code must not reach the picture name, which is expected to end in
    // plain "AS".
    Game().BurstCard.BurstCards[0] = " AS ";
    Game().BurstCard.BurstCards[5] = "10H";
    // An explicitly empty code is treated like the places that were never filled: the place is
    // hidden.
    Game().BurstCard.BurstCards[7] = "";
    SceneObject& display = SceneObject::Create("BurstCards", gamePanel);
    display.transform().SetLocalPosition({5, 5, 0});
    for (int i = 0; i < 13; ++i) {
      SceneObject& place = SceneObject::Create(std::to_string(i), &display);
      place.AddComponent<platform::Texture>();
    }
    // Added last, when the cards are stored and all thirteen places exist for it to find.
    display.AddComponent<GamePlayBurstCards>();
    UserPrefs::ActivateTimer = true;
    engine.RunFrames(1);
    EXPECT_FALSE(UserPrefs::ActivateTimer);
    EXPECT_EQ(display.transform().localScale(), row.scale);
    EXPECT_EQ(display.transform().localPosition(), row.position);
    for (int i = 0; i < 13; ++i) {
      SceneObject* place = display.FindChild(std::to_string(i));
      const bool shown = i == 0 || i == 5;
      EXPECT_EQ(place->activeSelf(), shown) << i;
      if (shown) {
        // A shown card takes the same mirroring as the hand around it. For seat 1 that is -1 times
        // -1, so the hand is flipped but its pictures still read the right way round.
        EXPECT_EQ(place->transform().localScale().x, row.scale.x) << i;
      }
    }
    EXPECT_EQ(display.FindChild("0")->GetComponent<platform::Texture>()->requestedPicture(),
              "Cards/PrevRoundCards/AS");
    EXPECT_EQ(display.FindChild("5")->GetComponent<platform::Texture>()->requestedPicture(),
              "Cards/PrevRoundCards/10H");
    platform::Destroy(&display);
    engine.RunFrames(1);
  }
}

}  // namespace

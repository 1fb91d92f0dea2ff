// The table controller on the real table screen, fed by a loopback game server through the real
// socket, frame splitter and decoder: each message becomes one action, the actions run one at a
// time in server order, and the bid, trump and burst panels answer the server over the wire.
#include "table/GamePlay.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <memory>
#include <string>
#include <vector>

#include "core/GameManager.h"
#include "core/UserPrefs.h"
#include "core/links/Link.h"
#include "net/socket/ClientManager.h"
#include "platform/crypto/Encoding.h"
#include "platform/engine/Console.h"
#include "platform/engine/Input.h"
#include "platform/engine/Resources.h"
#include "platform/engine/Scene.h"
#include "platform/engine/SceneObject.h"
#include "platform/engine/TextMesh.h"
#include "platform/settings/Settings.h"
#include "platform/widgets/Button.h"
#include "platform/widgets/Label.h"
#include "platform/widgets/Sprite.h"
#include "platform/widgets/UIInput.h"
#include "table/GamePlayTimer.h"
#include "table/KolvisaUILayer.h"
#include "table/Lobby.h"
#include "table/PrevGame.h"
#include "table/links/TableRoomLink.h"
#include "tests/support/LoopbackGameServer.h"
#include "tests/support/SocketScene.h"
#include "tests/support/TableScreenTest.h"
#include "tests/support/TestEngine.h"
#include "tests/support/links/FakeLinks.h"
#include "ui/widgets/PlayerProfile.h"

namespace {

using platform::SceneObject;
using testing_support::TestEngine;

// Most tests here follow one pattern: open the table, push server text, advance the engine by
// chosen amounts, then look at the scene, the action queue and the frames the server received. The
// gate, GamePlay::msgConsumed, is false while an action still holds up the next one, so many tests
// check it on both sides of a time limit.
class TableControllerTest : public testing_support::TableScreenTest {
 protected:
  void OpenTable() {
    // The base has to open the table first, because the next line dereferences
    // UserPrefs::CurrentGame. The names go to seats 1 to 3 so that a test can tell whose name a
    // panel shows, as the trump test does with "Lina" for seat 2.
    TableScreenTest::OpenTable();
    GameMemberInfoBO& members = UserPrefs::CurrentGame->CurrentMembersDetail;
    members.Seat1MemberInfo.ScreenName = "Rami";
    members.Seat2MemberInfo.ScreenName = "Lina";
    members.Seat3MemberInfo.ScreenName = "Omar";
  }

  // Looked up again at each call and dereferenced unchecked, so it may only be used after
  // OpenTable and before the screen is destroyed.
  GamePlayTimer& Timer() const { return *screen->Find("Players")->GetComponent<GamePlayTimer>(); }
};

TEST_F(TableControllerTest, ABurstOfMessagesRunsOneActionAtATimeInServerOrder) {
  OpenTable();
  // Seat 1 is asked to play, throws its card, then seat 2 is asked: one write, three messages.
  Push("77,22,1,A;77,41,1,KH;77,22,2,A;");
  // The first request has run and the thrown card holds the gate, the second request waiting.
  ASSERT_TRUE(engine.RunUntil([&] { return play->QueuedActions() == 1 && !GamePlay::msgConsumed; }, 2));
  // The two steps bracket the end of the thrown card's action. 0.4 s after the gate was seen
  // closed, seat 2's request is still queued; at 0.4 + 0.2 = 0.6 s it has run and started that
  // seat's timer.
  engine.Step(0.4);
  EXPECT_EQ(play->QueuedActions(), 1U) << "seat 2's request waits for the card's end";
  EXPECT_FALSE(Timer().activateTimer[2]);
  engine.Step(0.2);
  EXPECT_TRUE(Timer().activateTimer[2]);
  EXPECT_EQ(play->QueuedActions(), 0U);
  EXPECT_TRUE(GamePlay::msgConsumed);
}

TEST_F(TableControllerTest, TheOwnBidRequestShowsThePanelAfterTheBannerAndItsPressBidsOnce) {
  OpenTable();
  Push("77,21,0,7;");
  // The banner's length is bracketed as well: no panel at 1.8 s, a panel at 1.8 + 0.3 = 2.1 s. The
  // gate stays closed for the banner only, so that later messages are not held up while the player
  // thinks.
  engine.Step(1.8);
  EXPECT_EQ(Find("GamePlay(Clone)/GamePanel/BetPanel"), nullptr) << "the banner goes first";
  EXPECT_FALSE(GamePlay::msgConsumed);
  engine.Step(0.3);
  SceneObject* panel = Find("GamePlay(Clone)/GamePanel/BetPanel");
  ASSERT_NE(panel, nullptr);
  EXPECT_TRUE(GamePlay::msgConsumed) << "the action ends when the panel shows, not at the bid";
  EXPECT_NE(screen->Find("InfoLabel/GameType")->GetComponentInChildren<platform::Label>()->Text(), "");

  engine.Step(1);  // the panel has slid in
  SceneObject* nine = panel->Find("9");
  ASSERT_NE(nine, nullptr);
  // The button is tapped twice in a row, as an impatient player might, while a single bid frame is
  // awaited.
  Tap(*nine);
  Tap(*nine);
  EXPECT_TRUE(ReceivedWithin("77,43,0,9,0", 1));

  // The server announces the bid: the panel goes without a pass and the bubble shows it.
  Push("77,43,0,9;");
  // Half a second in, the panel is gone and the bubble reads 9, but the action still runs. The
  // later step brings the total to 0.5 + 1.2 = 1.7 s, past the 1.5 s for which a shown bid holds
  // the gate.
  engine.Step(0.5);
  EXPECT_EQ(Find("GamePlay(Clone)/GamePanel/BetPanel"), nullptr);
  EXPECT_EQ(screen->Find("BetPanelLbl/0/Lbl")->GetComponent<platform::Label>()->Text(), "9");
  EXPECT_FALSE(GamePlay::msgConsumed) << "a shown bid ends its action 1.5 s later";
  engine.Step(1.2);
  EXPECT_TRUE(GamePlay::msgConsumed);
  // A bid of -1 is a pass. Removing the panel after a bid must not send one, unlike removing it
  // unanswered, which the next test covers.
  EXPECT_EQ(Received("77,43,0,-1"), 0U);
}

TEST_F(TableControllerTest, ABidPanelClosedWithoutABidPasses) {
  OpenTable();
  Push("77,21,0,7;");
  // Long enough for the banner to end and the panel to show, which takes about two seconds.
  engine.Step(2.5);
  ASSERT_NE(Find("GamePlay(Clone)/GamePanel/BetPanel"), nullptr);
  // The whole table goes while the panel is open and nothing has been pressed. The pass must still
  // reach the server, so it has to be sent as the panel is torn down.
  platform::Destroy(screen);
  EXPECT_TRUE(ReceivedWithin("77,43,0,-1,0", 1));
}

TEST_F(TableControllerTest, AnotherSeatsBidRequestTimesThatSeatAndEndsAtOnce) {
  OpenTable();
  Push("77,21,3,8;");
  // Three frames are enough, as there is no banner or panel to wait for: the request only starts
  // seat 3's timer and releases the gate.
  engine.RunFrames(3);
  EXPECT_TRUE(Timer().activateTimer[3]);
  EXPECT_EQ(Timer().RequestTimer, GamePlayTimer::ActiveRequest::CHOOSE_BET);
  EXPECT_TRUE(UserPrefs::ActivateTimer);
  EXPECT_TRUE(GamePlay::msgConsumed);
  EXPECT_EQ(Find("GamePlay(Clone)/GamePanel/BetPanel"), nullptr);
}

TEST_F(TableControllerTest, TheOwnTrumpRequestShowsTheChooserWhosePressNamesTheTrumpOnce) {
  OpenTable();
  Push("77,23,0;");
  // As with the bid, the action ends once the chooser is up, so the gate is already open while the
  // player has yet to pick a suit.
  engine.Step(1);
  SceneObject* chooser = Find("GamePlay(Clone)/ChooseDeck(Clone)");
  ASSERT_NE(chooser, nullptr);
  EXPECT_TRUE(GamePlay::msgConsumed);
  SceneObject* hearts = chooser->Find("H");
  ASSERT_NE(hearts, nullptr);
  Tap(*hearts);
  Tap(*hearts);
  EXPECT_TRUE(ReceivedWithin("77,42,0,H,0", 1));
}

TEST_F(TableControllerTest, AnotherSeatsTrumpIsNamedThenShownAtItsSeatAndRemembered) {
  OpenTable();
  // A record of this same game is put in place first, so that the announced trump has somewhere to
  // be stored; its LocalSeat and Suit are read back below.
  PrevGame::SetPrev(PrevGame(kGame, 100, 200, 31, false, "CASUAL", 12, 1));
  Push("77,23,2;");
  engine.RunFrames(3);
  SceneObject* waiting = Find("GamePlay(Clone)/ChooseDeckOtherPlayer(Clone)");
  ASSERT_NE(waiting, nullptr);
  EXPECT_EQ(waiting->GetComponentInChildren<platform::TextMesh>()->text, "Lina");
  EXPECT_TRUE(Timer().activateTimer[2]);

  // The suit arrives in lower case. The 3D object's name and the stored record use "H", while the
  // avatar's sprite is named "h", so both forms matter.
  Push("77,42,2,h,0;");
  // At 0.4 s the waiting notice and the timer are gone but the suit is not up yet; at 0.6 s it is.
  // The gate is still closed at 0.6 + 3.3 = 3.9 s and open at 4.1 s, which fits a suit that
  // appears at about 0.5 s and stays for 3.5 s.
  engine.Step(0.4);
  EXPECT_EQ(Find("GamePlay(Clone)/3DSuit_H(Clone)"), nullptr);
  EXPECT_EQ(Find("GamePlay(Clone)/ChooseDeckOtherPlayer(Clone)"), nullptr);
  EXPECT_FALSE(UserPrefs::ActivateTimer);
  engine.Step(0.2);
  EXPECT_NE(Find("GamePlay(Clone)/3DSuit_H(Clone)"), nullptr);
  ASSERT_TRUE(PrevGame::GetPrev());
  EXPECT_EQ(PrevGame::GetPrev()->LocalSeat, 2);
  EXPECT_EQ(PrevGame::GetPrev()->Suit, "H");
  engine.Step(3.3);
  EXPECT_FALSE(GamePlay::msgConsumed) << "the trump shows for 3.5 s";
  engine.Step(0.2);
  EXPECT_TRUE(GamePlay::msgConsumed);
  ASSERT_NE(avatars[2]->kolvisaSprite.get(), nullptr);
  EXPECT_TRUE(avatars[2]->kolvisaSprite->object().activeSelf());
  EXPECT_EQ(avatars[2]->kolvisaSprite->spriteName(), "h");
}

TEST_F(TableControllerTest, AnUnknownTrumpShowsNothingAndTheTableGoesOn) {
  OpenTable();
  // Here "x" is no suit. The bid request sent in the same write shows whether the queue got past
  // it: seat 3's timer runs within 0.7 s, far sooner than the four seconds or so that a real trump
  // takes.
  Push("77,42,1,x,0;77,21,3,8;");
  engine.Step(0.7);
  EXPECT_TRUE(Timer().activateTimer[3]) << "the next action ran";
  EXPECT_TRUE(GamePlay::msgConsumed);
  for (const char* suit : {"C", "D", "H", "S", "X"})
    EXPECT_EQ(Find(std::string("GamePlay(Clone)/3DSuit_") + suit + "(Clone)"), nullptr);
}

TEST_F(TableControllerTest, TheBurstOfferClaimsTheBurstOnceAndLeaves) {
  OpenTable();
  Push("77,24,0;");
  engine.RunFrames(3);
  SceneObject* popup = Find("GamePlay(Clone)/GamePanel/BurstCardPopUp(Clone)");
  ASSERT_NE(popup, nullptr);
  EXPECT_EQ(popup->transform().localPosition(), (platform::Vector3{0, -150, 0}));
  SceneObject* claim = popup->GetComponentInChildren<platform::Button>()
                           ? &popup->GetComponentInChildren<platform::Button>()->object()
                           : nullptr;
  ASSERT_NE(claim, nullptr);
  Tap(*claim);
  EXPECT_TRUE(ReceivedWithin("77,45,0", 1));
  EXPECT_EQ(Find("GamePlay(Clone)/GamePanel/BurstCardPopUp(Clone)"), nullptr);
}

TEST_F(TableControllerTest, ALoneRealCardIsPlayedForThePlayerAtOnce) {
  OpenTable();
  // One real card and twelve "00" places make up the thirteen of a hand. The hand has to be taken
  // in before the play request arrives, hence the frames run between the two pushes.
  Push("77,7,0,AS,00,00,00,00,00,00,00,00,00,00,00,00;");
  engine.RunFrames(3);
  Push("77,22,0,S;");
  // Nothing was tapped: the request alone makes the client send the ace.
  EXPECT_TRUE(ReceivedWithin("77,41,0,AS,", 1));
  EXPECT_TRUE(GamePlay::msgConsumed);
}

TEST_F(TableControllerTest, OnlyHandsAfterTheFirstEndWithTheHandSound) {
  OpenTable();
  GameManager* manager = GameManager::Instance();
  ASSERT_NE(manager, nullptr);
  // The sound is cleared first, so that a WIN_ROUND seen later can only come from the messages
  // pushed here. The first new hand must not set it, as no hand has ended yet; the second must.
  manager->ChangeState(GameManager::SoundState::NONE);

  Push("77,97;");
  engine.RunFrames(3);
  EXPECT_NE(manager->GetCurrentSoundState(), GameManager::SoundState::WIN_ROUND);
  Push("77,97;");
  engine.RunFrames(3);
  EXPECT_EQ(manager->GetCurrentSoundState(), GameManager::SoundState::WIN_ROUND);
  EXPECT_TRUE(ReceivedWithin("77,40,0", 2)) << "every new hand is answered";
}

TEST_F(TableControllerTest, TheGameStartRecordsANewTableOnceAndKeepsTheTrumpOfTheSameGame) {
  UserPrefs::GameSettings.EntryFeeCoins = 500;
  UserPrefs::GameSettings.CoinsPrize = 900;
  UserPrefs::GameSettings.gameMode = GameSettingsBO::GAME_MODE::CASUAL;
  // The record left behind belongs to game 76, so the start of another game has to replace it,
  // taking the fee and the mode from the settings above.
  PrevGame::SetPrev(PrevGame(76, 1, 2, 3, false, "VIP", 4, 5));
  OpenTable();
  Push("77,100,1;");
  ASSERT_TRUE(PrevGame::GetPrev());
  EXPECT_EQ(PrevGame::GetPrev()->ID, kGame);
  EXPECT_EQ(PrevGame::GetPrev()->EntryFee, 500);
  EXPECT_EQ(PrevGame::GetPrev()->GameMode, "CASUAL");
  // This marks the record. If the second start of the same game built a new one, the seat and suit
  // would be lost and the checks below would fail.
  PrevGame::SetSeat(2, "H");
  Push("77,100,1;");
  EXPECT_EQ(PrevGame::GetPrev()->LocalSeat, 2) << "the same game keeps its record";
  EXPECT_EQ(PrevGame::GetPrev()->Suit, "H");
}

// Thirteen cards of one suit per seat, so every trick is plain to script.
std::vector<std::string> SuitCards(char suit) {
  // Highest card first, so the index doubles as the trick number: for spades, trick 0 plays "AS"
  // and trick 12 plays "2S".
  std::vector<std::string> cards;
  for (const char* rank : {"A", "K", "Q", "J", "10", "9", "8", "7", "6", "5", "4", "3", "2"})
    cards.push_back(std::string(rank) + suit);
  return cards;
}

// The booster worn into a game is forgotten locally when the game starts; its place keeps showing
// it, while a seat whose member wears no listed sheesha shows none.
TEST_F(TableControllerTest, TheOwnWornSheeshaStillShowsOnceTheGameStarts) {
  // Items is empty until it is emplaced; emplace(1) makes a list of one default item, whose
  // product id is then set.
  auto wearing = [](int product) {
    WaderobeBO wardrobe;
    wardrobe.Items.emplace(1);
    wardrobe.Items->front().ProductId = product;
    return wardrobe;
  };
  // Product 71 is the one sheesha on offer. The 99 worn by seat 1 further down is therefore
  // unlisted and must show nothing.
  ClosetItemsBO offer;
  offer.Id = 71;
  UserPrefs::ShishaItems = std::vector<ClosetItemsBO>{offer};
  UserPrefs::GameSettings.gameMode = GameSettingsBO::GAME_MODE::CASUAL;
  UserPrefs::GameSettings.equipSheeshaID = 71;
  UserPrefs::MemberInfo.Wardrobe = wearing(71);
  OpenTable();
  engine.RunFrames(2);
  SceneObject* places = Find("GamePlay(Clone)/Sheeshas");
  ASSERT_NE(places, nullptr);
  SceneObject* own = places->Find("Sheesha0");
  SceneObject* right = places->Find("Sheesha1");
  ASSERT_NE(own, nullptr);
  ASSERT_NE(right, nullptr);
  ASSERT_TRUE(own->activeSelf()) << "the table opens with the equipped sheesha";

  UserPrefs::GameSettings.equipSheeshaID = 0;  // as the waiting room does when the game starts
  GameMemberInfoBO& members = UserPrefs::LiveGame().CurrentMembersDetail;
  members.Seat0MemberInfo.Id = kOwnId;
  members.Seat1MemberInfo.Id = 7001;
  members.Seat1MemberInfo.Wardrobe = wearing(99);
  members.Seat2MemberInfo.Id = 7002;
  members.Seat3MemberInfo.Id = 7003;
  // Switched on by hand, so that finding it off later proves the seats were really refreshed.
  right->SetActive(true);
  Push("77,99;");
  // Details are supplied for all four ids, the player's own included.
  for (const int id : {kOwnId, 7001, 7002, 7003}) {
    MinMemberDataBO details;
    details.memberID = id;
    UserPrefs::LiveGame().MinimumMemebersDetail.push_back(details);
  }
  engine.RunFrames(3);
  EXPECT_FALSE(right->activeSelf()) << "the seat details arrived and the seats were shown";
  EXPECT_TRUE(own->activeSelf());
  // The name still carries product 71 although equipSheeshaID is now 0, so the picture does not
  // depend on that setting once the game has started.
  EXPECT_EQ(own->GetComponent<platform::Sprite>()->spriteName(), "71-0");
}

TEST_F(TableControllerTest, AWholeHandFromTheJoinToGameOverLeavesTheQueueEmptyAndTheGateOpen) {
  // OpenTable is not used here, since the join itself is under test. The settings are filled in
  // before the layout is instantiated because the join frame goes out once the screen is up.
  SignInAndConnect();
  UserPrefs::MemberInfo.Level = 9;
  UserPrefs::GameSettings.gameType = GameSettingsBO::GAMETYPE::PLAY_GAME;
  UserPrefs::GameSettings.gameMode = GameSettingsBO::GAME_MODE::CASUAL;
  UserPrefs::GameSettings.WinScore = 2;
  UserPrefs::GameSettings.GameTypeSetting = 12;
  screen = platform::Resources::Instantiate("GamePlay/GamePlay");
  ASSERT_NE(screen, nullptr);
  play = screen->Find("GamePanel")->GetComponent<GamePlay>();
  ASSERT_TRUE(ReceivedWithin("-10,800,4711,", 1));

  // The server seats the player with three computer players; the waiting room answers and starts.
  Push("77,-10,850,0,0,Waiting;77,100,0;77,6,4711,0,0,0;77,16,0,1,1,1;");
  EXPECT_TRUE(ReceivedWithin("77,68,0", 1));
  Push("77,6,4711,7001,7002,7003;");
  ASSERT_TRUE(ReceivedWithin("77,40,0", 1, 5));
  EXPECT_EQ(Received("77,109,4711,77,5,"), 1U);

  const std::vector<std::string> hands[4] = {SuitCards('S'), SuitCards('H'), SuitCards('D'), SuitCards('C')};
  std::string deal = "77,7,0";
  for (const std::string& card : hands[0]) deal += "," + card;
  // Five messages in one write: the start of the game, the new hand, its thirteen cards and the
  // bid request all go through the queue in this order.
  Push("77,99;77,100,1;77,97;" + deal + ";77,21,0,7;");
  ASSERT_TRUE(ReceivedWithin("77,40,0", 2)) << "the new hand is answered";
  ASSERT_TRUE(engine.RunUntil([] { return Find("GamePlay(Clone)/GamePanel/BetPanel") != nullptr; }, 3));
  engine.Step(1);
  Tap(*Find("GamePlay(Clone)/GamePanel/BetPanel/9"));
  ASSERT_TRUE(ReceivedWithin("77,43,0,9,0", 1));
  // Each other seat is asked and then passes, and the trump request comes last. The wait below is
  // generous because these actions run one after another and a shown bid alone holds the gate for
  // 1.5 s.
  Push("77,43,0,9;77,21,1,10;77,43,1,-1;77,21,2,10;77,43,2,-1;77,21,3,10;77,43,3,-1;77,23,0;");
  ASSERT_TRUE(engine.RunUntil([] { return Find("GamePlay(Clone)/ChooseDeck(Clone)/H") != nullptr; }, 10));
  engine.Step(1);
  Tap(*Find("GamePlay(Clone)/ChooseDeck(Clone)/H"));
  ASSERT_TRUE(ReceivedWithin("77,42,0,H,0", 1));
  Push("77,42,0,H,0;77,5,0,9,H;");

  // Thirteen tricks; the player's own cards come back as the server's played-card frames.
  for (int trick = 0; trick < 13; ++trick) {
    // The server deals the hand again as it stands: the cards played so far are "00".
    std::string text = "77,7,0";
    // For trick 2 this gives "77,7,0,00,00,QS,JS," and so on down to 2S: two cards played, eleven
    // left.
    for (int i = 0; i < 13; ++i)
      text += "," + (i < trick ? std::string("00") : hands[0][static_cast<std::size_t>(i)]);
    text += ";77,22,0,A;";
    if (trick == 12) {
      // The last card goes by itself; the server waits for it as it would for a player's card.
      Push(text);
      ASSERT_TRUE(ReceivedWithin("77,41,0,2S,", 1)) << "the last card went by itself";
      // The deal and the play request have already been sent, so they are dropped here; otherwise
      // the final push would repeat them.
      text.clear();
    }
    for (int seat = 0; seat < 4; ++seat) {
      if (seat > 0) text += "77,22," + std::to_string(seat) + ",A;";
      // Each seat plays the card of the same rank in its own suit, for example KS, KH, KD and KC
      // in trick 1. Seat 0's request is already in the text, so only the others get one here.
      text += "77,41," + std::to_string(seat) + "," + hands[seat][static_cast<std::size_t>(trick)] + ";";
    }
    text += "77,87," + std::to_string(trick + 1) + ";77,8,0;77,17," + std::to_string(trick + 1) + ",0;";
    // The loop does not wait for a trick to be played out on the table before it sends the next,
    // so actions can pile up; the long limit on the game-over wait allows for that.
    Push(text);
  }
  const std::string over =
      R"({"Win":"True","IsPremium":false,"Rewards":{"Coins":{"Base":100,"SheeshaBonus":0,"PremiumBonus":0,)"
      R"("Total":100},"Crystals":{"Base":2,"SheeshaBonus":0,"PremiumBonus":0,"Total":2},"XP":{"Base":40,)"
      R"("PremiumBonus":0,"Total":40}},"Score":{"XP":900}})";
  // The result is JSON full of commas, which also separate a frame's fields, so it travels as
  // Base64.
  Push("77,3,2,0,2;77,120,77," + platform::Base64Encode(over) + ";");
  ASSERT_TRUE(engine.RunUntil([&] { return play->gameOverScreen.get() != nullptr; }, 60));
  engine.RunFrames(2);
  EXPECT_EQ(play->QueuedActions(), 0U);
  EXPECT_TRUE(GamePlay::msgConsumed);
  EXPECT_FALSE(play->SubscribedToDecoder()) << "outside a friendly room the table stops listening";
  EXPECT_EQ(Received("77,41,0,2S,"), 1U) << "and only once";
  EXPECT_FALSE(PrevGame::GetPrev());
  EXPECT_EQ(UserPrefs::LiveGame().GameId, 0) << "the game is over";

  // A winner with coins: OK shows the ranking panel, whose play again rejoins the same kind of table.
  const std::string sheet = "GamePlay(Clone)/GameOverScoreSheet_v2(Clone)/";
  ASSERT_TRUE(engine.RunUntil(
      [&] {
        const platform::SceneObject* ok = Find(sheet + "Buttons/OkButton");
        return ok && ok->activeInHierarchy();
      },
      60));
  const platform::SceneObject* retry = Find(sheet + "Buttons")->Find("RetryButton");
  ASSERT_NE(retry, nullptr);
  EXPECT_FALSE(retry->activeSelf());
  EXPECT_EQ(Received("77,71,"), 0U) << "the game id was already 0";
  Tap(*Find(sheet + "Buttons/OkButton"));
  ASSERT_TRUE(engine.RunUntil(
      [] {
        const platform::SceneObject* again = Find("GamePlay(Clone)/RankScreen(Clone)/Panel/PlayAgainBtn");
        return again && again->activeInHierarchy();
      },
      5));
  engine.Step(0.5);
  // Counted before the tap, so that the join sent when the table first opened cannot satisfy the
  // wait.
  const std::size_t joins = Received("-10,800,");
  Tap(*Find("GamePlay(Clone)/RankScreen(Clone)/Panel/PlayAgainBtn"));
  ASSERT_TRUE(ReceivedWithin("-10,800,", joins + 1, 3));
  // The loop keeps the last match, which is the newest join. Its win score 2 and setting 12 are
  // the values set at the start of the test, so they have to survive the whole game and its
  // clean-up.
  std::string join;
  for (const std::string& frame : server.Frames())
    if (frame.rfind("-10,800,", 0) == 0) join = frame;
  EXPECT_EQ(join, "-10,800,4711,1,2,0,4321,1,1,12") << "the play-again join: ten fields";
}

}  // namespace

// The player's hand and the cards on the table on the real table screen, fed by a loopback game
// server through the real socket and decoder: the deal's fan, the lighting of the legal cards,
// the played card's frame, the hand closing up behind it, other seats' thrown cards, the sweep, the
// bursts and the re-sync.
#include "table/CardsController.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "core/GameManager.h"
#include "core/UserPrefs.h"
#include "net/socket/ClientManager.h"
#include "platform/engine/Console.h"
#include "platform/engine/Material.h"
#include "platform/engine/Renderer.h"
#include "platform/engine/Resources.h"
#include "platform/engine/SceneObject.h"
#include "platform/settings/Settings.h"
#include "platform/widgets/Collider.h"
#include "platform/widgets/Screen.h"
#include "table/Card.h"
#include "table/GamePlay.h"
#include "table/KolvisaUILayer.h"
#include "table/Lobby.h"
#include "tests/support/LoopbackGameServer.h"
#include "tests/support/SocketScene.h"
#include "tests/support/TableScreenTest.h"
#include "tests/support/TestEngine.h"
#include "tests/support/links/FakeLinks.h"
#include "tests/support/vendor/ServiceReports.h"

namespace {

using platform::SceneObject;
using testing_support::TestEngine;

// Two of each suit first, so every suit has a first card to light.
const std::vector<std::string> kHand = {"2S", "3H",  "4C", "5D", "6S", "7H", "8C",
                                        "9D", "10S", "JH", "QC", "KD", "AS"};

// Puts a comma before each code, not between them, so the result can follow a frame's head
// directly: "77,7,0" and {"2S", "3H"} give "77,7,0,2S,3H". An empty list adds nothing.
std::string Join(const std::vector<std::string>& codes) {
  std::string out;
  for (const std::string& c : codes) out += "," + c;
  return out;
}

// Drives the hand from both ends: Push feeds server frames, while the tests read the card objects
// and the frames the loopback server got back. OpenTable must come first in a test, as it sets the
// hand pointer that Deal's callers and HandCard rely on.
class HandTest : public testing_support::TableScreenTest {
 protected:
  // Hides the base method to add the lookup of the hand. The thirteen card objects exist before a
  // deal; a deal gives them faces. A failed assertion here returns from this method, not from the
  // test that called it.
  void OpenTable() {
    TableScreenTest::OpenTable();
    hand = screen->Find("HandPlace/CardHandHolder")->GetComponent<CardsController>();
    ASSERT_NE(hand, nullptr);
    ASSERT_EQ(hand->cardsInHand().size(), 13U);
  }

  // Sends the deal frame for seat 0 and runs three frames so that it is handled before the caller
  // looks. Entry i of the codes ends up on card i, which lets tests compare kHand[i] with
  // HandCard(i).
  void Deal(const std::vector<std::string>& codes = kHand) {
    Push("77,7,0" + Join(codes) + ";");
    engine.RunFrames(3);
  }

  // The index is the card's place in the deal, and it stays valid after a card has been played. An
  // index past the end throws instead of reading beyond the vector.
  Card& HandCard(std::size_t i) const { return *hand->cardsInHand().at(i).get(); }
  static platform::Material& Front(const Card& card) {
    return card.object().FindChild("CardMesh_Front")->GetComponent<platform::Renderer>()->material();
  }
  static bool ColliderOn(const Card& card) {
    return card.object().GetComponent<platform::Collider>()->enabled();
  }
  // Lit means exactly white on the front material; a card with any other tint counts as dimmed.
  static bool Lit(const Card& card) { return Front(card).color() == platform::Color{1, 1, 1, 1}; }
  // Builds names such as "CardPointHolder/02CardPoint" for local seat 2. The fixed leading zero
  // fits one-digit seats, and the table has 0 to 3.
  SceneObject& CardPoint(int local) const {
    return *screen->Find("CardPointHolder/0" + std::to_string(local) + "CardPoint");
  }

  testing_support::RecordedServices services;
  CardsController* hand = nullptr;
};

TEST_F(HandTest, ADealShowsEachFaceWithItsYawAndHidesTheNoCards) {
  OpenTable();
  std::vector<std::string> codes = kHand;
  // "00" stands for no card, so the last of the thirteen objects has to be hidden rather than
  // given a face.
  codes[12] = "00";
  Deal(codes);
  for (std::size_t i = 0; i < 13; ++i) {
    const Card& card = HandCard(i);
    EXPECT_EQ(card.object().name(), "Card" + std::to_string(i));
    if (i == 12) {
      EXPECT_FALSE(card.object().activeSelf());
      continue;
    }
    EXPECT_TRUE(card.object().activeSelf()) << i;
    EXPECT_EQ(CardsController::CodeOf(card), codes[i]);
    float yaw = card.transform().localEulerAngles().y;
    // Brings an angle read as 353.5 back to -6.5, so that the left half of the fan compares as
    // negative. With one degree per card, card 0 stands at -6.5 and card 11 at 4.5.
    if (yaw > 180) yaw -= 360;
    EXPECT_NEAR(yaw, static_cast<float>(i) - 6.5F, 1e-3) << i;
  }
}

TEST_F(HandTest, TheAspectChoosesTheDepthStepAndThePlaceWithStrictBounds) {
  struct Case {
    int width;
    float step;
    bool moved;
    float x;
  };
  const Case cases[] = {{1390, 0.5F, false, -3.33F},
                        {1400, 0.75F, false, 0},
                        {1500, 0.75F, true, -4.82F},
                        {1600, 0.75F, false, 0}};
  OpenTable();
  const platform::Vector3 original = hand->transform().localPosition();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.width);
    // Each row starts from the untouched place. Otherwise the 1600 row would still see the place
    // the 1500 row moved the hand to.
    hand->transform().SetLocalPosition(original);
    platform::Screen::SetSize(c.width, 1000);
    Deal();
    const platform::Vector3 at = hand->transform().localPosition();
    if (c.moved) {
      EXPECT_NEAR(at.x, -4.82F, 1e-4);
      EXPECT_NEAR(at.y, 5.89F, 1e-4);
      EXPECT_NEAR(at.z, -1.89F, 1e-4);
    } else {
      // Below 1.4 only x changes, to -3.33; at the two bounds the hand keeps all three of its
      // original coordinates.
      EXPECT_NEAR(at.x, c.width < 1400 ? c.x : original.x, 1e-4);
      EXPECT_NEAR(at.y, original.y, 1e-4);
      EXPECT_NEAR(at.z, original.z, 1e-4);
    }
    // Card 4 lies four steps deep: -2 with a step of 0.5 and -3 with 0.75. The tolerance of 0.06
    // is far smaller than that difference, so the wrong step cannot pass.
    EXPECT_NEAR(HandCard(4).transform().localPosition().z, -4 * c.step, 0.06);
    EXPECT_NEAR(HandCard(4).transform().localPosition().y, 0.2F, 1e-4);
  }
}

// Dealing again must set the render queues afresh instead of adding to the earlier ones. The
// queues are noted after the first deal and compared after two more.
TEST_F(HandTest, EveryLayoutGivesTheSameDrawingOrder) {
  OpenTable();
  Deal();
  std::vector<int> once;
  for (std::size_t i = 0; i < 13; ++i) once.push_back(Front(HandCard(i)).renderQueue());
  Deal();
  Deal();
  for (std::size_t i = 0; i < 13; ++i) {
    EXPECT_EQ(Front(HandCard(i)).renderQueue(), once[i]);
    // Neighbours differ by exactly one, so a card further along the fan is drawn over the one
    // before it.
    EXPECT_EQ(once[i], once[0] + static_cast<int>(i));
  }
}

// The last field of the 77,22 frame names the legal suit. For S that leaves 2S, 6S, 10S and AS
// lit, at places 0, 4, 8 and 12.
TEST_F(HandTest, APlayRequestLightsOnlyTheLegalSuitWithCollidersOn) {
  OpenTable();
  Deal();
  Push("77,22,0,S;");
  engine.RunFrames(3);
  for (std::size_t i = 0; i < 13; ++i) {
    // The suit is the last character, not the second: "10S" is three characters long.
    const bool spade = kHand[i].back() == 'S';
    EXPECT_EQ(Lit(HandCard(i)), spade) << kHand[i];
    EXPECT_EQ(ColliderOn(HandCard(i)), spade) << kHand[i];
  }
  EXPECT_EQ(hand->firstEnabledCard(), &HandCard(0));
  EXPECT_EQ(hand->FirstEnabledCardName(), "Card0");
}

TEST_F(HandTest, LightingByLegalSet) {
  OpenTable();
  Deal();
  // At a bid every card is lit and the colliders keep what they had.
  hand->DeActivateAllCards();
  Push("77,21,0,7;");
  // The condition is never true, so this runs the full 2.5 seconds and gives the bid time to take
  // effect.
  engine.RunUntil([] { return false; }, 2.5);
  for (std::size_t i = 0; i < 13; ++i) {
    EXPECT_TRUE(Lit(HandCard(i)));
    EXPECT_FALSE(ColliderOn(HandCard(i)));
  }
  EXPECT_EQ(hand->firstEnabledCard(), &HandCard(0));

  // The first call leaves the hearts on, beginning with 3H at place 1. The second passes an empty
  // set, which has to leave both the colliders and the first enabled card as they are.
  hand->ActivatePlayerCards("H", true);
  hand->ActivatePlayerCards("", true);
  for (std::size_t i = 0; i < 13; ++i) EXPECT_EQ(ColliderOn(HandCard(i)), kHand[i].back() == 'H') << kHand[i];
  EXPECT_EQ(hand->firstEnabledCard(), &HandCard(1)) << "an empty set changes nothing";

  // Turning 2S, 6S, 10S and AS into hearts gives a full hand of thirteen different cards without a
  // spade.
  std::vector<std::string> noSpade = kHand;
  for (std::string& c : noSpade)
    if (c.back() == 'S') c.back() = 'H';
  Deal(noSpade);
  hand->ActivatePlayerCards("S", true);
  for (std::size_t i = 0; i < 13; ++i) {
    EXPECT_FALSE(Lit(HandCard(i)));
    EXPECT_FALSE(ColliderOn(HandCard(i)));
  }
  EXPECT_EQ(hand->firstEnabledCard(), nullptr);
}

TEST_F(HandTest, ALitCardDraggedOntoTheTablePlaysAndADimmedOneTakesNoTouch) {
  OpenTable();
  Deal();
  Push("77,22,0,S;");
  // The waiting room covers the table until its coins have flown.
  ASSERT_TRUE(engine.RunUntil([] { return Find("MatchingScreen(Clone)") == nullptr; }, 10));
  const platform::Vector2 table = ScreenOf(*screen->Find("CenterOfTable"));
  Drag(HandCard(1).object(), table);  // the three of hearts, dimmed
  // Half a second in which a play wrongly started by the drag would show up before the checks.
  engine.Step(0.5);
  EXPECT_FALSE(HandCard(1).cardPlayed);
  EXPECT_EQ(hand->playedCardOnTable.get(), nullptr);

  Drag(HandCard(4).object(), table);  // the six of spades, lit
  EXPECT_TRUE(HandCard(4).cardPlayed);
  EXPECT_TRUE(ReceivedWithin("77,41,0,6S,", 1));
  // The wait above proves the frame came; this count proves that one drag sent it just once.
  EXPECT_EQ(Received("77,41,"), 1U);
  EXPECT_EQ(hand->playedCardOnTable.get(), &HandCard(4));
  engine.Step(0.5);
  const platform::Vector3 place = CardPoint(0).transform().position();
  EXPECT_LT(platform::Vector3::Distance(HandCard(4).transform().position(), place), 1e-3F)
      << "it lies on the player's place on the table";
}

// The fan keeps its 13 degrees and shares them among twelve cards, so the step grows from 1 to
// 13/12. The first card stays at -6.5 and the last one goes to 13/12 * 11 - 6.5, about 5.42.
TEST_F(HandTest, ThePlayedCardsPlaceClosesUpAndTheRestFanOutAsAHandOfTwelve) {
  OpenTable();
  Deal();
  Push("77,22,0,S;");
  ASSERT_TRUE(engine.RunUntil([] { return Find("MatchingScreen(Clone)") == nullptr; }, 10));
  Drag(HandCard(4).object(), ScreenOf(*screen->Find("CenterOfTable")));  // the six of spades
  ASSERT_TRUE(ReceivedWithin("77,41,0,6S,", 1));
  engine.Step(0.5);

  // The played six keeps its entry in cardsInHand, so it is skipped by index, and j counts the
  // places in the closed-up fan.
  std::vector<const Card*> kept;
  for (std::size_t i = 0; i < 13; ++i)
    if (i != 4) kept.push_back(&HandCard(i));
  for (std::size_t j = 0; j < kept.size(); ++j) {
    float yaw = kept[j]->transform().localEulerAngles().y;
    if (yaw > 180) yaw -= 360;
    EXPECT_NEAR(yaw, 13.F / 12.F * static_cast<float>(j) - 6.5F, 1e-2) << j;
  }
  // On the screen: no gap where the six was.
  const float step = (ScreenOf(HandCard(3).object()) - ScreenOf(HandCard(2).object())).Length();
  const float across = (ScreenOf(HandCard(5).object()) - ScreenOf(HandCard(3).object())).Length();
  // Cards 3 and 5 are neighbours now, so their distance should be about one step. With the gap
  // still open it would be near two, well outside the quarter step allowed.
  EXPECT_NEAR(across, step, step * 0.25F);

  // A card pressed and let go sinks back to its new place, not to the old one.
  Push("77,22,0,A;");
  engine.RunFrames(3);
  // Read after the hand has closed up, so this is the new place that the released card must return
  // to.
  const platform::Vector3 place = HandCard(5).transform().localPosition();
  const auto at = platform::UIInput::ScreenPointOf(HandCard(5).object());
  ASSERT_TRUE(at);
  // Down and up at the same point, 0.3 seconds apart, is neither a drag to the table nor a double
  // tap, so the card must not be played.
  platform::Input::TouchDown(0, *at);
  engine.Step(0.3);
  platform::Input::TouchUp(0, *at);
  engine.Step(0.5);
  EXPECT_FALSE(HandCard(5).cardPlayed);
  EXPECT_LT(platform::Vector3::Distance(HandCard(5).transform().localPosition(), place), 1e-3F);
}

TEST_F(HandTest, ALitCardDoubleTappedPlaysAndADimmedOneTakesNoTouch) {
  OpenTable();
  Deal();
  Push("77,22,0,S;");
  ASSERT_TRUE(engine.RunUntil([] { return Find("MatchingScreen(Clone)") == nullptr; }, 10));
  Tap(HandCard(1).object());  // the three of hearts, dimmed
  Tap(HandCard(1).object());
  engine.Step(0.5);
  EXPECT_FALSE(HandCard(1).cardPlayed);

  // Both taps where the finger first came down: the first lifts the card under it.
  const auto at = platform::UIInput::ScreenPointOf(HandCard(4).object());  // the six of spades, lit
  ASSERT_TRUE(at);
  // The touch point was taken once, before the first tap. Single frames between down, up and the
  // next down keep the two taps close enough together to count as a double tap.
  for (int tap = 0; tap < 2; ++tap) {
    platform::Input::TouchDown(0, *at);
    engine.RunFrames(1);
    platform::Input::TouchUp(0, *at);
    engine.RunFrames(1);
  }
  EXPECT_TRUE(HandCard(4).cardPlayed);
  EXPECT_TRUE(ReceivedWithin("77,41,0,6S,", 1));
  EXPECT_EQ(Received("77,41,"), 1U);
}

TEST_F(HandTest, ARequestForASuitTheHandLacksDimsEveryCardAndTheTurnRunsOut) {
  OpenTable();
  std::vector<std::string> noSpade = kHand;
  for (std::string& c : noSpade)
    if (c.back() == 'S') c.back() = 'H';
  Deal(noSpade);
  Push("77,22,0,S;");
  engine.RunFrames(2);
  for (std::size_t i = 0; i < 13; ++i) EXPECT_FALSE(ColliderOn(HandCard(i))) << noSpade[i];
  EXPECT_EQ(hand->firstEnabledCard(), nullptr);
  // The turn lasts about ten seconds: nothing may be sent after 9.5, and the time-out frame has to
  // follow within the next second.
  engine.Step(9.5);
  EXPECT_EQ(Received("77,46,"), 0U);
  EXPECT_TRUE(ReceivedWithin("77,46,0,4", 1, 1)) << "the server plays for the seat";
  EXPECT_EQ(Received("77,41,"), 0U);
}

TEST_F(HandTest, TheEchoOfTheOwnPlayedCardFliesAndSendsNothingMore) {
  OpenTable();
  Deal();
  Push("77,22,0,S;");
  engine.RunFrames(3);
  // Plays the six by a direct call instead of a touch, so the test need not wait for the waiting
  // room to go.
  HandCard(4).AnimateCard({0, 0}, false, Card::PlayType::Drag, true, Card::animTime);
  EXPECT_TRUE(engine.RunUntil([&] { return Received("77,41,0,6S,") == 1; }, 2));
  EXPECT_EQ(hand->playedCardOnTable.get(), &HandCard(4));
  Push("77,41,0,6S;");
  // Leaves half a second for a second 77,41 frame to arrive, so the count of one below means that
  // the echo was not answered.
  engine.RunUntil([] { return false; }, 0.5);
  EXPECT_EQ(Received("77,41,"), 1U);
  EXPECT_TRUE(GamePlay::msgConsumed);
  EXPECT_FALSE(UserPrefs::ActivateTimer);
}

// "S" and "6" are each a part of 6S, which is in the hand. A code must match as a whole, and a
// failed match must still end its action, or the 77,97 behind it would never run.
TEST_F(HandTest, AnUnknownOrPartialEchoIsReportedAndTheNextActionRuns) {
  OpenTable();
  Deal();
  std::size_t reports = 0;
  for (const std::string echo : {"XX", "S", "6"}) {
    SCOPED_TRACE(echo);
    // Cleared before each push, so a true value afterwards can only come from this round's 77,97.
    hand->needsFanAnim = false;
    Push("77,41,0," + echo + ";77,97;");
    engine.RunUntil([&] { return hand->needsFanAnim; }, 2);
    const auto posted = testing_support::PostedMessages(*services.logService);
    // The log is not emptied between rounds, so the expected count climbs from 1 to 3.
    EXPECT_EQ(std::count(posted.begin(), posted.end(), "Asked to play card we don't have"),
              static_cast<std::ptrdiff_t>(++reports));
    EXPECT_TRUE(hand->needsFanAnim) << "the new hand's action ran after the unknown card";
    EXPECT_EQ(hand->playedCardOnTable.get(), nullptr);
  }
  EXPECT_EQ(Received("77,41,"), 0U);
}

TEST_F(HandTest, ALoneCardIsPlayedWithOneFrameTimedFromItsOwnRequest) {
  OpenTable();
  std::vector<std::string> codes(13, "00");
  codes[7] = "9D";
  Deal(codes);
  // Three seconds pass between deal and request. A time counted from the deal would be at least
  // 3000 ms, far above the 200 allowed below.
  engine.RunUntil([] { return false; }, 3);
  Push("77,22,0,D;");
  EXPECT_TRUE(engine.RunUntil([&] { return Received("77,41,0,9D,") == 1; }, 2));
  engine.RunUntil([] { return false; }, 0.5);
  ASSERT_EQ(Received("77,41,"), 1U);
  std::string frame;
  for (const std::string& f : server.Frames())
    if (f.rfind("77,41,", 0) == 0) frame = f;
  // Cuts off "77,41,0,9D," and reads the number that follows as milliseconds.
  const double ms = std::stod(frame.substr(std::string("77,41,0,9D,").size()));
  EXPECT_LT(ms, 200) << frame << ": counted from the deal, not the request";
}

TEST_F(HandTest, AnotherSeatsCardFliesInAndEndsTheAction05sLater) {
  OpenTable();
  Deal();
  Push("77,41,1,KH;");
  engine.RunFrames(2);
  ASSERT_EQ(CardPoint(1).children().size(), 1U);
  const SceneObject& thrown = *CardPoint(1).children().front();
  EXPECT_EQ(thrown.tag(), "Card");
  EXPECT_EQ(CardsController::CodeOf(*thrown.GetComponent<Card>()), "KH");
  EXPECT_FALSE(thrown.GetComponent<platform::Collider>()->enabled());
  EXPECT_FALSE(GamePlay::msgConsumed);
  // The limit of 0.7 seconds leaves a small margin over the half second the action takes.
  engine.RunUntil([] { return GamePlay::msgConsumed; }, 0.7);
  EXPECT_TRUE(GamePlay::msgConsumed);
}

TEST_F(HandTest, TheResyncCreatesRefacesAndClearsTheOtherSeatsCards) {
  OpenTable();
  Deal();
  // The four entries after 77,9 belong to seats 0 to 3, and "00" means no card on that seat's
  // place. Here seat 1 alone has one.
  Push("77,9,00,KH,00,00;");
  ASSERT_EQ(CardPoint(1).children().size(), 1U);
  const SceneObject* first = CardPoint(1).children().front();
  EXPECT_EQ(CardsController::CodeOf(*first->GetComponent<Card>()), "KH");
  EXPECT_TRUE(first->GetComponent<Card>()->cardPlayed);
  Push("77,9,00,QH,00,00;");
  ASSERT_EQ(CardPoint(1).children().size(), 1U);
  EXPECT_EQ(CardPoint(1).children().front(), first) << "only the face changes";
  EXPECT_EQ(CardsController::CodeOf(*first->GetComponent<Card>()), "QH");
  // The own seat's "00" hides the remembered played card.
  HandCard(3).AnimateCard({0, 0}, false, Card::PlayType::Drag, false, Card::animTime);
  Push("77,9,00,00,00,00;");
  engine.RunFrames(1);
  EXPECT_TRUE(CardPoint(1).children().empty());
  EXPECT_FALSE(HandCard(3).object().activeSelf());
}

TEST_F(HandTest, SeatsOutsideTheTableAreLoggedAndTheirActionsEnd) {
  OpenTable();
  Deal();
  // The frames cover a seat above the range, one below it and a burst from an unknown seat. Each
  // action has to finish all the same, because the next one waits for msgConsumed.
  for (const std::string frame :
       {"77,8,7;", "77,8,-1;", "77,27,9,2H,3H,4H,5H,6H,7H,8H,9H,10H,JH,QH,KH,AH;"}) {
    SCOPED_TRACE(frame);
    console.Clear();
    Push(frame);
    engine.RunUntil([] { return GamePlay::msgConsumed; }, 1);
    engine.RunFrames(2);
    EXPECT_TRUE(GamePlay::msgConsumed);
    EXPECT_TRUE(console.Contains("outside 0..3") || console.Contains("maps to local seat"));
  }
  hand->PlayerPlayedCard(5, "KH", false);
  EXPECT_TRUE(GamePlay::msgConsumed);
}

TEST_F(HandTest, ATrickSweepsToTheWinnersPlayerPointWithTheOwnCardLast) {
  OpenTable();
  Deal();
  Push("77,22,0,S;");
  engine.RunFrames(3);
  HandCard(0).AnimateCard({0, 0}, false, Card::PlayType::Drag, true, Card::animTime);
  // All four plays arrive in one push and are worked off one after another; the three seconds that
  // follow are enough for them.
  Push("77,41,0,2S;77,41,1,3S;77,41,2,4S;77,41,3,5S;");
  engine.RunUntil([] { return false; }, 3);
  for (int p = 1; p < 4; ++p) ASSERT_EQ(CardPoint(p).children().size(), 1U) << p;
  Push("77,8,2;");
  // The winning card's moment, then the sweep, the own card last.
  engine.Step(2);
  for (int p = 1; p < 4; ++p) EXPECT_TRUE(CardPoint(p).children().empty()) << p;
  const platform::Transform& own = HandCard(0).transform();
  // Seat 2 won, so the cards go to the player's point 02 and not to the card point 02 where seat
  // 2's card lay.
  const platform::Vector3 target = screen->Find("PlayerPointHolder/02PlayerPoint")->transform().position();
  EXPECT_NEAR(own.position().x, target.x, 1e-3);
  EXPECT_NEAR(own.position().y, target.y, 1e-3);
  // The own card is shrunk to nothing instead of destroyed, since it is one of the hand's thirteen
  // lasting objects.
  EXPECT_NEAR(own.localScale().x, 0, 1e-4);
  float yaw = own.eulerAngles().y;
  EXPECT_NEAR(yaw, 90, 1e-2);
  EXPECT_EQ(hand->playedCardOnTable.get(), nullptr);
  EXPECT_EQ(GameManager::Instance()->GetCurrentSoundState(), GameManager::SoundState::WIN_ROUND);
}

TEST_F(HandTest, AnotherSeatsBurstSkipsTheEmptyEntriesAndClearsAfterwards) {
  OpenTable();
  Deal();
  Push("77,27,1,2H,00,3H,0,4H,5H,00,6H,7H,8H,9H,10H,JH;");
  bool sawTen = false;
  engine.RunUntil(
      [&] {
        // Latches the moment when ten cards lie there, because they are gone again by the end.
        // Thirteen entries less "00", "0" and "00" make ten.
        sawTen = sawTen || CardPoint(1).children().size() == 10;
        // msgConsumed alone could still be true from before the burst, so the run goes on until
        // the ten cards have been seen as well.
        return GamePlay::msgConsumed && sawTen;
      },
      4);
  EXPECT_TRUE(sawTen);
  EXPECT_TRUE(GamePlay::msgConsumed);
  engine.RunFrames(1);
  EXPECT_TRUE(CardPoint(1).children().empty());
}

}  // namespace

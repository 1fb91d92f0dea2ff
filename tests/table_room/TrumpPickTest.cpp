// The 3D trump pick on the real table screen: the suit cards in the trump chooser are touched
// through the table camera, their answer is read at the loopback game server, and the announced
// trump's symbol flies, spins and cleans the table up on the manual clock.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <string>
#include <utility>
#include <vector>

#include "core/UserPrefs.h"
#include "platform/engine/Input.h"
#include "platform/engine/Resources.h"
#include "platform/engine/Scene.h"
#include "platform/engine/SceneObject.h"
#include "platform/engine/Time.h"
#include "platform/widgets/Camera.h"
#include "platform/widgets/Collider.h"
#include "platform/widgets/UIInput.h"
#include "table/KolvisaSelect_3DSuitDisplay.h"
#include "table/KolvisaSelect_CardData.h"
#include "table/KolvisaSelect_MainLogic.h"
#include "table/KolvisaSelect_PopIn.h"
#include "table/TableFrames.h"
#include "tests/support/TableScreenTest.h"

namespace {

using platform::SceneObject;

// Follows a trump pick from the touch to the frame the server receives, and the trump symbol from
// its start to its clean-up. For the pick, Chooser fills the shared UserPrefs before it creates
// the chooser, Touch or Tap chooses a suit, and TrumpFrames returns what was sent, while
// ActivateTimer turning false marks a pick as taken. For the symbol, the tests call Setup
// themselves or push the server's frame, then run the clock through the display's states. Objects
// that remove themselves are watched through Ref handles, which turn empty when the object goes.
class TrumpPickTest : public testing_support::TableScreenTest {
 protected:
  // The chooser as the controller opens it for the player's own trump, at `seat` of `gameId`.
  SceneObject* OpenChooser(int gameId, int seat) {
    OpenTable();
    return Chooser(gameId, seat);
  }

  // Kept apart from OpenChooser so that a test can open a second chooser on the same table. The
  // preferences are set before the prefab is created; game id and seat come back in the sent
  // frame, as in "813,42,3,C,0", and the timer flag must start true for a later false to mean
  // anything.
  SceneObject* Chooser(int gameId, int seat) {
    UserPrefs::GameSettings.GameId = gameId;
    UserPrefs::CurrentGame->PlayerSeat = seat;
    UserPrefs::ActivateTimer = true;
    SceneObject* chooser = platform::Resources::Instantiate("GamePlay/ChooseDeck", screen);
    EXPECT_NE(chooser, nullptr);
    return chooser;
  }

  static SceneObject* SuitCard(const std::string& letter) { return Find("SuitCard_" + letter); }

  // A finger down on a 3D suit card, held for `frames`, then lifted.
  void Touch(const SceneObject& card, int frames) {
    // The point is worked out once, before the press, so the finger stays put and lifts at the
    // same place even if the card moves or goes. A failed assertion here leaves only this helper,
    // and the calling test runs on.
    const auto at = platform::UIInput::ScreenPointOf(card);
    ASSERT_TRUE(at) << card.Path();
    platform::Input::TouchDown(0, *at);
    engine.RunFrames(frames);
    platform::Input::TouchUp(0, *at);
    engine.RunFrames(1);
  }

  std::vector<std::string> TrumpFrames(int gameId) {
    // The condition never holds, so this simply runs 0.3 seconds and gives a sent frame time to
    // arrive. Without the wait an empty result would prove little. Callers also rely on this time
    // passing.
    engine.RunUntil([] { return false; }, 0.3);
    std::vector<std::string> out;
    // The comma on each side of 42 keeps out other frame kinds and longer numbers: "812,42,3,D,0"
    // matches for game 812, "812,420,1" does not.
    const std::string prefix = std::to_string(gameId) + ",42,";
    for (const std::string& frame : server.Frames())
      if (frame.starts_with(prefix)) out.push_back(frame);
    return out;
  }
};

TEST_F(TrumpPickTest, ATapInTheFirstHalfSecondIsNotTakenButTheSameFingerHeldPastItIs) {
  SceneObject* chooser = OpenChooser(812, 3);
  ASSERT_NE(chooser, nullptr);
  engine.RunFrames(3);
  ASSERT_NE(SuitCard("H"), nullptr);
  Touch(*SuitCard("H"), 3);  // down and up well inside the half second
  engine.Step(0.2);
  EXPECT_TRUE(TrumpFrames(812).empty());
  EXPECT_TRUE(UserPrefs::ActivateTimer);
  EXPECT_NE(SuitCard("H"), nullptr);
  platform::Destroy(chooser);
  engine.RunFrames(1);

  SceneObject* again = Chooser(813, 3);
  ASSERT_NE(again, nullptr);
  engine.RunFrames(1);  // the cards take their place on the table
  auto* pick = again->GetComponentInChildren<KolvisaSelect_MainLogic>();
  ASSERT_NE(pick, nullptr);
  // The card is taken from the new pick's own holder, not by a search through the scene, so the
  // point belongs to this chooser even if another card has the same name.
  const auto at = platform::UIInput::ScreenPointOf(
      *again->GetComponentInChildren<KolvisaSelect_MainLogic>()->suitCardHolder->FindChild("SuitCard_C"));
  ASSERT_TRUE(at);
  platform::Input::TouchDown(0, *at);
  // The finger stays down from here on. The checks close in on the half second from both sides:
  // not taken just after 0.45, taken no later than two frames after 0.5, which is about 0.567 at
  // thirty frames a second.
  engine.RunUntil([&] { return platform::Time::time() - pick->stateTimer > 0.45; }, 1);
  EXPECT_FALSE(pick->clicked);
  engine.RunUntil([&] { return pick->clicked; }, 0.2);
  EXPECT_TRUE(pick->clicked) << "taken in the first frame after the half second";
  EXPECT_LE(platform::Time::time() - pick->stateTimer, 0.5 + 2 * testing_support::TestEngine::kFrame);
  platform::Input::TouchUp(0, *at);
  EXPECT_EQ(TrumpFrames(813), std::vector<std::string>{"813,42,3,C,0"});
}

TEST_F(TrumpPickTest, DiamondsAtSeatThreeSendsTheTrumpOnceAndTheButtonsGoOff) {
  SceneObject* chooser = OpenChooser(812, 3);
  ASSERT_NE(chooser, nullptr);
  platform::Ref<SceneObject> alive(chooser);
  // Runs past the half second in which touches are not taken, so the next touch counts.
  engine.Step(0.7);
  ASSERT_NE(SuitCard("D"), nullptr);
  Touch(*SuitCard("D"), 1);
  EXPECT_FALSE(UserPrefs::ActivateTimer);
  // Two more answers are tried after the first, a button of another suit and the same card again,
  // and still one frame may reach the server. Either target may already be gone, hence the guard
  // on the handle and the fresh lookup of the card.
  if (alive) Tap(*chooser->FindChild("H"));  // the 2D buttons during the lift
  if (SceneObject* card = SuitCard("D")) Touch(*card, 1);
  // The built frame ends in "*", while the server's list holds it without that ending, so the two
  // expected strings differ by one character.
  EXPECT_EQ(TableFrames::Trump(812, 3, "D"), "812,42,3,D,0*");
  EXPECT_EQ(TrumpFrames(812), std::vector<std::string>{"812,42,3,D,0"});
  EXPECT_TRUE(engine.RunUntil([&] { return !alive; }, 1)) << "the chooser lifts away as after a button";
}

TEST_F(TrumpPickTest, AButtonPressFirstPopsTheCardsAwayAndTheyTakeNoTouch) {
  SceneObject* chooser = OpenChooser(812, 1);
  ASSERT_NE(chooser, nullptr);
  engine.Step(0.7);
  platform::Ref<SceneObject> card(SuitCard("S"));
  ASSERT_TRUE(card);
  // The point is saved while the card still stands, because after the button press there may be no
  // card to ask. For the same reason the finger is moved by hand here and not through Touch.
  const auto at = platform::UIInput::ScreenPointOf(*card);
  ASSERT_TRUE(at);
  Tap(*chooser->FindChild("C"));
  platform::Input::TouchDown(0, *at);
  engine.RunFrames(2);
  platform::Input::TouchUp(0, *at);
  EXPECT_EQ(TrumpFrames(812), std::vector<std::string>{"812,42,1,C,0"});
  // This check has to follow TrumpFrames, whose 0.3 seconds give the card time to shrink and go.
  EXPECT_FALSE(card);
}

TEST_F(TrumpPickTest, AnotherObjectOnTheCardLayerInFrontOfASuitCardIsNoHit) {
  SceneObject* chooser = OpenChooser(812, 0);
  ASSERT_NE(chooser, nullptr);
  engine.Step(0.7);
  SceneObject* card = SuitCard("H");
  ASSERT_NE(card, nullptr);
  SceneObject& cover = SceneObject::Create("Cover", screen);
  // Layer 13 is the suit cards' own layer, so the cover cannot be passed over by layer. It is a
  // thin plate one unit above the card, and the touch must meet it first.
  cover.SetLayer(13);
  cover.transform().SetPosition(card->transform().position() + platform::Vector3{0, 1, 0});
  cover.AddComponent<platform::BoxCollider>().size = {2, 0.02f, 2};
  Touch(*card, 1);
  EXPECT_TRUE(TrumpFrames(812).empty());
  EXPECT_FALSE(chooser->GetComponentInChildren<KolvisaSelect_MainLogic>()->clicked);
  EXPECT_TRUE(UserPrefs::ActivateTimer);
}

TEST_F(TrumpPickTest, TheCardsPopInToTheirSizeAndOutUntilBelowATenthThenGo) {
  SceneObject* chooser = OpenChooser(812, 0);
  ASSERT_NE(chooser, nullptr);
  platform::Ref<SceneObject> card(SuitCard("H"));
  ASSERT_TRUE(card);
  const auto* pop = card->GetComponent<KolvisaSelect_PopIn>();
  ASSERT_NE(pop, nullptr);
  // Read before a frame has run, since the card starts growing with the clock.
  EXPECT_EQ(card->transform().localScale().x, 0) << "born at nothing";
  engine.Step(0.7);
  EXPECT_NEAR(card->transform().localScale().x, pop->startScale, 1e-3);
  // The w of a rotation is the cosine of half its angle, so w near 1 means hardly turned; the
  // tolerance of 0.001 allows about 5 degrees.
  EXPECT_NEAR(card->transform().localRotation().w, 1, 1e-3) << "turned flat";
  // The held card keeps the others' place: the card lies in the table's space, not the 2D panel's.
  EXPECT_EQ(card->parent()->parent(), screen);

  Touch(*SuitCard("C"), 1);
  float last = card->transform().localScale().x;
  int frames = 0;
  while (card && frames < 30) {
    // The scale is noted before each frame, so when the handle turns empty, last holds the size
    // the card had going into the frame that removed it.
    last = card->transform().localScale().x;
    engine.RunFrames(1);
    ++frames;
  }
  EXPECT_FALSE(card) << "gone within a second";
  EXPECT_GE(last, KolvisaSelect_PopIn::kGoneScale) << "alive while at or above a tenth";
  // At thirty frames a second 15 * kFrame is 0.5, so each frame halves the scale. A card at 0.15
  // is still alive, falls to 0.075 in the next frame and is removed there.
  EXPECT_LT(last * (1 - 15 * static_cast<float>(testing_support::TestEngine::kFrame)),
            KolvisaSelect_PopIn::kGoneScale)
      << "and removed in the frame its scale fell below";
}

TEST_F(TrumpPickTest, ACardOfAnUnknownSuitSendsNothingAndThePickStillCloses) {
  SceneObject* chooser = OpenChooser(812, 2);
  ASSERT_NE(chooser, nullptr);
  engine.Step(0.7);
  auto* pick = chooser->GetComponentInChildren<KolvisaSelect_MainLogic>();
  ASSERT_NE(pick, nullptr);
  platform::Ref<SceneObject> pickObject(&pick->object());
  // 7 stands for no suit. The touch still counts as a pick, so the timer flag drops and the
  // chooser closes, but no frame goes out.
  SuitCard("S")->GetComponent<KolvisaSelect_CardData>()->mySuit = 7;
  Touch(*SuitCard("S"), 1);
  EXPECT_FALSE(UserPrefs::ActivateTimer) << "the server's own time limit decides";
  EXPECT_TRUE(TrumpFrames(812).empty());
  EXPECT_TRUE(engine.RunUntil([&] { return !pickObject; }, 1));
  EXPECT_EQ(Find("SuitCard_H"), nullptr);
}

TEST_F(TrumpPickTest, TheSymbolSpinsFasterEachFrameThenLandsAtTheSeatAndFreesTheTable) {
  OpenTable();
  SceneObject* chooser = platform::Resources::Instantiate("GamePlay/ChooseDeck", screen);
  ASSERT_NE(chooser, nullptr);
  platform::Ref<SceneObject> chooserAlive(chooser);
  // The table made inert while a panel was modal; cards keep their own state.
  auto* settings = screen->Find("SettingsBtn")->GetComponent<platform::Collider>();
  ASSERT_NE(settings, nullptr);
  // Two colliders are switched off to tell the cases apart: the clean-up must switch the settings
  // button on again and leave the card drop zone as it was.
  settings->SetEnabled(false);
  auto* dropZone = screen->Find("CardDropZone")->GetComponent<platform::Collider>();
  ASSERT_NE(dropZone, nullptr);
  dropZone->SetEnabled(false);
  engine.RunFrames(2);

  SceneObject* center = screen->Find("KolvisaAnimStart");
  SceneObject* end = screen->Find("PlayerPointHolder")->children()[1];
  SceneObject* symbol = platform::Resources::Instantiate("GamePlay/3DSuit_D", screen);
  ASSERT_NE(symbol, nullptr);
  symbol->transform().SetLocalRotation(platform::Quaternion::Euler({58, 0, 0}));
  auto* display = symbol->GetComponent<KolvisaSelect_3DSuitDisplay>();
  ASSERT_NE(display, nullptr);
  display->Setup("d", center, end);
  platform::Ref<SceneObject> alive(symbol);

  ASSERT_TRUE(engine.RunUntil(
      [&] { return display->myState == KolvisaSelect_3DSuitDisplay::MovementStateEnum::HoldAtCenter; }, 2));
  EXPECT_LT(platform::Vector3::Distance(symbol->transform().position(), center->transform().position()),
            0.5f);
  SceneObject* sparkle = Find("SuitFX(Clone)");
  ASSERT_NE(sparkle, nullptr) << "the sparkle follows the spinning symbol";
  float before = display->spinSpeed;
  float atEnd = before;
  while (display->myState == KolvisaSelect_3DSuitDisplay::MovementStateEnum::HoldAtCenter) {
    engine.RunFrames(1);
    // The frame that ends the hold is read separately, because it need not add a full step to the
    // speed.
    if (display->myState != KolvisaSelect_3DSuitDisplay::MovementStateEnum::HoldAtCenter) {
      atEnd = display->spinSpeed;
      break;
    }
    // The speed grows by 20 a second, so one frame of a thirtieth adds about 0.667.
    EXPECT_NEAR(display->spinSpeed - before, 20.0 / 30.0, 1e-3);
    before = display->spinSpeed;
  }
  // Two seconds at 20 a second give 40. The tolerance of 0.7 is just over one frame's gain, so the
  // hold may end a frame early or late.
  EXPECT_NEAR(atEnd, 40, 0.7) << "below the cap of 70 after the two seconds";
  EXPECT_EQ(display->myState, KolvisaSelect_3DSuitDisplay::MovementStateEnum::MoveToEnd);

  ASSERT_TRUE(engine.RunUntil(
      [&] { return display->myState == KolvisaSelect_3DSuitDisplay::MovementStateEnum::CleanUp; }, 2));
  SceneObject* burst = Find("SuitFinishFX(Clone)");
  ASSERT_NE(burst, nullptr);
  EXPECT_LT(platform::Vector3::Distance(burst->transform().position(), end->transform().position()), 0.1f);
  // The symbol must be read now, while it is in CleanUp; the two frames that follow destroy it and
  // the pointer is no longer usable.
  EXPECT_NEAR(symbol->transform().localScale().x, 0.5f, 0.1f);
  engine.RunFrames(2);
  EXPECT_FALSE(alive);
  EXPECT_FALSE(chooserAlive);
  EXPECT_TRUE(settings->enabled()) << "the table is touchable again";
  EXPECT_FALSE(dropZone->enabled()) << "the cards' colliders keep their own state";
  EXPECT_EQ(Find("SuitCard_H"), nullptr);
  EXPECT_EQ(Find("GamePlay(Clone)/GamePanel"), screen->Find("GamePanel")) << "the table stays";
}

TEST_F(TrumpPickTest, TheAnnouncedTrumpFliesToThePickersSeatPoint) {
  OpenTable();
  // The server's letter is lower case. It is kept so in SuitName, while the symbol's object
  // carries the capital, "3DSuit_S".
  Push("77,42,0,s,0;");
  engine.Step(0.6);
  SceneObject* symbol = Find("GamePlay(Clone)/3DSuit_S(Clone)");
  ASSERT_NE(symbol, nullptr);
  const auto* display = symbol->GetComponent<KolvisaSelect_3DSuitDisplay>();
  ASSERT_NE(display, nullptr);
  EXPECT_EQ(display->SuitName, "s");
  EXPECT_EQ(display->midScreenPosition.get(), screen->Find("KolvisaAnimStart"));
  EXPECT_EQ(display->endPosition.get(), screen->Find("PlayerPointHolder/00PlayerPoint"));
  platform::Ref<SceneObject> alive(symbol);
  EXPECT_TRUE(engine.RunUntil([&] { return !alive; }, 3.5)) << "about two seconds of spin and two flights";
}

TEST_F(TrumpPickTest, TheOwnTrumpRequestShowsTheSuitCardsBesideTheButtonsInTheirOrder) {
  OpenTable();
  Push("77,23,0;");
  engine.Step(0.7);
  SceneObject* chooser = platform::Scene::FindWithTag("ChooseDeck");
  ASSERT_NE(chooser, nullptr);
  const platform::Vector2 size = platform::Camera::screenSize();
  std::vector<std::pair<float, std::string>> cards;
  std::vector<std::pair<float, std::string>> buttons;
  for (const char* letter : {"H", "C", "S", "D"}) {
    SCOPED_TRACE(letter);
    SceneObject* card = SuitCard(letter);
    ASSERT_NE(card, nullptr);
    EXPECT_EQ(card->layer(), 13);
    const platform::Vector2 at = ScreenOf(*card);
    // Beside the 2D panel (a frame 700 by 300 of 1080 units in the middle), two on either side.
    const float half = size.y / 1080.0f * 350.0f;
    EXPECT_TRUE(at.x < size.x / 2 - half || at.x > size.x / 2 + half) << at.x;
    EXPECT_GT(at.x, 0);
    EXPECT_LT(at.x, size.x);
    EXPECT_NEAR(at.y, size.y / 2, size.y / 1080.0f * 150.0f);
    cards.emplace_back(at.x, letter);
    const auto button = platform::UIInput::ScreenPointOf(*chooser->FindChild(letter));
    ASSERT_TRUE(button);
    buttons.emplace_back(button->x, letter);
  }
  // One order of suits from the left, the 3D cards' and the buttons'.
  std::sort(cards.begin(), cards.end());
  std::sort(buttons.begin(), buttons.end());
  std::string cardOrder, buttonOrder;
  for (std::size_t i = 0; i < 4; ++i) {
    cardOrder += cards[i].second;
    buttonOrder += buttons[i].second;
  }
  EXPECT_EQ(cardOrder, buttonOrder);
  // The fixed order is checked too, since cards and buttons could change together and still agree
  // with each other.
  EXPECT_EQ(buttonOrder, "DCHS");
}

}  // namespace

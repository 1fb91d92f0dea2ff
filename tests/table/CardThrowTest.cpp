// The thrown-card hand on its own layout: laid out by the screen's shape, a picked card played
// with the play button flies in its style's stages with its effects and is reported once, the
// charge and flick of a dragged card, the camera shake, the test cards and the sweep to the
// trick's winner, the flat hand's tints and frames, and the developer type switch.
#include "table/CardThrowScript.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "core/GameManager.h"
#include "core/UserPrefs.h"
#include "platform/engine/Input.h"
#include "platform/engine/Layers.h"
#include "platform/engine/Material.h"
#include "platform/engine/Renderer.h"
#include "platform/engine/Resources.h"
#include "platform/engine/Rigidbody.h"
#include "platform/engine/Scene.h"
#include "platform/engine/SceneObject.h"
#include "platform/engine/Time.h"
#include "platform/widgets/Button.h"
#include "platform/widgets/Camera.h"
#include "platform/widgets/Collider.h"
#include "platform/widgets/Screen.h"
#include "table/GamePlayPlayerCards.h"
#include "table/KolvisaUILayer.h"
#include "table/TempChangeTypeScript.h"
#include "tests/support/LoopbackGameServer.h"
#include "tests/support/SocketScene.h"
#include "tests/support/TestEngine.h"

namespace {

using platform::Input;
using platform::SceneObject;
using platform::Vector2;
using platform::Vector3;
using State = CardThrowScript::GameStateEnum;
using testing_support::TestEngine;

constexpr int kGame = 5512;
constexpr int kMember = 4711;
// Where the camera sits at rest. SetUp also turns it 90 degrees about x, so it looks straight down
// on the table; the shake tests compare its local position with this value exactly.
const Vector3 kCameraRest{0, 25, 0};

// An instantiated effect carries "(Clone)" after its prefab's name. Objects already marked for
// destroy don't count, so an effect that has ended no longer answers true.
bool Spawned(const std::string& effect) {
  for (SceneObject* o : platform::Scene::AllObjects())
    if (o->name() == effect + "(Clone)" && !o->IsMarkedForDestroy()) return true;
  return false;
}

// Each test starts with the member on seat 0, thirteen cards and a client connected to a loopback
// server, whose received frames show what was reported. The usual path is ReadyHand, then Pick or
// PlayWithButton, then SecondsUntil on the script's state, then Sent. One engine frame is 1/30 s,
// and the drain and shake figures below count on that.
class CardThrowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::Resources::SetRoot(TestEngine::GameResources());
    SceneObject::Create("GameManager").AddComponent<GameManager>();
    testing_support::AddFrameParser();
    ASSERT_NE(testing_support::ConnectSocketClient(engine, server), nullptr);
    UserPrefs::SetMemberId(kMember);
    UserPrefs::GameSettings.GameId = kGame;
    UserPrefs::CurrentGame.emplace();
    UserPrefs::CurrentGame->GameId = kGame;
    UserPrefs::CurrentGame->PlayerSeat = 0;
    UserPrefs::CurrentGame->PlayerState.Player0ID = kMember;
    UserPrefs::CurrentGame->PlayerState.Seat0State = true;
    // The index is the card's number in the hand, and tests choose cards by it: 4 is 6D, 6 is the
    // ace AS, 7 is 9S, 8 is 10H. Reordering the codes breaks the frames and styles they expect.
    const char* codes[] = {"2H", "3H", "4C", "5C", "6D", "7D", "AS", "9S", "10H", "JC", "QD", "KS", "00"};
    for (int i = 0; i < 13; ++i)
      UserPrefs::CurrentGame->Cards.Seat0Cards[static_cast<std::size_t>(i)] = codes[i];

    SceneObject& camObject = SceneObject::Create("TableCamera");
    camObject.SetTag("MainCamera");
    camObject.transform().SetLocalPosition(kCameraRest);
    camObject.transform().SetEulerAngles({90, 0, 0});
    camera = &camObject.AddComponent<platform::Camera>();
    SceneObject::Create("KolvisaUIMessage");

    root = platform::Resources::Instantiate("GamePlay/FlatHandTable");
    ASSERT_NE(root, nullptr);
    script = root->Find("CardThrow")->GetComponent<CardThrowScript>();
    flat = root->Find("CardThrow")->GetComponent<GamePlayPlayerCards>();
    ASSERT_NE(script, nullptr);
    ASSERT_NE(flat, nullptr);
    button = root->Find("PlayBtn")->GetComponent<platform::Button>();
    ASSERT_NE(button, nullptr);
    engine.RunFrames(1);
  }

  SceneObject* HandCard(int i) const { return root->Find("CardHandHolder/Card" + std::to_string(i)); }

  // The game ready, the hand shown and playable, slid in and settled.
  void ReadyHand() {
    flat->DisplayCards();
    // Set before ActivateCards, which reads it. "A" makes cards of all four suits playable, as the
    // tests need; a suit letter would activate that suit alone.
    UserPrefs::CurrentGame->Cards.ActiveDeck = "A";
    flat->ActivateCards();
    KolvisaUILayer::OnUIMessageChange.Raise(99);
    // The hand waits three seconds, then a card joins every tenth of a second, so the last starts
    // after about 4.3 s. Five seconds let it settle, so that Pick doesn't aim at a moving card.
    engine.Step(5);
    ASSERT_EQ(script->currentGameState, State::WaitForPlayerToPickCard);
  }

  Vector2 ScreenOf(Vector3 world) const {
    const Vector3 s = camera->WorldToScreenPoint(world);
    return {s.x, s.y};
  }

  // Leaves the finger down: PlayWithButton lifts it itself, while the drag tests go on holding the
  // card until their own TouchUp.
  void Pick(int i) {
    Input::TouchDown(0, ScreenOf(HandCard(i)->transform().position()));
    engine.RunFrames(1);
    ASSERT_EQ(script->flickCard.get(), HandCard(i))
        << (script->flickCard.get() ? script->flickCard->name() : "none");
  }

  // Picks the card and presses the play button on or off the player's turn.
  void PlayWithButton(int i, bool playersTurn) {
    Pick(i);
    EXPECT_TRUE(button->object().activeSelf()) << "a picked card shows the play button";
    Input::TouchUp(0);
    engine.RunFrames(1);
    // The press reads this flag as the player's turn. When true, the throw starts and the flag is
    // cleared; when false, the button hides and the card stays lifted.
    UserPrefs::ActivateTimer = playersTurn;
    EXPECT_TRUE(button->Click());
    EXPECT_FALSE(button->object().activeSelf()) << "the press hides the button";
    engine.RunFrames(1);
  }

  // Seconds until the condition holds, or -1.
  double SecondsUntil(const std::function<bool()>& condition, double limit) {
    // Time counts from this call, so two calls in a row measure two successive phases. The result
    // is exact to one frame, about 0.033 s, hence the callers' usual tolerance of 0.05. A
    // timeout's -1 fails against any expected duration.
    const double start = platform::Time::time();
    if (!engine.RunUntil(condition, limit)) return -1;
    return platform::Time::time() - start;
  }

  // Frames cross a socket, so this waits up to a second for them. The list holds everything
  // received since the test began and can still be shorter than count, so check its size before
  // indexing.
  std::vector<std::string> Sent(std::size_t count) {
    engine.RunUntil([&] { return server.Frames().size() >= count; }, 1);
    return server.Frames();
  }

  // Declared first, so the engine is built before the server and destroyed after it. The pointers
  // below belong to the scene and are not deleted here.
  TestEngine engine;
  testing_support::LoopbackGameServer server;
  platform::Camera* camera = nullptr;
  SceneObject* root = nullptr;
  CardThrowScript* script = nullptr;
  GamePlayPlayerCards* flat = nullptr;
  platform::Button* button = nullptr;
};

TEST_F(CardThrowTest, TheHandSpansTheScreenByItsShape) {
  struct Case {
    int width, height;
    float edge;
  } cases[] = {{1920, 1080, 3.987F}, {1024, 768, 2.86F}, {2436, 1125, 4.97F}};
  for (const Case& c : cases) {
    platform::Screen::SetSize(c.width, c.height);
    // The fixture's own table was laid out before the size changed, so each shape gets a fresh one
    // and a frame to lay itself out.
    SceneObject* other = platform::Resources::Instantiate("GamePlay/FlatHandTable");
    ASSERT_NE(other, nullptr);
    engine.RunFrames(1);
    // The left edge is linear in width over height. For 1920 by 1080 that is -2.535849 * 1.7778 +
    // 0.521132 = -3.987, so Card0 lies at -3.987, Card3 halfway at -1.994, Card6 at 0 and Card12
    // at 3.987.
    const float d = -2.535849F * static_cast<float>(c.width) / static_cast<float>(c.height) + 0.521132F;
    EXPECT_NEAR(other->Find("CardHandHolder/Card0")->transform().localPosition().x, -c.edge, 0.01) << c.width;
    EXPECT_NEAR(other->Find("CardHandHolder/Card12")->transform().localPosition().x, c.edge, 0.01) << c.width;
    EXPECT_NEAR(other->Find("CardHandHolder/Card6")->transform().localPosition().x, 0, 1e-5) << c.width;
    EXPECT_NEAR(other->Find("CardHandHolder/Card3")->transform().localPosition().x, d / 2, 1e-4) << c.width;
    platform::Destroy(other);
  }
}

TEST_F(CardThrowTest, NothingRunsBeforeTheGameIsReadyNorAfterItsOver) {
  const Vector3 rest = HandCard(0)->transform().position();
  // A shake is requested before message 99 has made the game ready; neither it nor the hand's
  // slide may start during the following second.
  CardThrowScript::cameraShakeExponent = 2;
  CardThrowScript::cameraShakeDegrade = 5;
  engine.Step(1);
  EXPECT_EQ(script->currentGameState, State::SetupGame);
  EXPECT_EQ(HandCard(0)->transform().position(), rest);
  EXPECT_EQ(camera->transform().localPosition(), kCameraRest);

  KolvisaUILayer::OnUIMessageChange.Raise(99);
  engine.RunFrames(1);
  EXPECT_EQ(script->currentGameState, State::WaitForPlayerToPickCard);
  EXPECT_GT(Vector3::Distance(HandCard(0)->transform().position(), rest), 4.9F) << "slid out to come in";
  int queue = -1;
  for (platform::Renderer* r : HandCard(5)->GetComponentsInChildren<platform::Renderer>(true))
    queue = r->sharedMaterial()->renderQueue();
  EXPECT_EQ(queue, 2005) << "later cards draw over earlier ones";

  KolvisaUILayer::OnUIMessageChange.Raise(118);
  CardThrowScript::cameraShakeExponent = 2;
  // Compared with itself and not with kCameraRest, because the shake requested earlier may already
  // have moved the camera in the one frame when the game was ready.
  const Vector3 at = camera->transform().localPosition();
  engine.Step(1);
  EXPECT_EQ(camera->transform().localPosition(), at);
  EXPECT_FALSE(script->gameIsReady);
}

TEST_F(CardThrowTest, TheHandWaitsThreeSecondsThenJoinsACardEveryTenthOfASecond) {
  KolvisaUILayer::OnUIMessageChange.Raise(99);
  engine.RunFrames(1);
  const Vector3 slid = HandCard(0)->transform().position();
  // Just short of the three-second wait. The next 0.2 s cross it, and at 3.1 s one or two cards
  // are due; the bounds of 1 and 3 leave room for frame rounding.
  engine.Step(2.9);
  EXPECT_EQ(HandCard(0)->transform().position(), slid);
  EXPECT_EQ(script->cardStateIteratorIndex, 0);
  engine.Step(0.2);
  EXPECT_GE(script->cardStateIteratorIndex, 1);
  EXPECT_LE(script->cardStateIteratorIndex, 3);
  EXPECT_NE(HandCard(0)->transform().position(), slid);
  engine.Step(2);
  // Thirteen is one past the last index, so every card has been started. By now 5.1 s have passed,
  // enough for Card12 to reach its place as well.
  EXPECT_EQ(script->cardStateIteratorIndex, 13);
  EXPECT_LT(Vector3::Distance(HandCard(12)->transform().position(), script->cardInitPosList[12]), 0.01F);
}

TEST_F(CardThrowTest, AButtonPlayOnThePlayersTurnFliesEachStyleAndReportsTheCardOnce) {
  struct Case {
    FlickTypeEnum style;
    int card;
    double stageOne;  // 0: one stage only
    // Counted from the end of stage one, where the second SecondsUntil starts. An AceThrow thus
    // takes 1.5 + 2.0 = 3.5 s in all and a TrumpThrow1 1.0 + 3.0 = 4.0 s, while the single stage
    // of a BasicThrow is its whole 1.5 s.
    double total;
    // The value of flickStageIndex once the rise is over. It is a label and not a count: the trump
    // goes to 3 with two stages. The 1 of BasicThrow is not checked, as its stageOne is 0.
    int stageTwoIndex;
    const char* frame;
  } cases[] = {
      {FlickTypeEnum::AceThrow, 6, 1.5, 2.0, 2, "5512,41,0,AS"},
      {FlickTypeEnum::BasicThrow, 4, 0, 1.5, 1, "5512,41,0,6D"},
      {FlickTypeEnum::TrumpThrow1, 7, 1.0, 3.0, 3, "5512,41,0,9S"},
  };
  ReadyHand();
  std::size_t sent = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.style));
    script->useFlickType = c.style;
    // Left true from the previous landing, this would fail the check made during the rise and let
    // the landing check pass without a landing.
    script->smokeFlag = false;
    // A throw ends in None, so the state and ButtonClicked are put back by hand to let the same
    // hand serve the next style.
    script->currentGameState = State::WaitForPlayerToPickCard;
    script->ButtonClicked = false;
    flat->ActivateCards();  // the report of the last card switched the hand off
    PlayWithButton(c.card, true);
    EXPECT_EQ(script->currentGameState, State::CardFreefall);
    EXPECT_FALSE(UserPrefs::ActivateTimer);
    if (c.stageOne > 0) {
      EXPECT_NEAR(SecondsUntil([&] { return script->flickStageIndex == c.stageTwoIndex; }, 5), c.stageOne,
                  0.05);
      EXPECT_FALSE(script->smokeFlag) << "nothing lands while the card rises";
    }
    EXPECT_NEAR(SecondsUntil([&] { return script->currentGameState == State::None; }, 5), c.total, 0.05);
    EXPECT_TRUE(script->smokeFlag) << "the landing smoked";
    // This proves new smoke only because each round ends with a 3.5 s step, after which the
    // previous throw's clone is gone.
    EXPECT_TRUE(Spawned("SmokeParticleSmall01"));
    EXPECT_EQ(script->flickStageIndex, 1);
    SceneObject* point = script->CardPoint(0);
    EXPECT_LT(Vector3::Distance(HandCard(c.card)->transform().position(), point->transform().position()),
              0.05F);
    ++sent;
    const std::vector<std::string> frames = Sent(sent);
    ASSERT_EQ(frames.size(), sent);
    EXPECT_EQ(frames.back(), c.frame);
    engine.Step(3.5);  // the effects of this throw end
    EXPECT_EQ(server.Frames().size(), sent) << "reported once";
  }
}

// Reporting the own card switches the hand off for the rest of the trick, so neither the card on
// the table nor another is picked; once the trick is swept the next pick finds the hand again.
TEST_F(CardThrowTest, TheHandIsOffFromTheReportedCardUntilTheTrickIsSwept) {
  ReadyHand();
  script->useFlickType = FlickTypeEnum::BasicThrow;
  PlayWithButton(4, true);
  ASSERT_TRUE(engine.RunUntil([&] { return script->currentGameState == State::None; }, 5));
  ASSERT_EQ(Sent(1), std::vector<std::string>{"5512,41,0,6D"});
  for (int i : {0, 4, 11})
    EXPECT_FALSE(HandCard(i)->GetComponent<platform::BoxCollider>()->enabled()) << "card " << i;

  // The test fills slot 0, the own point, itself. The sweep hides the hand card it finds there, so
  // card 4 disappears while 0 and 11 get their colliders back.
  script->cardsOnBoard[0] = HandCard(4);
  script->CollectGameState(1);
  ASSERT_TRUE(engine.RunUntil([&] { return script->currentGameState == State::WaitForPlayerToPickCard; }, 3));
  EXPECT_FALSE(HandCard(4)->activeSelf()) << "the played card went with the trick";
  for (int i : {0, 11})
    EXPECT_TRUE(HandCard(i)->GetComponent<platform::BoxCollider>()->enabled()) << "card " << i;
  engine.Step(1);
  Pick(0);
}

TEST_F(CardThrowTest, TheAceRiseSpawnsItsParticleOnceAfterAThirdOfASecond) {
  ReadyHand();
  script->useFlickType = FlickTypeEnum::AceThrow;
  PlayWithButton(6, true);
  // With the frame already run after the press this is about 0.28 s into the rise, and the next
  // step brings it to 0.38 s, on either side of a third of a second. The later count still falls
  // within the 1.5 s rise.
  engine.Step(0.25);
  EXPECT_FALSE(Spawned("AceCardParticle"));
  engine.Step(0.1);
  EXPECT_TRUE(Spawned("AceCardParticle"));
  int count = 0;
  engine.Step(1);
  for (SceneObject* o : platform::Scene::AllObjects()) count += o->name() == "AceCardParticle(Clone)" ? 1 : 0;
  EXPECT_EQ(count, 1);
}

TEST_F(CardThrowTest, TheTrumpImpactShakesTheCameraAndBlowsTheOtherTableCardsAway) {
  ReadyHand();
  script->GenerateCards(true);
  std::vector<SceneObject*> others;
  // Slot 0 is the player's own, so the other cards are in 1 to 3. They start kinematic, which
  // keeps forces from moving them; the impact has to release them before its push can show as
  // velocity.
  for (int k = 1; k < 4; ++k) others.push_back(script->cardsOnBoard[static_cast<std::size_t>(k)].get());
  for (SceneObject* o : others) {
    ASSERT_NE(o, nullptr);
    EXPECT_TRUE(o->GetComponent<platform::Rigidbody>()->isKinematic());
  }
  script->useFlickType = FlickTypeEnum::TrumpThrow1;
  PlayWithButton(7, true);
  ASSERT_GT(SecondsUntil([&] { return script->smokeFlag; }, 3), 1.0);
  // Read in the very frame of the landing, before any decay. One frame later the value would be
  // 2.0 * (1 - 5/30) = 1.667.
  EXPECT_FLOAT_EQ(CardThrowScript::cameraShakeExponent, 2.0F);
  EXPECT_FLOAT_EQ(CardThrowScript::cameraShakeDegrade, 5.0F);
  EXPECT_TRUE(Spawned("SmokeParticleSmall01"));
  EXPECT_TRUE(Spawned("SparkleExplode"));
  const Vector3 before = others[0]->transform().position();
  engine.Step(0.2);
  for (SceneObject* o : others) {
    auto* body = o->GetComponent<platform::Rigidbody>();
    EXPECT_FALSE(body->isKinematic());
    EXPECT_GT(body->velocity().Length(), 0.1F);
  }
  EXPECT_GT(Vector3::Distance(others[0]->transform().position(), before), 0.01F);
  EXPECT_GT(Vector3::Distance(camera->transform().localPosition(), kCameraRest), 0.0F);
}

TEST_F(CardThrowTest, OffThePlayersTurnTheButtonOnlyHides) {
  ReadyHand();
  PlayWithButton(3, false);
  EXPECT_FALSE(script->ButtonClicked);
  // Three seconds outlast a 1.5 s BasicThrow, so a throw started by mistake would have left the
  // waiting state by now.
  engine.Step(3);
  EXPECT_EQ(script->currentGameState, State::WaitForPlayerToPickCard);
  EXPECT_EQ(script->flickCard.get(), HandCard(3)) << "still lifted";
  EXPECT_TRUE(server.Frames().empty());
}

TEST_F(CardThrowTest, APhysicsThrowLandsAndShowsTheCardButNeverReportsIt) {
  ReadyHand();
  script->useFlickMovementMethod = CardThrowScript::FlickMovementMethodEnum::PhysicsBased;
  PlayWithButton(5, true);
  EXPECT_EQ(script->currentGameState, State::CardFreefall);
  // Flight and display take 2.0 s each and are measured one after the other. The card's collider
  // is off during the display and returns when the state reaches None.
  EXPECT_NEAR(SecondsUntil([&] { return script->currentGameState == State::DisplayCard; }, 5), 2.0, 0.05);
  EXPECT_FALSE(HandCard(5)->GetComponent<platform::BoxCollider>()->enabled());
  EXPECT_NEAR(SecondsUntil([&] { return script->currentGameState == State::None; }, 5), 2.0, 0.05);
  EXPECT_TRUE(HandCard(5)->GetComponent<platform::BoxCollider>()->enabled());
  // A frame needs a moment to cross the socket, so the empty list is checked a second later rather
  // than at once.
  engine.Step(1);
  EXPECT_TRUE(server.Frames().empty());
}

// A picked card dragged: the test puts the card where it was and is before each frame.
class CardDragTest : public CardThrowTest {
 protected:
  void StartDrag(int i) {
    ReadyHand();
    Pick(i);
    script->ChangeCurrentGameState(State::ClickDragState);
    card = HandCard(i);
  }
  // The card stays where it is; only the remembered position is shifted back, so the script sees a
  // movement of exactly this size in one frame, whatever the touch does.
  void Frame(Vector3 moved) {
    const Vector3 p = card->transform().position();
    script->lastFramePos = p - moved;
    engine.RunFrames(1);
  }
  SceneObject* card = nullptr;
};

TEST_F(CardDragTest, ShakenSidewaysTheCardChargesOnceAndTheChargeDrains) {
  StartDrag(2);
  for (int i = 0; i < 10; ++i) Frame({0.4F, 0, 0});
  EXPECT_FALSE(script->cardCharged);
  // Each frame adds the 0.4 moved and drains 0.5/30. Ten frames give 4.0 - 0.167 = 3.833, still
  // under 4; the eleventh gives 4.217 and charges the card.
  EXPECT_NEAR(script->cardChargeCounter, 4.0F - 10 * 0.5F / 30, 1e-3);
  Frame({0.4F, 0, 0});
  EXPECT_TRUE(script->cardCharged) << "past 4";
  EXPECT_EQ(script->useFlickType, FlickTypeEnum::BasicThrowCharged);
  EXPECT_TRUE(Spawned("CardChargeFX"));
  const float charged = script->cardChargeCounter;
  for (int i = 0; i < 5; ++i) Frame({0.4F, 0, 0});
  int effects = 0;
  for (SceneObject* o : platform::Scene::AllObjects()) effects += o->name() == "CardChargeFX(Clone)" ? 1 : 0;
  EXPECT_EQ(effects, 1) << "charged once";
  const float more = script->cardChargeCounter;
  EXPECT_GT(more, charged);
  for (int i = 0; i < 30; ++i) Frame({0.3F, 0, 0});
  EXPECT_NEAR(script->cardChargeCounter, more - 0.5F, 1e-3)
      << "a small shake adds nothing; it drains 0.5 a second";
}

TEST_F(CardDragTest, AFlickNeedsMoreForwardWhileHeldThanOnRelease) {
  struct Case {
    // The pairs bracket two limits on the forward move: between 0.14 and 0.16 in the frame of the
    // release, between 0.16 and 0.18 in a frame after it. So 0.16 flicks in the first case and not
    // in the second.
    float dz;
    bool onRelease;  // the move is read in the frame of the release
    bool flicks;
  } cases[] = {
      {0.16F, true, true},  {0.16F, false, false}, {0.18F, false, true},
      {0.14F, true, false}, {0.18F, true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.dz << (c.onRelease ? " on release" : " later"));
    StartDrag(8);
    UserPrefs::ActivateTimer = true;
    if (!c.onRelease) {
      // A frame without movement uses up the release, so the move that follows is judged by the
      // stricter limit.
      Input::TouchUp(0);
      Frame({0, 0, 0});
      ASSERT_EQ(script->currentGameState, State::ClickDragState);
    } else {
      Input::TouchUp(0);
    }
    Frame({0, 0, c.dz});
    EXPECT_EQ(script->currentGameState == State::CardFreefall, c.flicks);
    EXPECT_EQ(script->UserPlayed, c.flicks);
    EXPECT_EQ(UserPrefs::ActivateTimer, !c.flicks);
    if (c.flicks) {
      EXPECT_EQ(script->useFlickType, FlickTypeEnum::BasicThrow) << "10H is a plain card";
      EXPECT_EQ(script->deltaForce, 25);
    }
    // Lets a started BasicThrow run out its 1.5 s before the state is reset. Emptying flickCard
    // makes the next case's Pick prove a new pick.
    engine.Step(4);
    script->currentGameState = State::WaitForPlayerToPickCard;
    script->flickCard.Reset();
  }
}

TEST_F(CardThrowTest, AcesAndWinningTrumpsPickTheirStyles) {
  // A trump card needs the trump suit, another suit led and a winner other than 0; changing any
  // one of these gives false. "A" as the led suit does not count as the trump suit, and AS under
  // trump S is both ace and trump.
  struct Case {
    const char* code;
    const char* trump;
    const char* led;
    int winner;
    bool ace, trumpCard;
  } cases[] = {
      {"AS", "S", "H", 1, true, true},   {"9S", "S", "H", 1, false, true},  {"9S", "S", "S", 1, false, false},
      {"9S", "S", "H", 0, false, false}, {"9H", "S", "H", 1, false, false}, {"9S", "S", "A", 1, false, true},
  };
  for (const Case& c : cases) {
    UserPrefs::CurrentGame->KolvisaDetails.DeckChoosen = c.trump;
    UserPrefs::CurrentGame->Cards.ActiveDeck = c.led;
    UserPrefs::CurrentGame->TurnsRecord.RoundXWinner = c.winner;
    EXPECT_EQ(CardThrowScript::IsAce(c.code), c.ace) << c.code;
    EXPECT_EQ(CardThrowScript::IsTrumpCard(c.code), c.trumpCard) << c.code << " " << c.led << " " << c.winner;
  }
}

TEST_F(CardDragTest, AFlickedTrumpThrowsAsATrumpAndAFlickedAceAsAnAce) {
  StartDrag(7);  // 9S
  // Set after StartDrag, because ReadyHand inside it writes "A" to ActiveDeck and would overwrite
  // the led suit.
  UserPrefs::CurrentGame->KolvisaDetails.DeckChoosen = "S";
  UserPrefs::CurrentGame->Cards.ActiveDeck = "H";
  UserPrefs::CurrentGame->TurnsRecord.RoundXWinner = 2;
  Input::TouchUp(0);
  Frame({0, 0, 0.2F});
  EXPECT_EQ(script->useFlickType, FlickTypeEnum::TrumpThrow1);
  // The same flight as with the button: a rise of 1.0 s and then 3.0 s to the end.
  EXPECT_NEAR(SecondsUntil([&] { return script->currentGameState == State::None; }, 6), 4.0, 0.1);
  EXPECT_EQ(Sent(1).back(), "5512,41,0,9S");
}

TEST_F(CardThrowTest, TheShakeDecaysToRestInItsFrames) {
  struct Case {
    float amplitude, decay;
    // Each frame multiplies the amplitude by 1 - decay/30. From 2.0 at decay 5 it is 0.108 after
    // 16 frames and 0.090 after 17; from 1.0 at decay 8 it is 0.114 after 7 and 0.084 after 8. The
    // limit is 0.1.
    int frames;
  } cases[] = {{2.0F, 5.0F, 17}, {1.0F, 8.0F, 8}};
  KolvisaUILayer::OnUIMessageChange.Raise(99);
  engine.RunFrames(1);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.frames);
    CardThrowScript::cameraShakeExponent = c.amplitude;
    CardThrowScript::cameraShakeDegrade = c.decay;
    engine.RunFrames(c.frames - 1);
    EXPECT_GE(CardThrowScript::cameraShakeExponent, 0.1F);
    EXPECT_NE(camera->transform().localPosition(), kCameraRest);
    engine.RunFrames(1);
    EXPECT_LT(CardThrowScript::cameraShakeExponent, 0.1F) << "ends after its frames";
    // The frame after the amplitude falls below 0.1 sets it to exactly 0 and puts the camera back.
    engine.RunFrames(1);
    EXPECT_EQ(CardThrowScript::cameraShakeExponent, 0);
    EXPECT_EQ(camera->transform().localPosition(), kCameraRest) << "back at rest";
  }
  Input::PressKey(platform::KeyCode::F4);
  engine.RunFrames(1);
  EXPECT_NEAR(CardThrowScript::cameraShakeExponent, 2.0F * (1 - 5.0F / 30), 1e-4)
      << "F4 starts a 2.0/5.0 shake";
  EXPECT_FLOAT_EQ(CardThrowScript::cameraShakeDegrade, 5.0F);
}

TEST_F(CardThrowTest, GPutsBlankTestCardsOnTheOtherPointsOnceAndTheSweepClearsThem) {
  ReadyHand();
  Input::PressKey(platform::KeyCode::G);
  engine.RunFrames(1);
  ASSERT_TRUE(script->deployFakeCards);
  EXPECT_EQ(script->cardsOnBoard[0].get(), nullptr) << "the own point stays free";
  for (int k = 1; k < 4; ++k) {
    SceneObject* card = script->cardsOnBoard[static_cast<std::size_t>(k)].get();
    ASSERT_NE(card, nullptr);
    EXPECT_EQ(card->name(), "Card(Clone)");
    EXPECT_EQ(card->tag(), "Card");
    EXPECT_EQ(card->transform().position(), script->CardPoint(k)->transform().position());
    EXPECT_NEAR(card->transform().localScale().x, 0.65F, 1e-5);
    const std::string face =
        card->Find("CardMesh_Front")->GetComponent<platform::Renderer>()->sharedMaterial()->mainTextureName();
    // Asserted before the number is read, since substr(5) skips just this prefix and stoi throws
    // on text that is not a number.
    ASSERT_EQ(face.rfind("Card_", 0), 0U) << face;
    const int n = std::stoi(face.substr(5));
    EXPECT_GE(n, 1);
    EXPECT_LE(n, 52);
  }
  // Kept to show by identity that a second G replaces nothing. The pointer may be used only until
  // the sweep ends, which destroys the test cards.
  const SceneObject* first = script->cardsOnBoard[1].get();
  Input::PressKey(platform::KeyCode::G);
  engine.RunFrames(1);
  EXPECT_EQ(script->cardsOnBoard[1].get(), first) << "once until swept";

  SceneObject* own = HandCard(0);
  script->cardsOnBoard[0] = own;
  script->CollectGameState(2);
  EXPECT_EQ(script->winnerCardSlotIndex, GameManager::seatSetting(2));
  // Halfway through the two-second sweep, which is why about 1.0 s remains for the measurement
  // below.
  engine.Step(1);
  EXPECT_EQ(script->currentGameState, State::CollectCards);
  EXPECT_LT(first->transform().localScale().x, 0.1F) << "shrinking toward the winner";
  EXPECT_NEAR(SecondsUntil([&] { return script->currentGameState == State::WaitForPlayerToPickCard; }, 3),
              1.0, 0.05)
      << "the sweep lasts two seconds from its start";
  EXPECT_FALSE(script->deployFakeCards);
  for (const auto& slot : script->cardsOnBoard) EXPECT_EQ(slot.get(), nullptr);
  EXPECT_FALSE(own->activeSelf()) << "the hand's card is hidden, not destroyed";
  engine.RunFrames(1);
  EXPECT_TRUE(platform::Scene::FindAllWithTag("Card").empty()) << "the test cards are gone";
}

TEST_F(CardThrowTest, TheFlatHandShowsTintsAndReportsTheOwnSeatsCards) {
  UserPrefs::CurrentGame->PlayerState.Player0ID = 1;
  UserPrefs::CurrentGame->PlayerState.Player2ID = kMember;
  UserPrefs::CurrentGame->PlayerState.Seat2State = true;
  // The codes go through trimming and checks: " 2S " shows as 2S and "0" hides its card. Only five
  // are given, so from Card5 on the code is missing.
  UserPrefs::CurrentGame->Cards.Seat2Cards = {" 2S ", "0", "KH", "A,S*1", "5D"};
  flat->DisplayCards();
  auto face = [&](int i) {
    return HandCard(i)->Find("CardMesh_Front")->GetComponent<platform::Renderer>()->sharedMaterial();
  };
  EXPECT_EQ(face(0)->mainTextureName(), "2S");
  EXPECT_FALSE(HandCard(1)->activeSelf()) << "\"0\" is no card";
  EXPECT_EQ(face(2)->mainTextureName(), "KH");
  EXPECT_TRUE(HandCard(5)->activeSelf()) << "a missing code leaves the card alone";

  const platform::Color active{154.0F / 255, 154.0F / 255, 154.0F / 255, 1};
  const platform::Color inactive{100.0F / 255, 100.0F / 255, 100.0F / 255, 1};
  EXPECT_EQ(face(0)->color(), inactive) << "all inactive at creation";
  // Only the suit that was led is playable: 2S brightens and can be touched, KH stays dark with
  // its collider off. "X" matches no card.
  UserPrefs::CurrentGame->Cards.ActiveDeck = "S";
  flat->ActivateCards();
  EXPECT_EQ(face(0)->color(), active);
  EXPECT_TRUE(HandCard(0)->GetComponent<platform::BoxCollider>()->enabled());
  EXPECT_EQ(face(2)->color(), inactive);
  EXPECT_FALSE(HandCard(2)->GetComponent<platform::BoxCollider>()->enabled());
  UserPrefs::CurrentGame->Cards.ActiveDeck = "X";
  flat->ActivateCards();
  EXPECT_EQ(face(0)->color(), inactive);

  // The card is found by object name and its code sent with the comma and the star turned into
  // spaces, so "A,S*1" leaves as "A S 1". An unknown name still sends a frame, with an empty last
  // field.
  flat->CardClicked("Card3");
  EXPECT_EQ(face(3)->color(), active);
  EXPECT_EQ(face(0)->color(), inactive);
  flat->CardClicked("NoSuchCard");
  const std::vector<std::string> frames = Sent(2);
  ASSERT_EQ(frames.size(), 2U);
  EXPECT_EQ(frames[0], "5512,41,2,A S 1") << "server text cannot add fields or end the frame";
  EXPECT_EQ(frames[1], "5512,41,2,");

  flat->DisableAllCards();
  for (int i = 0; i < 13; ++i) EXPECT_FALSE(HandCard(i)->activeSelf());
}

TEST_F(CardThrowTest, TheTypeSwitchSetsTheStyleAndDealsTestCards) {
  auto button3d = [](const char* name, Vector3 at) {
    SceneObject& o = SceneObject::Create(name);
    o.SetLayer(platform::Layers::UI);
    o.transform().SetPosition(at);
    o.AddComponent<platform::BoxCollider>().size = {1, 0.1F, 1};
    return &o;
  };
  SceneObject* ace = button3d("AceSwitch", {-8, 1, 8});
  SceneObject* deal = button3d("DealSwitch", {8, 1, 8});
  auto& sw = SceneObject::Create("TypeSwitch").AddComponent<TempChangeTypeScript>();
  sw.logicObject = &script->object();
  sw.generateCardsObject = deal;
  // The two lists run in parallel: touching setObject[i] chooses setType[i]. A null entry keeps
  // the indices aligned for a style without a button here.
  sw.setType = {FlickTypeEnum::BasicThrow, FlickTypeEnum::AceThrow, FlickTypeEnum::TrumpThrow1};
  sw.setObject = {nullptr, ace, nullptr};
  ReadyHand();
  Input::TouchDown(0, ScreenOf(ace->transform().position()));
  engine.RunFrames(1);
  // The finger is lifted for a frame so that the touch on the other switch counts as a new one.
  Input::TouchUp(0);
  engine.RunFrames(1);
  EXPECT_EQ(script->useFlickType, FlickTypeEnum::AceThrow);
  Input::TouchDown(0, ScreenOf(deal->transform().position()));
  engine.RunFrames(1);
  EXPECT_TRUE(script->deployFakeCards);
}

}  // namespace

// A hand card under real touches: it rises under the finger, plays when released over the drop zone
// or tapped twice (one played-card frame to the server), sinks back when released elsewhere, never
// drags sideways before the drag is real, takes no touch while its collider is off, and every
// flight lands on the card's place with the played scale and a small random turn.
#include "table/Card.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <string>
#include <vector>

#include "core/GameManager.h"
#include "core/UserPrefs.h"
#include "net/socket/ClientManager.h"
#include "platform/engine/Clock.h"
#include "platform/engine/Console.h"
#include "platform/engine/Input.h"
#include "platform/engine/Layers.h"
#include "platform/engine/Material.h"
#include "platform/engine/Renderer.h"
#include "platform/engine/Resources.h"
#include "platform/engine/SceneObject.h"
#include "platform/widgets/Camera.h"
#include "platform/widgets/Collider.h"
#include "platform/widgets/gestures/FlickGesture.h"
#include "platform/widgets/gestures/PressGesture.h"
#include "platform/widgets/gestures/TapGesture.h"
#include "platform/widgets/gestures/TouchBlocker.h"
#include "table/CardTransformGesture.h"
#include "table/CardsController.h"
#include "table/TableFrames.h"
#include "tests/support/LoopbackGameServer.h"
#include "tests/support/SocketScene.h"
#include "tests/support/TestEngine.h"

namespace {

using platform::Clock;
using platform::Input;
using platform::SceneObject;
using platform::Vector2;
using platform::Vector3;
using testing_support::TestEngine;

constexpr int kGame = 5512;
constexpr int kMember = 4711;
// The turn of the card's place around the upright axis; the small random turn of a landed card is
// measured from it.
constexpr float kPlaceYaw = 30;
// A table lying flat under a camera looking down on it, the screen's up along the world z.
const Vector3 kPlace{0.5F, 1, 3};
// Kept apart from kPlace, so a card that lands on its place cannot be confused with one left where
// it was dropped.
const Vector3 kCenter{0, 0, 3};

// Degrees from `base` to `angle`, in (-180, 180].
float DegreesOff(float angle, float base) {
  // The remainder keeps the sign of the difference and stays within one full turn, so a single
  // correction is enough. From base 3 to angle 358 the difference is 355, which becomes -5.
  float d = std::fmod(angle - base, 360.0F);
  if (d > 180) d -= 360;
  if (d <= -180) d += 360;
  return d;
}

float Distance(Vector3 a, Vector3 b) {
  return Vector3::Distance(a, b);
}

class CardTest : public ::testing::Test {
 protected:
  // The setup is here and not in the constructor because the ASSERT macros return from the
  // function, which a constructor does not allow. The order matters: the resources come first,
  // then the manager and socket, then the game state, and the table objects stand before the card
  // is created and initialised.
  void SetUp() override {
    platform::Resources::SetRoot(TestEngine::GameResources());
    manager = &SceneObject::Create("GameManager").AddComponent<GameManager>();
    testing_support::AddFrameParser();
    ASSERT_NE(testing_support::ConnectSocketClient(engine, server), nullptr);
    // After the game manager has loaded the stored preferences.
    UserPrefs::SetMemberId(kMember);
    UserPrefs::GameSettings.GameId = kGame;
    UserPrefs::CurrentGame.emplace();
    UserPrefs::CurrentGame->GameId = kGame;
    UserPrefs::CurrentGame->PlayerSeat = 0;
    UserPrefs::CurrentGame->ActiveSeat = 0;
    // The player holds seat 0, which is also the seat to act, so a released card may be played.
    UserPrefs::CurrentGame->PlayerState.Player0ID = kMember;
    UserPrefs::CurrentGame->PlayerState.Seat0State = true;

    SceneObject& camObject = SceneObject::Create("TableCamera");
    camObject.SetTag("MainCamera");
    camObject.transform().SetPosition({0, 10, 0});
    // Pitched by 90 degrees, the camera looks straight down from a height of 10.
    camObject.transform().SetEulerAngles({90, 0, 0});
    camera = &camObject.AddComponent<platform::Camera>();

    SceneObject::Create("CenterOfTable").transform().SetPosition(kCenter);
    SceneObject& zone = SceneObject::Create("DropZone");
    zone.SetLayer(platform::Layers::CardDropZone);
    zone.transform().SetPosition({0, 0, 3});
    // Centred on the middle of the table, the zone reaches 3 to each side and 1.5 up and down the
    // screen. The tests aim at kCenter to hit it.
    zone.AddComponent<platform::BoxCollider>().size = {6, 0.1F, 3};

    place = &SceneObject::Create("00CardPoint");
    place->transform().SetPosition(kPlace);
    place->transform().SetEulerAngles({0, kPlaceYaw, 0});

    SceneObject& holder = SceneObject::Create("CardHandHolder");
    holder.transform().SetPosition({0, 2, -3});
    holder.transform().SetEulerAngles({0, 270, 0});  // the hand's cards stand upright on screen
    hand = &holder.AddComponent<CardsController>();
    SceneObject* cardObject = platform::Resources::Instantiate("Cards/Card", &holder);
    ASSERT_NE(cardObject, nullptr);
    card = cardObject->GetComponent<Card>();
    ASSERT_NE(card, nullptr);
    // The card's components get one frame to start before its materials are read.
    engine.RunFrames(1);
    ASSERT_NE(card->FrontMat(), nullptr);
    card->FrontMat()->SetMainTexture("Cards/2H");
    // The last of the four nodes is only a filler: InitCard puts the position of the card's place
    // there, which the flight tests check as path[3].
    card->InitCard(place->transform(), {{0, 2, -3}, {0, 1.5F, -1}, {0, 1, 1}, {0, 0, 0}});
    drag = card->transformGesture();
    ASSERT_NE(drag, nullptr);
    // Counts how often a drag is reported as real, so tests can tell a drag that turned real once
    // from one that did so repeatedly or not at all.
    drag->OnDragStartedForReal.Add([this](CardTransformGesture&) { ++realDrags; });
  }

  // Drops the depth, which the tests that need it read from the camera themselves.
  Vector2 ScreenOf(Vector3 world) const {
    const Vector3 s = camera->WorldToScreenPoint(world);
    return {s.x, s.y};
  }
  void Down(Vector2 p) {
    // Remembered so that later moves can start from here or be given relative to it.
    finger = p;
    Input::TouchDown(0, p);
    engine.RunFrames(1);
  }
  // In steps of at most 20 pixels, a frame each.
  void MoveTo(Vector2 to) {
    const Vector2 from = finger;
    // A move of 120 pixels takes 6 frames. The lower bound of one step covers a move to the same
    // point, which would otherwise give no steps and no frame.
    const int steps = std::max(1, static_cast<int>(std::ceil((to - from).Length() / 20)));
    for (int i = 1; i <= steps; ++i) {
      const float k = static_cast<float>(i) / static_cast<float>(steps);
      // Each point is worked out from the start rather than from the point before, so rounding
      // does not add up along the way.
      finger = from + (to - from) * k;
      Input::TouchMove(0, finger);
      engine.RunFrames(1);
    }
  }
  void Up() {
    Input::TouchUp(0);
    engine.RunFrames(1);
  }
  // The frames the server has read (without "*"), after waiting up to a second for `count`.
  std::vector<std::string> Sent(std::size_t count) {
    // Returns all frames received, not just the number waited for, so an extra one shows up in a
    // comparison. A test that expects none passes 1 and so waits out the full second before
    // finding the list empty.
    engine.RunUntil([&] { return server.Frames().size() >= count; }, 1);
    return server.Frames();
  }

  TestEngine engine;
  testing_support::LoopbackGameServer server;
  GameManager* manager = nullptr;
  platform::Camera* camera = nullptr;
  SceneObject* place = nullptr;
  CardsController* hand = nullptr;
  Card* card = nullptr;
  CardTransformGesture* drag = nullptr;
  int realDrags = 0;
  Vector2 finger;
};

TEST_F(CardTest, TheTemplateCarriesTheGesturesAndDrawsItsBackUnderItsFront) {
  const SceneObject& o = card->object();
  EXPECT_EQ(o.tag(), "Card");
  EXPECT_EQ(o.layer(), platform::Layers::Cards);
  EXPECT_NE(o.GetComponent<platform::BoxCollider>(), nullptr);
  EXPECT_NE(card->PressGesture(), nullptr);
  EXPECT_EQ(o.GetComponent<platform::FlickGesture>(), nullptr) << "the flick gesture is removed at birth";
  ASSERT_NE(o.GetComponent<platform::TapGesture>(), nullptr);
  EXPECT_EQ(o.GetComponent<platform::TapGesture>()->numberOfTapsRequired, 2);
  ASSERT_NE(o.GetComponent<platform::TouchBlocker>(), nullptr);
  EXPECT_FALSE(o.GetComponent<platform::TouchBlocker>()->enabled()) << "a fresh card takes touches";
  EXPECT_EQ(card->cardsController.get(), hand);
  EXPECT_EQ(card->centerOfTablePos, kCenter);

  // Only the identity of the two materials matters here: they are looked up by address in the draw
  // order.
  const platform::Material* front = card->FrontMat().get();
  const platform::Material* back = card->BackMat().get();
  // The value -1 means not drawn at all. Both are checked for it first, since otherwise a missing
  // back would count as lying under the front.
  int frontAt = -1, backAt = -1, i = 0;
  for (const auto& item : platform::Renderer::DrawOrder()) {
    if (item.material == front) frontAt = i;
    if (item.material == back) backAt = i;
    ++i;
  }
  ASSERT_GE(frontAt, 0);
  ASSERT_GE(backAt, 0);
  EXPECT_LT(backAt, frontAt) << "the back is drawn first, under the front";
  EXPECT_EQ(card->BackMat()->mainTextureName(), "00");
  EXPECT_EQ(card->FrontMat()->mainTextureName(), "2H");
}

TEST_F(CardTest, PlayedCardFrameCarriesTheShortestMillisecondsAndASafeCode) {
  // Whole milliseconds lose their decimal point, and fractions keep just the digits they need. In
  // the last case the comma and the star inside the code become spaces, because these characters
  // separate the fields and end the frame.
  struct Case {
    const char* code;
    double ms;
    const char* frame;
  } cases[] = {
      {"2H", 1500.27, "5512,41,0,2H,1500.27*"},
      {"2H", 1500.0, "5512,41,0,2H,1500*"},
      {"AS", 0.1, "5512,41,0,AS,0.1*"},
      {"2H,99*7", 12.5, "5512,41,0,2H 99 7,12.5*"},
  };
  for (const Case& c : cases) EXPECT_EQ(TableFrames::PlayedCard(kGame, 0, c.code, c.ms), c.frame) << c.code;
}

TEST_F(CardTest, DraggedUpOntoTheDropZoneItPlaysWithOneFrame) {
  const Vector3 start = card->transform().position();
  Down(ScreenOf(start));
  EXPECT_TRUE(card->isPressed);
  // Long enough for the raise to finish, so the scale can be compared with its final value.
  engine.Step(0.6);
  EXPECT_NEAR(card->transform().localScale().x, card->targetScale.x, 1e-4) << "raised under the finger";

  MoveTo(ScreenOf(kCenter));
  EXPECT_EQ(realDrags, 1) << "rising past the threshold makes the drag real once";
  EXPECT_FALSE(card->isPressed);
  // The finger has no depth of its own. The card is expected to stay as far from the camera as it
  // was before the touch, so that depth turns the finger's point back into a world position.
  const float depth = camera->WorldToScreenPoint(start).z;
  EXPECT_LT(Distance(card->transform().position(), camera->ScreenToWorldPoint({finger.x, finger.y, depth})),
            0.05F)
      << "the real drag follows the finger";

  // The release is read in the next frame, after the clock has moved one frame.
  Clock::SetUtcNow(testing_support::TestWallStart());
  // The frame length is in seconds as a floating-point number and is rounded to the clock's own
  // tick, so that the elapsed time comes out exact.
  const auto frame =
      std::chrono::round<Clock::TimePoint::duration>(std::chrono::duration<double>(TestEngine::kFrame));
  // Sets the start so that 1500.27 milliseconds have passed when the release is read one frame
  // from now. Without the added frame the time sent would be a frame too long.
  hand->playRequestStartTime = Clock::LocalNow() + frame - std::chrono::microseconds(1500270);
  Up();
  EXPECT_TRUE(card->cardPlayed);
  EXPECT_EQ(Sent(1), std::vector<std::string>{"5512,41,0,2H,1500.27"});

  engine.Step(0.3);
  EXPECT_LT(Distance(card->transform().position(), kPlace), 1e-3F) << "it lands on its place";
  EXPECT_NEAR(card->transform().localScale().x, card->playedScale.x, 1e-4);
  // Leaves time for a second frame to arrive, since exactly one is allowed for a play.
  engine.Step(0.5);
  EXPECT_EQ(server.Frames().size(), 1U);
}

TEST_F(CardTest, ReleasedAwayFromTheDropZoneItSinksBackAndSendsNothing) {
  const Vector3 fanPos = card->transform().localPosition();
  Down(ScreenOf(card->transform().position()));
  // Straight up first, to make the drag real. Without it the test would cover only a press that
  // never became a drag.
  MoveTo(finger + Vector2{0, 120});
  EXPECT_EQ(realDrags, 1);
  // Up and far to the side, clear of the drop zone.
  MoveTo(ScreenOf({-7, 0, 0}));
  Up();
  EXPECT_FALSE(card->cardPlayed);
  // Covers the whole way back, after which both position and scale must be those from before the
  // touch.
  engine.Step(0.6);
  EXPECT_LT(Distance(card->transform().localPosition(), card->initialPos), 1e-4F);
  // The position the card returns to is the one it had in the hand, not a point picked up during
  // the drag.
  EXPECT_LT(Distance(card->initialPos, fanPos), 1e-6F);
  EXPECT_NEAR(card->transform().localScale().x, card->initialScale.x, 1e-4);
  EXPECT_TRUE(Sent(1).empty());
}

TEST_F(CardTest, ACancelledPressSinksTheCardBack) {
  // The card is raised and settled first, so there is something to undo when the press is
  // cancelled.
  Down(ScreenOf(card->transform().position()));
  engine.Step(0.6);
  ASSERT_NEAR(card->transform().localScale().x, card->targetScale.x, 1e-4);
  card->PressGesture()->Cancel(true);
  engine.Step(0.6);
  EXPECT_FALSE(card->cardPlayed);
  EXPECT_LT(Distance(card->transform().localPosition(), card->initialPos), 1e-4F);
  EXPECT_NEAR(card->transform().localScale().x, card->initialScale.x, 1e-4);
  // The real finger is still down after the cancel, so it is lifted now. That release must not be
  // taken for one that plays the card.
  Up();
  engine.Step(0.3);
  EXPECT_FALSE(card->cardPlayed) << "the lifted finger was taken away: no release, no play";
  EXPECT_TRUE(Sent(1).empty());
}

TEST_F(CardTest, ADragThatNeverRisesPastTheThresholdNeverMovesTheCardSideways) {
  struct Case {
    // Each step is repeated six times. In the last case the finger goes 240 pixels to the right
    // but rises only 12, so the sideways distance alone must not make the drag real.
    const char* name;
    Vector2 step;
  } cases[] = {
      {"right", {25, 0}},
      {"left", {-25, 0}},
      {"down", {0, -25}},
      {"down and left", {-20, -20}},
      {"right, rising less than the threshold", {40, 2}},
  };
  for (const Case& c : cases) {
    Down(ScreenOf(card->transform().position()));
    engine.RunFrames(10);  // the raise has settled
    // Taken after the raise, which itself moves the card, so that only the effect of the drag is
    // compared.
    const float x = card->transform().position().x;
    for (int i = 0; i < 6; ++i) MoveTo(finger + c.step);
    EXPECT_EQ(realDrags, 0) << c.name;
    EXPECT_FALSE(drag->isDragReal()) << c.name;
    EXPECT_NEAR(card->transform().position().x, x, 1e-4) << c.name;
    Up();
    // The card must be back in the hand before the next case looks up its position on screen.
    engine.Step(0.6);
  }
  EXPECT_TRUE(Sent(1).empty());
}

TEST_F(CardTest, ADoubleTapPlaysTheCardOnceForTheSeatWithItsSound) {
  // The player sits on seat 2 this time: the frame names the seat to act, the sound the player's.
  PlayerStateBO& state = UserPrefs::CurrentGame->PlayerState;
  // Another member now holds seat 0, so a play that still used that seat would show in both the
  // frame and the sound.
  state.Player0ID = 99;
  state.Player2ID = kMember;
  state.Seat2State = true;
  UserPrefs::CurrentGame->PlayerSeat = 2;
  UserPrefs::CurrentGame->ActiveSeat = 2;
  hand->playRequestStartTime = Clock::LocalNow();
  std::vector<GameManager::SoundState> sounds;
  // The event carries no value, so the handler asks the manager for its state at that moment and
  // the list keeps every change in order.
  manager->OnSoundStateChange.Add([&] { sounds.push_back(manager->GetCurrentSoundState()); });
  const Vector2 at = ScreenOf(card->transform().position());
  Down(at);
  Up();
  // A short pause that separates the two taps but still lets them count as one double tap.
  engine.RunFrames(3);
  EXPECT_FALSE(card->cardPlayed) << "one tap only raises and sinks";
  Down(at);
  Up();
  EXPECT_TRUE(card->cardPlayed);
  const std::vector<std::string> frames = Sent(1);
  ASSERT_EQ(frames.size(), 1U);
  // Only the start is compared, as the milliseconds at the end depend on how long the taps took.
  EXPECT_EQ(frames[0].rfind("5512,41,2,2H,", 0), 0U) << frames[0];
  EXPECT_EQ(std::count(sounds.begin(), sounds.end(), GameManager::SoundState::SEAT_2), 1);
  EXPECT_EQ(std::count(sounds.begin(), sounds.end(), GameManager::SoundState::SEAT_0), 0);
  engine.Step(0.5);
  EXPECT_LT(Distance(card->transform().position(), kPlace), 1e-3F);
  EXPECT_EQ(server.Frames().size(), 1U);
}

TEST_F(CardTest, ACardThatMayNotBeTouchedTakesNoTouch) {
  struct Case {
    const char* name;
    bool colliderOff;
    bool blockerOn;
  } cases[] = {{"collider off", true, false}, {"touch blocker on", false, true}};
  for (const Case& c : cases) {
    // Both switches are set in each case, so the second case turns the collider back on and tests
    // the blocker alone.
    card->GetComponent<platform::BoxCollider>()->SetEnabled(!c.colliderOff);
    card->GetComponent<platform::TouchBlocker>()->SetEnabled(c.blockerOn);
    const Vector2 at = ScreenOf(card->transform().position());
    // The touches cover both ways to play a card: two quick downs as in a double tap, the second
    // of which is then dragged onto the drop zone.
    Down(at);
    Up();
    Down(at);
    MoveTo(ScreenOf(kCenter));
    Up();
    engine.Step(0.3);
    EXPECT_FALSE(card->cardPlayed) << c.name;
    EXPECT_FALSE(card->isPressed) << c.name;
    EXPECT_EQ(realDrags, 0) << c.name;
    EXPECT_NEAR(card->transform().localScale().x, card->initialScale.x, 1e-6) << c.name;
  }
  EXPECT_TRUE(Sent(1).empty());
}

// Runs the flight itself without touches, once for each play type, then draws many landing turns
// to check their range.
TEST_F(CardTest, EveryFlightLandsOnThePlaceWithThePlayedScaleAndASmallTurn) {
  struct Case {
    const char* name;
    Card::PlayType type;
    Vector2 velocity;
  } cases[] = {
      {"press", Card::PlayType::Press, {}},
      {"drag", Card::PlayType::Drag, {}},
      {"flick", Card::PlayType::Flick, {0.5F, 0.3F}},
  };
  for (const Case& c : cases) {
    // The flight before has left the card on the table at its played scale, so both are put back
    // to give each case a real distance to cover.
    card->transform().SetLocalPosition(card->initialPos);
    card->transform().SetLocalScale(card->initialScale);
    card->AnimateCard(c.velocity, true, c.type, false, Card::animTime);
    EXPECT_TRUE(card->cardPlayed) << c.name;
    engine.Step(0.2);
    EXPECT_LT(Distance(card->transform().position(), card->path[3]), 1e-3F) << c.name;
    EXPECT_LT(Distance(card->path[3], kPlace), 1e-6F) << c.name;
    EXPECT_NEAR(card->transform().localScale().x, card->playedScale.x, 1e-4) << c.name;
    const float off = DegreesOff(card->transform().eulerAngles().y, kPlaceYaw);
    // The turn must be a whole number of degrees. The limits below are a hundredth wider than -5
    // and 4 to allow for rounding.
    EXPECT_NEAR(off, std::round(off), 1e-2) << c.name;
    EXPECT_GE(off, -5.01F) << c.name;
    EXPECT_LE(off, 4.01F) << c.name;
  }
  EXPECT_TRUE(Sent(1).empty()) << "another seat's flight sends nothing";

  // Fresh draws each time: every whole turn from -5 to 4, and no other.
  std::vector<bool> seen(10, false);
  for (int i = 0; i < 400; ++i) {
    card->PlaceOnTableInstantly();
    EXPECT_LT(Distance(card->transform().position(), kPlace), 1e-6F);
    const float off = DegreesOff(card->transform().eulerAngles().y, kPlaceYaw);
    const int whole = static_cast<int>(std::lround(off));
    ASSERT_NEAR(off, static_cast<float>(whole), 1e-2);
    // These stop the test before a turn outside the range could be used as an index. Adding 5 maps
    // -5 to slot 0 and 4 to slot 9.
    ASSERT_GE(whole, -5);
    ASSERT_LE(whole, 4);
    const int slot = whole + 5;
    seen[static_cast<std::size_t>(slot)] = true;
  }
  for (int j = 0; j < 10; ++j) EXPECT_TRUE(seen[static_cast<std::size_t>(j)]) << "turn " << j - 5;
}

TEST_F(CardTest, ABurstFlingsTheCardToTheMiddleOfTheTable) {
  // The height is added to that of the table's centre, so the cards come to rest at 0 and 0.5.
  for (float height : {0.0F, 0.5F}) {
    card->transform().SetLocalPosition(card->initialPos);
    card->FlickCardForBurst(height);
    EXPECT_TRUE(card->cardPlayed);
    engine.Step(0.3);
    const Vector3 at = card->transform().position();
    EXPECT_NEAR(at.y, kCenter.y + height, 1e-3);
    // The landing point may be up to 3 units from the centre along the table, with a little room
    // for rounding.
    EXPECT_LE(std::hypot(at.x - kCenter.x, at.z - kCenter.z), 3.001F);
    EXPECT_NEAR(card->transform().localScale().x, card->playedScale.x, 1e-4);
    // The burst flight ends elsewhere, but it must not overwrite the end node, which a later
    // flight to the card's place relies on.
    EXPECT_LT(Distance(card->path[3], kPlace), 1e-6F) << "the card's own place stays";
  }
  EXPECT_TRUE(Sent(1).empty());
}

TEST_F(CardTest, AShortFlightPathIsLoggedAndTheCardStaysPut) {
  // Created before the short path is given, so that the warning falls within the capture.
  platform::ConsoleCapture console;
  const Vector3 at = card->transform().position();
  card->InitCard(place->transform(), {{0, 0, 0}, {1, 1, 1}});
  EXPECT_TRUE(console.Contains(platform::LogLevel::Warning, "needs four nodes"));
  EXPECT_EQ(card->path.size(), 2U) << "the end node of a short path is not replaced";
  // Both kinds of flight, the burst and the instant placing need the fourth node. With only two
  // they must leave the card where it is, although it is still marked as played.
  card->AnimateCard({}, true, Card::PlayType::Drag, false, Card::animTime);
  card->AnimateCard({}, true, Card::PlayType::Flick, false, Card::animTime);
  card->FlickCardForBurst(0.5F);
  card->PlaceOnTableInstantly();
  engine.Step(0.3);
  EXPECT_TRUE(card->cardPlayed);
  EXPECT_LT(Distance(card->transform().position(), at), 1e-6F);
}

}  // namespace

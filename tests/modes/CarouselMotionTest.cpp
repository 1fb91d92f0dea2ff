// The room carousel's track on the manual clock: where a card stands and how it looks at and
// between the key points, the drag limits, a flick with its fling and snap, the step walks, the
// opening walk and the touch gates.
#include "modes/CarouselMotion.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/engine/Registry.h"
#include "platform/engine/Scene.h"
#include "platform/engine/SceneObject.h"
#include "platform/widgets/Collider.h"
#include "platform/widgets/gestures/TapGesture.h"
#include "tests/support/TestEngine.h"

namespace {

using platform::Color;
using platform::SceneObject;
using platform::Vector2;
using platform::Vector3;
using testing_support::TestEngine;

// Snapshot of one UpdateParameters call, less the touching flag, so a test can compare the whole
// look of a card afterwards.
struct Applied {
  Vector3 pos, scale;
  Color color;
  float scaleFactor = 0, rotate = 0, alpha = 0, alphaLbls = 0;
};

// Stands in for a real card and draws nothing. It keeps only the newest call, so a test must read
// `last` before the next layout overwrites it.
class FakeCard : public CarouselCard {
 public:
  // Empty until the first layout, which tells "never laid out" apart from a layout that passed
  // zeros.
  std::optional<Applied> last;
  void UpdateParameters(Vector3 pos, Vector3 scale, Color color, float scaleFactor, float rotate, float alpha,
                        float alphaLbls, bool /*isTouching*/) override {
    last = Applied{pos, scale, color, scaleFactor, rotate, alpha, alphaLbls};
  }
};

constexpr Color kSide{0.2f, 0.4f, 0.6f, 0.5f};
constexpr Color kCentre{1, 1, 1, 1};
constexpr Color kEnd{0, 0, 0, 0};

// Fixture with one carousel on a five-point track. The tests share no state, as each gets a fresh
// fixture; within a test, `cards` mirrors the order of motion->gameEntries, so the same index
// means the same room in both.
struct CarouselMotionTest : ::testing::Test {
  TestEngine engine;
  SceneObject* carousel = nullptr;
  SceneObject* container = nullptr;
  CarouselMotion* motion = nullptr;
  std::vector<FakeCard*> cards;
  std::vector<int> selections;

  void SetUp() override {
    carousel = &SceneObject::Create("RoomChoiceScreen");
    container = &SceneObject::Create("RoomContainer", carousel);
    motion = &carousel->AddComponent<CarouselMotion>();
    // A curved track: the ends sink below the centre.
    const float xs[] = {-400, -200, 0, 200, 400};
    // The heights are symmetric about x = 0 and the points are 200 apart, so the expected values
    // in the tests can be worked out by hand.
    const float ys[] = {-80, -40, 0, -40, -80};
    for (int j = 0; j < 5; ++j) {
      SceneObject& point = SceneObject::Create("Key" + std::to_string(j), container);
      point.transform().SetLocalPosition({xs[j], ys[j], 0});
      motion->KeyPoints.emplace_back(&point);
    }
    motion->keyPointsColors = {kEnd, kSide, kCentre, kSide, kEnd};
    // Each announced selection is appended, so the tests can check how often and in which order
    // rooms were chosen, not just the final index.
    motion->onSelectionChanged = [this] { selections.push_back(motion->selectedRoomIndex); };
    // A fatal failure here keeps the test body from running, so no test works with an unmeasured
    // step.
    ASSERT_TRUE(motion->MeasureStep());
  }

  // Appends `count` cards, with names and places starting again from 0. A test that builds a
  // second set must first destroy the old cards and clear both `cards` and gameEntries.
  void BuildCards(int count) {
    for (int n = 0; n < count; ++n) {
      SceneObject& object = SceneObject::Create("CasualRoom" + std::to_string(n), container);
      auto& card = object.AddComponent<FakeCard>();
      card.YellowRing = &SceneObject::Create("YellowRing", &object);
      // The ring starts hidden, so a test that later finds it active knows the motion turned it
      // on.
      card.YellowRing->SetActive(false);
      SceneObject& room = SceneObject::Create("Room", &object);
      room.AddComponent<platform::BoxCollider2D>();
      card.RoomGesture = &room.AddComponent<platform::TapGesture>();
      SceneObject& booster = SceneObject::Create("Booster", &object);
      booster.AddComponent<platform::BoxCollider2D>();
      card.BoosterGesture = &booster.AddComponent<platform::TapGesture>();
      // Index 2 is the centre key point, so card 0 starts in the middle and the others to its
      // right. From the fourth card on, the index passes the last key point.
      card.CurrentPositionIndex = n + 2;
      motion->gameEntries.emplace_back(&card);
      motion->PlaceNewCard(card, n);
      cards.push_back(&card);
    }
  }

  float X(std::size_t i) const { return cards[i]->transform().localPosition().x; }

  // A gesture on the touch surface: down, one move, and up after `seconds`.
  void Flick(Vector2 from, Vector2 to, int framesHeld) {
    motion->onTouchBegan(from);
    motion->onTouchMoved(to, from);
    engine.RunFrames(framesHeld);
    motion->onTouchEnded(to);
  }

  // True once the fling, the snap and any step walk are all over. The speed test is `<= 0` because
  // subtracting friction need not land exactly on zero.
  bool Idle() const { return motion->movAccel <= 0 && !motion->isEnding && !motion->isSlidingByCoroutine; }
};

struct TrackCase {
  float x;
  Vector3 pos;
  float scale, scaleFactor, rotate, alpha, alphaLbls;
  Color color;
};

void ExpectColor(Color actual, Color expected) {
  EXPECT_NEAR(actual.r, expected.r, 1e-4f);
  EXPECT_NEAR(actual.g, expected.g, 1e-4f);
  EXPECT_NEAR(actual.b, expected.b, 1e-4f);
  EXPECT_NEAR(actual.a, expected.a, 1e-4f);
}

// Colour between a side key point and the centre, where `c` is the share of the centre: 0 gives
// kSide, 1 gives kCentre. With c = 1/3 the red is 0.2 + 0.8 / 3 = 0.467.
Color Blend(float c) {
  return {kSide.r + (kCentre.r - kSide.r) * c, kSide.g + (kCentre.g - kSide.g) * c,
          kSide.b + (kCentre.b - kSide.b) * c, kSide.a + (kCentre.a - kSide.a) * c};
}

TEST_F(CarouselMotionTest, ACardTakesItsPlaceAndLookFromItsHorizontalPosition) {
  BuildCards(1);
  // Scale, scaleFactor and rotation blend by distance to the next key point: at x = 75 the share
  // is 75 / 200 = 0.375, so the scale is 1 - 0.2 * 0.375 = 0.925. The label alpha and the colour
  // fade faster, in line with 1 - |x| / 150: 0.5 at 75, 1/3 at -100 and nothing left at 200. For
  // the height, t = (x + 200) / 400, which is 0.6875 at x = 75.
  const TrackCase cases[] = {
      // Beyond the ends the card stays where it is, with the end key point's look.
      {-500, {-500, 7, 0}, 0.6f, 1.07f, 7, 0, 0, kEnd},
      {450, {450, 7, 0}, 0.6f, 1.07f, -7, 0.9f, 0, kEnd},
      // Outside K1..K3 a straight blend; the alpha is the next key point's, unblended.
      {-400, {-400, -80, 0}, 0.6f, 1.07f, 7, 0.9f, 0, kSide},
      {-300, {-300, -60, 0}, 0.7f, 1.07f, 6.25f, 0.9f, 0, kSide},
      {300, {300, -60, 0}, 0.7f, 1.07f, -6.25f, 0.9f, 0, kSide},
      {400, {400, -80, 0}, 0.6f, 1.07f, -7, 0.9f, 0, kSide},
      // From K1 to K3 the Bezier with K2 as its control point: the centre sits halfway up.
      {-200, {-200, -40, 0}, 0.8f, 1.07f, 5.5f, 1, 0, kSide},
      {-100, {-100, -25, 0}, 0.9f, 1.035f, 3.25f, 1, 1.0f / 3, Blend(1.0f / 3)},
      {0, {0, -20, 0}, 1, 1, 1, 0.9f, 1, kCentre},
      {75,
       {75, -40 * (0.3125f * 0.3125f + 0.6875f * 0.6875f), 0},
       0.925f,
       1.02625f,
       1 - 6.5f * 0.375f,
       0.9f,
       0.5f,
       Blend(0.5f)},
      {200, {200, -40, 0}, 0.8f, 1.07f, -5.5f, 0.9f, 0, kSide},
  };
  for (const TrackCase& c : cases) {
    SCOPED_TRACE("x = " + std::to_string(c.x));
    // The y of 7 lies off the curve, so a row that expects 7 back shows that the height was left
    // alone, and the other rows show that it was replaced.
    cards[0]->transform().SetLocalPosition({c.x, 7, 0});
    // Switched on before every layout, since otherwise a ring hidden by the previous row would
    // pass for one hidden by this row.
    cards[0]->YellowRing->SetActive(true);
    motion->LayOutCard(*cards[0]);
    ASSERT_TRUE(cards[0]->last.has_value());
    const Applied& a = *cards[0]->last;
    EXPECT_NEAR(a.pos.x, c.pos.x, 1e-3f);
    EXPECT_NEAR(a.pos.y, c.pos.y, 1e-3f);
    EXPECT_NEAR(a.pos.z, c.pos.z, 1e-3f);
    EXPECT_NEAR(cards[0]->transform().localPosition().y, c.pos.y, 1e-3f);
    EXPECT_NEAR(a.scale.x, c.scale, 1e-4f);
    EXPECT_NEAR(a.scale.z, c.scale, 1e-4f);
    EXPECT_NEAR(a.scaleFactor, c.scaleFactor, 1e-4f);
    EXPECT_NEAR(a.rotate, c.rotate, 1e-4f);
    EXPECT_NEAR(a.alpha, c.alpha, 1e-4f);
    EXPECT_NEAR(a.alphaLbls, c.alphaLbls, 1e-4f);
    ExpectColor(a.color, c.color);
    // On the track the ring is hidden until the move is over; beyond the ends it is left alone.
    EXPECT_EQ(cards[0]->YellowRing->activeSelf(), c.x < -400 || c.x > 400);
  }
}

TEST_F(CarouselMotionTest, NewCardsStandOneStepApartWithTheLookOfTheirKeyPoint) {
  BuildCards(4);
  EXPECT_FLOAT_EQ(motion->levelItemStep, 200);
  // The fourth card stands at x = 600, past the last key point, and takes that point's scale.
  // Placement follows the straight line of steps, not the curve, so card 0 has y = 0 here, while
  // LayOutCard would put it at -20.
  const float scales[] = {1, 0.8f, 0.6f, 0.6f};
  for (std::size_t n = 0; n < cards.size(); ++n) {
    EXPECT_FLOAT_EQ(X(n), 200.0f * static_cast<float>(n));
    EXPECT_FLOAT_EQ(cards[n]->transform().localPosition().y, -40.0f * static_cast<float>(n));
    EXPECT_FLOAT_EQ(cards[n]->last->scale.x, scales[n]);
  }
}

TEST_F(CarouselMotionTest, ADragMovesTheCardsAlongXUntilAnEndCardReachesTheCentre) {
  BuildCards(3);
  // Set by hand to skip the opening walk, without which touches are ignored.
  motion->screenInited = true;
  struct Case {
    Vector2 by;
    float firstX;
  } const cases[] = {
      {{-150, 30}, -150},                 // the finger's y never moves a card off the track
      {{50, 0}, -100},    {{400, 0}, 0},  // the first card stops at the centre
      {{-900, 0}, -400},                  // and so does the last
      {{-10, 0}, -400},                   // shortened to nothing: nothing moves
  };
  for (const Case& c : cases) {
    motion->onTouchMoved(Vector2{300, 300} + c.by, {300, 300});
    EXPECT_NEAR(X(0), c.firstX, 1e-3f);
    EXPECT_NEAR(X(1), c.firstX + 200, 1e-3f);
    EXPECT_NEAR(X(2), c.firstX + 400, 1e-3f);
  }
  // The card in the highlight zone shows its ring.
  EXPECT_TRUE(cards[2]->YellowRing->activeSelf());
  EXPECT_FALSE(cards[1]->YellowRing->activeSelf());
}

// Runs the same flick from both ends of five rooms, so the fling, the friction and the choice of
// room must mirror each other.
TEST_F(CarouselMotionTest, ATenthOfASecondFlickFlingsWithGrowingFrictionThenSnapsToTheNearestRoom) {
  struct Case {
    int startRoom;
    float towards;
    int snappedRoom;
  } const cases[] = {{0, -1, 2}, {4, 1, 2}};
  for (const Case& c : cases) {
    SCOPED_TRACE("from room " + std::to_string(c.startRoom));
    // The old cards are destroyed before the lists are cleared because `cards` is the test's only
    // way to reach them. Both lists then have to be emptied, or they would keep entries for
    // destroyed objects.
    for (auto* card : cards) platform::Scene::Destroy(&card->object());
    cards.clear();
    motion->gameEntries.clear();
    motion->selectedRoomIndex = 0;
    BuildCards(5);
    motion->screenInited = true;
    for (int i = 0; i < c.startRoom; ++i) {
      motion->OnButtonRight();
      ASSERT_TRUE(engine.RunUntil([this] { return !motion->isSlidingByCoroutine; }, 1));
    }
    ASSERT_NEAR(X(0), -200.0f * static_cast<float>(c.startRoom), 1e-3f);
    // The walk to the start room announced rooms of its own; dropping them leaves only what the
    // flick selects.
    selections.clear();

    const float start = X(0);
    Flick({500, 300}, {500 + 60 * c.towards, 300}, 3);
    EXPECT_NEAR(motion->movAccel, 37.5f, 1e-3f);
    EXPECT_NEAR(X(0), start + 60 * c.towards, 1e-3f);

    // The speed falls by a friction that itself grows 20/30 per frame.
    engine.RunFrames(1);
    // The first frame moves by the full release speed, and friction takes effect from the second
    // frame on.
    EXPECT_NEAR(X(0), start + (60 + 37.5f) * c.towards, 1e-3f);
    engine.RunFrames(1);
    EXPECT_NEAR(X(0), start + (60 + 37.5f + (37.5f - 2.0f / 3)) * c.towards, 1e-3f);

    // A second touch during the fling does not restart it.
    const float speed = motion->movAccel;
    // No frame runs between these calls, so only the touch handlers themselves could change the
    // speed.
    motion->onTouchBegan({100, 100});
    motion->onTouchEnded({100, 100});
    EXPECT_FLOAT_EQ(motion->movAccel, speed);

    // Eleven frames of fling carry the cards 265.8 further: room 2 is then the nearest.
    ASSERT_TRUE(engine.RunUntil([this] { return Idle(); }, 2));
    EXPECT_EQ(motion->selectedRoomIndex, c.snappedRoom);
    // Exactly one entry: rooms passed during the fling are not announced, only the one the snap
    // settles on.
    EXPECT_EQ(selections, std::vector<int>{c.snappedRoom});
    for (std::size_t i = 0; i < cards.size(); ++i)
      EXPECT_NEAR(X(i), 200.0f * (static_cast<float>(i) - static_cast<float>(c.snappedRoom)), 1e-2f);
    EXPECT_TRUE(cards[static_cast<std::size_t>(c.snappedRoom)]->YellowRing->activeSelf());
    EXPECT_FALSE(motion->firstTouchData.has_value());
    EXPECT_FALSE(motion->lastTouchData.has_value());
    // Friction has to be back at zero, or the next fling would start with the braking of this one.
    EXPECT_EQ(motion->movFric, 0);
  }
}

TEST_F(CarouselMotionTest, AHeldOrVerticalGestureDoesNotFlingAndSnapsAtOnce) {
  BuildCards(3);
  motion->screenInited = true;
  struct Case {
    const char* name;
    Vector2 to;
    int frames;
    float afterRelease;
  } const cases[] = {
      {"held 0.37 s", {440, 300}, 11, -60},
      {"no horizontal movement", {500, 340}, 3, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Flick({500, 300}, c.to, c.frames);
    EXPECT_NEAR(X(0), c.afterRelease, 1e-3f);
    engine.RunFrames(1);
    EXPECT_EQ(motion->movAccel, 0);
    ASSERT_TRUE(engine.RunUntil([this] { return Idle(); }, 1));
    EXPECT_NEAR(X(0), 0, 1e-3f);
    EXPECT_EQ(motion->selectedRoomIndex, 0);
  }
}

// A lone card is both the first and the last, so the limits on both sides leave a drag no room at
// all.
TEST_F(CarouselMotionTest, OneRoomNeverMoves) {
  BuildCards(1);
  motion->screenInited = true;
  motion->onTouchMoved({900, 300}, {300, 300});
  motion->onTouchMoved({0, 300}, {300, 300});
  Flick({500, 300}, {300, 300}, 1);
  ASSERT_TRUE(engine.RunUntil([this] { return Idle(); }, 2));
  motion->OnButtonRight();
  motion->OnButtonLeft();
  engine.RunFrames(5);
  EXPECT_EQ(X(0), 0);
  EXPECT_EQ(motion->selectedRoomIndex, 0);
  EXPECT_EQ(selections, std::vector<int>{0});  // only the snap's re-selection
}

TEST_F(CarouselMotionTest, AStepWalksOneRoomInFiveStepsWithAFrameBetween) {
  BuildCards(3);
  motion->OnButtonLeft();  // already the first room
  EXPECT_FALSE(motion->isSlidingByCoroutine);
  motion->OnButtonRight();
  // The index changes when the walk starts, not when the cards arrive, so during the walk it
  // already names the target room.
  EXPECT_EQ(motion->selectedRoomIndex, 1);
  EXPECT_EQ(selections, std::vector<int>{1});
  // Five moves of a fifth of a room, the first at once, with one wait between each two.
  for (int stepDone = 1; stepDone <= 4; ++stepDone) {
    // Checked before each frame: -40 right after the press, then -80, -120 and -160. The fourth
    // frame makes the fifth move and ends the walk.
    EXPECT_NEAR(X(0), -40.0f * static_cast<float>(stepDone), 1e-3f) << "step " << stepDone;
    EXPECT_TRUE(motion->isSlidingByCoroutine);
    motion->OnButtonRight();  // ignored while the walk runs
    motion->OnButtonLeft();
    engine.RunFrames(1);
  }
  EXPECT_NEAR(X(0), -200, 1e-3f);
  EXPECT_FALSE(motion->isSlidingByCoroutine);
  EXPECT_EQ(motion->selectedRoomIndex, 1);
  motion->OnButtonRight();
  ASSERT_TRUE(engine.RunUntil([this] { return !motion->isSlidingByCoroutine; }, 1));
  motion->OnButtonRight();  // the last room
  EXPECT_FALSE(motion->isSlidingByCoroutine);
  EXPECT_NEAR(X(0), -400, 1e-3f);
  motion->OnButtonLeft();
  ASSERT_TRUE(engine.RunUntil([this] { return !motion->isSlidingByCoroutine; }, 1));
  EXPECT_NEAR(X(0), -200, 1e-3f);
  // Presses at either end or during a walk leave no entry, so only the three accepted steps
  // appear.
  EXPECT_EQ(selections, (std::vector<int>{1, 2, 1}));
}

TEST_F(CarouselMotionTest, TheOpeningWalkStepsToTheBestRoomAndOnlyThenTakesTouches) {
  BuildCards(5);
  motion->bestRoomIndex = [] { return 3; };
  motion->onTouchMoved({0, 300}, {300, 300});  // before the opening: ignored
  EXPECT_EQ(X(0), 0);
  // With -1 the target comes from the bestRoomIndex callback, here room 3; the tests below pass a
  // room directly.
  auto walk = motion->TweenToBestRoom(-1);
  EXPECT_FALSE(motion->screenInited);
  ASSERT_TRUE(engine.RunUntil([&] { return walk.done(); }, 2));
  EXPECT_TRUE(motion->screenInited);
  EXPECT_EQ(motion->selectedRoomIndex, 3);
  // The walk goes through the rooms one by one and announces each, not just the target.
  EXPECT_EQ(selections, (std::vector<int>{1, 2, 3}));
  EXPECT_NEAR(X(3), 0, 1e-3f);
  motion->onTouchMoved({250, 300}, {300, 300});
  EXPECT_NEAR(X(3), -50, 1e-3f);
}

TEST_F(CarouselMotionTest, AnOpeningWalkBeyondTheLastRoomEndsThere) {
  BuildCards(2);
  // Room 7 does not exist, so the walk has to stop when no further step is possible, and must
  // still open the screen to touches.
  auto walk = motion->TweenToBestRoom(7);
  ASSERT_TRUE(engine.RunUntil([&] { return walk.done(); }, 2));
  EXPECT_TRUE(motion->screenInited);
  EXPECT_EQ(motion->selectedRoomIndex, 1);
  EXPECT_NEAR(X(1), 0, 1e-3f);
}

TEST_F(CarouselMotionTest, OpeningOnTheFirstRoomSettlesTheCardsUntilTheyStandStill) {
  BuildCards(3);
  // Placed between two key points and off the curve, so that settling has something visible to
  // correct.
  cards[1]->transform().SetLocalPosition({150, 9, 0});
  auto walk = motion->TweenToBestRoom(0);
  EXPECT_TRUE(motion->isStarting);
  // The entrance still carries the track down.
  container->transform().SetLocalPosition({0, -30, 0});
  engine.RunFrames(1);
  EXPECT_TRUE(motion->screenInited);
  EXPECT_TRUE(motion->isStarting);
  // Settling puts track cards on the curve with their own key point's look, unblended.
  EXPECT_NEAR(cards[1]->transform().localPosition().y, -40 * (0.125f * 0.125f + 0.875f * 0.875f), 1e-3f);
  EXPECT_FLOAT_EQ(cards[1]->last->scale.x, 0.8f);
  EXPECT_TRUE(cards[0]->YellowRing->activeSelf());
  engine.RunFrames(2);
  EXPECT_FALSE(motion->isStarting);
}

TEST_F(CarouselMotionTest, TouchesAreIgnoredWhileSomethingBlocksTheScreen) {
  BuildCards(3);
  bool profileOpen = false;
  motion->isBlockedElsewhere = [&] { return profileOpen; };
  struct Case {
    const char* name;
    std::function<void()> block, unblock;
  };
  // Declared outside the table because one lambda creates the popup and another hides it, both
  // through a reference.
  SceneObject* popup = nullptr;
  const Case cases[] = {
      {"not inited", [&] { motion->screenInited = false; }, [&] { motion->screenInited = true; }},
      {"booster panel closing", [&] { motion->blockCarrouselMovement = true; },
       [&] { motion->blockCarrouselMovement = false; }},
      {"profile panel", [&] { profileOpen = true; }, [&] { profileOpen = false; }},
      {"reward popup", [&] { popup = &SceneObject::Create("RewardPopup(Clone)"); },
       [&] { popup->SetActive(false); }},
  };
  // Needed by every row after the first, which would otherwise be blocked by the unopened screen
  // and not by its own cause.
  motion->screenInited = true;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    c.block();
    EXPECT_TRUE(motion->IsScreenBlocked());
    Flick({500, 300}, {400, 300}, 1);
    // The touch is refused at its start, so the release finds no gesture to finish and neither a
    // fling nor a snap begins.
    EXPECT_FALSE(motion->firstTouchData.has_value());
    EXPECT_FALSE(motion->isEnding);
    EXPECT_EQ(X(0), 0);
    c.unblock();
    EXPECT_FALSE(motion->IsScreenBlocked());
  }
}

TEST_F(CarouselMotionTest, AnUnsetTrackLogsAndMovesNothing) {
  BuildCards(2);
  motion->screenInited = true;
  // Removed after the cards are placed, so they stand on a valid track that then has only four key
  // points.
  motion->KeyPoints.pop_back();
  EXPECT_FALSE(motion->MeasureStep());
  motion->onTouchMoved({0, 300}, {300, 300});
  Flick({500, 300}, {450, 300}, 1);
  // Enough frames for a fling or a snap to show itself if the release had started one.
  engine.RunFrames(20);
  EXPECT_EQ(X(0), 0);
  EXPECT_TRUE(platform::ComponentRegistry::Find("CarouselMotion") != nullptr);
}

}  // namespace

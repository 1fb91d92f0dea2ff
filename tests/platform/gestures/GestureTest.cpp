// Gestures recognised from touch sequences on the manual clock.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "platform/engine/Input.h"
#include "platform/engine/Layers.h"
#include "platform/engine/Scene.h"
#include "platform/widgets/Camera.h"
#include "platform/widgets/Collider.h"
#include "platform/widgets/gestures/FlickGesture.h"
#include "platform/widgets/gestures/GestureSystem.h"
#include "platform/widgets/gestures/PressGesture.h"
#include "platform/widgets/gestures/ReleaseGesture.h"
#include "platform/widgets/gestures/TapGesture.h"
#include "platform/widgets/gestures/TouchBlocker.h"
#include "platform/widgets/gestures/TransformGesture.h"
#include "tests/support/TestEngine.h"

namespace {

using platform::GestureState;
using platform::Input;
using platform::SceneObject;
using platform::Vector2;
using platform::Vector3;

// Screen point over UI-space point (x, y) on the default screen (scenes without cameras).
Vector2 At(float x, float y) {
  // The UI origin lies at screen point (960, 540), with one pixel to a unit, so distances between
  // At points are also distances in pixels.
  return {x + 960, y + 540};
}

// Counts a gesture's events.
struct Counter {
  // The handlers hold this, so a counter must not be copied or moved while its gesture can still
  // raise events.
  explicit Counter(platform::Gesture& g) {
    g.onRecognized.Add([this] { ++recognized; });
    g.onBegan.Add([this] { ++began; });
    g.onChanged.Add([this] { ++changed; });
    g.onCancelled.Add([this] { ++cancelled; });
    g.onFailed.Add([this] { ++failed; });
  }
  int recognized = 0, began = 0, changed = 0, cancelled = 0, failed = 0;
};

class Gestures : public ::testing::Test {
 protected:
  // A 100 x 100 flat collider centred at (x, y) in UI space.
  SceneObject& Pad(const char* name, float x = 0, float y = 0) {
    SceneObject& o = SceneObject::Create(name);
    o.transform().SetPosition({x, y, 0});
    // The collider reaches 50 units to each side of its centre. The cases below depend on this to
    // know whether a point still lands on the pad.
    o.AddComponent<platform::BoxCollider2D>();
    return o;
  }

  // Each helper queues one touch event and runs one frame, so its effect can be checked as soon as
  // the helper returns. Code that needs two fingers to move in the same frame calls Input directly
  // and runs the frame itself.
  void Down(Vector2 p, int finger = 0) {
    Input::TouchDown(finger, p);
    engine.RunFrames(1);
  }
  void Move(Vector2 p, int finger = 0) {
    Input::TouchMove(finger, p);
    engine.RunFrames(1);
  }
  void Up(int finger = 0) {
    Input::TouchUp(finger);
    engine.RunFrames(1);
  }
  // Takes two frames, one for the press and one for the release.
  void Tap(Vector2 p) {
    Down(p);
    Up();
  }

  // A fresh engine for each test, so no scene objects or touches are meant to pass from one test
  // to another.
  testing_support::TestEngine engine;
};

TEST_F(Gestures, PressOnDownReleaseOnUp) {
  SceneObject& pad = Pad("Pad");
  Counter press(pad.AddComponent<platform::PressGesture>());
  // Both gestures sit on one object and follow the same finger; recognising the press must not
  // take the finger away from the release.
  Counter release(pad.AddComponent<platform::ReleaseGesture>());
  Down(At(10, 10));
  EXPECT_EQ(press.recognized, 1);
  EXPECT_EQ(release.recognized, 0);
  Move(At(30, 10));
  Up();
  EXPECT_EQ(press.recognized, 1);
  EXPECT_EQ(release.recognized, 1);

  Down(At(0, 0));
  // The cancellation is only queued here, and the frame that follows delivers it to the gestures.
  Input::TouchCancel(0);
  engine.RunFrames(1);
  EXPECT_EQ(release.recognized, 1) << "a cancelled finger releases nothing";
  EXPECT_EQ(release.cancelled, 1);
  EXPECT_EQ(press.cancelled, 1) << "the press learns its finger was taken away";
}

TEST_F(Gestures, TapNeedsAQuickStillTouch) {
  // The release is handled holdFrames + 2 frames after the press: 4 frames for the first three
  // rows and 27 for the last. The wobble to (20, 15) is 25 pixels long and passes, while 60 pixels
  // is too far.
  struct Case {
    const char* name;
    int holdFrames;
    Vector2 moveTo;
    int recognized;
  } cases[] = {
      {"quick and still", 2, At(0, 0), 1},
      {"small wobble", 2, At(20, 15), 1},
      {"moved too far", 2, At(60, 0), 0},
      {"held too long", 25, At(0, 0), 0},
  };
  for (const auto& c : cases) {
    SceneObject& pad = Pad(c.name);
    auto& tap = pad.AddComponent<platform::TapGesture>();
    Counter count(tap);
    Down(At(0, 0));
    Move(c.moveTo);
    engine.RunFrames(c.holdFrames);
    Up();
    EXPECT_EQ(count.recognized, c.recognized) << c.name;
    if (c.recognized) {
      EXPECT_EQ(tap.tapCount(), 1) << c.name;
    }
    // The next case puts its pad in the same place, so this one is removed and a frame is run
    // before the new one is built.
    platform::Scene::Destroy(&pad);
    engine.RunFrames(1);
  }
}

TEST_F(Gestures, DoubleTapNeedsTwoTapsCloseInTimeAndPlace) {
  // The second press comes gapFrames + 1 frames after the first release, so 4 frames are accepted
  // and 21 are not. The point (45, 0) still lies on the pad, which shows that the distance between
  // the taps refuses it and not a missed hit.
  struct Case {
    const char* name;
    int gapFrames;
    Vector2 second;
    int recognized;
  } cases[] = {
      {"two quick taps", 3, At(5, 5), 1},
      {"second tap too late", 20, At(0, 0), 0},
      {"second tap too far", 3, At(45, 0), 0},
  };
  for (const auto& c : cases) {
    SceneObject& pad = Pad(c.name);
    auto& tap = pad.AddComponent<platform::TapGesture>();
    tap.numberOfTapsRequired = 2;
    int taps = 0;
    // Read inside the event, so this is the count at the moment of recognition and not what is
    // left after the frame.
    tap.onRecognized.Add([&] { taps = tap.tapCount(); });
    Counter count(tap);
    Tap(At(0, 0));
    EXPECT_EQ(count.recognized, 0) << c.name << ": one tap is not a double tap";
    engine.RunFrames(c.gapFrames);
    Tap(c.second);
    EXPECT_EQ(count.recognized, c.recognized) << c.name;
    if (c.recognized) {
      EXPECT_EQ(taps, 2);
    }
    platform::Scene::Destroy(&pad);
    engine.RunFrames(1);
  }
}

TEST_F(Gestures, FlickIsAFastMoveJustBeforeTheRelease) {
  // The rows differ from the accepted one in a single respect: the second covers 60 pixels in
  // place of 300, and the third goes the full distance along an axis that its direction setting
  // does not allow.
  struct Case {
    const char* name;
    std::vector<Vector2> path;  // one point a frame after the press at At(0, 0)
    platform::FlickGesture::Direction direction;
    int recognized;
  } cases[] = {
      {"fast to the right", {At(100, 0), At(200, 0), At(300, 0)}, platform::FlickGesture::Direction::Any, 1},
      {"too short", {At(20, 0), At(40, 0), At(60, 0)}, platform::FlickGesture::Direction::Any, 0},
      {"fast upward, only horizontal allowed",
       {At(0, 100), At(0, 200), At(0, 300)},
       platform::FlickGesture::Direction::Horizontal,
       0},
  };
  for (const auto& c : cases) {
    SceneObject& pad = Pad(c.name);
    auto& flick = pad.AddComponent<platform::FlickGesture>();
    flick.direction = c.direction;
    Counter count(flick);
    Down(At(0, 0));
    for (Vector2 p : c.path) Move(p);
    Up();
    EXPECT_EQ(count.recognized, c.recognized) << c.name;
    platform::Scene::Destroy(&pad);
    engine.RunFrames(1);
  }

  // Measures one flick after the table of cases. It uses a pad of its own so the result can be
  // read from the gesture itself.
  SceneObject& pad = Pad("Measured");
  auto& flick = pad.AddComponent<platform::FlickGesture>();
  Down(At(0, 0));
  Move(At(-150, 30));
  Move(At(-300, 60));
  Up();
  ASSERT_EQ(flick.state(), GestureState::Recognized);
  // The vector runs from the press to the last point, so both moves are added up.
  EXPECT_EQ(flick.screenFlickVector(), (Vector2{-300, 60}));
  // Three frames pass: two moves and the release. The time therefore runs to the frame of the
  // release and not to the last move.
  EXPECT_NEAR(flick.screenFlickTime(), 3 * testing_support::TestEngine::kFrame, 1e-6);
  // The length is about 305.9 pixels, taken along the path's straight line and not as the sum of
  // its x and y parts.
  EXPECT_NEAR(flick.speed(), std::sqrt(300.0f * 300 + 60 * 60) / (3 * testing_support::TestEngine::kFrame),
              1);
  // The sideways part, 300, outweighs the 60 upward, and its sign is negative, hence Left.
  EXPECT_EQ(flick.heading(), platform::FlickGesture::Heading::Left);
}

TEST_F(Gestures, ASlowDragIsNoFlick) {
  auto& flick = Pad("Pad").AddComponent<platform::FlickGesture>();
  Counter count(flick);
  Down(At(0, 0));
  // The total is the same 300 pixels as in the accepted flick, so distance alone must not be
  // enough. Only a fraction of it falls just before the release.
  for (int i = 1; i <= 30; ++i) Move(At(10.0f * static_cast<float>(i), 0));  // 300 px over a second
  Up();
  EXPECT_EQ(count.recognized, 0);
  EXPECT_EQ(count.failed, 1);
}

TEST_F(Gestures, DragMovesTheObjectWithTheFingerOncePastTheThreshold) {
  SceneObject& piece = Pad("Piece");
  auto& drag = piece.AddComponent<platform::TransformGesture>();
  Counter count(drag);
  Down(At(10, 0));
  Move(At(16, 0));
  // The finger has moved 6 pixels, which is too little to begin, so the gesture is still
  // undecided.
  EXPECT_EQ(drag.state(), GestureState::Possible);
  EXPECT_EQ(piece.transform().position(), (Vector3{0, 0, 0})) << "below the threshold nothing moves";
  Move(At(50, 0));
  EXPECT_EQ(count.began, 1);
  // The press was at 10 and the finger is at 50, so the piece moves the whole 40. The pixels spent
  // on reaching the threshold are not lost.
  EXPECT_NEAR(piece.transform().position().x, 40, 1e-3f) << "it catches up with the finger";
  Move(At(110, -30));
  // The move that begins the drag raises onBegan and not onChanged, so only this second move is
  // counted.
  EXPECT_EQ(count.changed, 1);
  EXPECT_NEAR(piece.transform().position().x, 100, 1e-3f);
  EXPECT_NEAR(piece.transform().position().y, -30, 1e-3f);
  Up();
  // For a drag, recognition comes with the release and not when it begins.
  EXPECT_EQ(count.recognized, 1);

  // The piece now sits at (100, -30), so the new touch has to start there to hit it.
  Down(At(100, -30));
  Move(At(104, -30));
  Up();
  EXPECT_EQ(count.failed, 1) << "a touch that never moved far enough fails the drag";
  EXPECT_EQ(count.recognized, 1);
}

TEST_F(Gestures, DragOnATableStaysUnderTheFingerThroughAPerspectiveCamera) {
  auto& cam = SceneObject::Create("TableCamera").AddComponent<platform::Camera>();
  // The camera stands above and in front of the table and looks down at it, so equal steps on the
  // screen are unequal steps on the table.
  cam.transform().SetPosition({0, 8, -6});
  cam.transform().SetEulerAngles({50, 0, 0});
  SceneObject& card = SceneObject::Create("Card");
  card.SetLayer(platform::Layers::Cards);
  card.AddComponent<platform::BoxCollider>().size = {1, 0.1f, 1.4f};
  auto& drag = card.AddComponent<platform::TransformGesture>();
  // The plane normal is given in world axes, so the drag runs on the horizontal plane through the
  // card.
  drag.SetProjection(platform::TransformGesture::ProjectionType::Global);
  drag.SetProjectionPlaneNormal({0, 1, 0});  // the table top

  // The press goes exactly over the card's centre. That lets the end of the test compare the
  // centre with the finger directly, with no offset to allow for.
  Vector3 start = cam.WorldToScreenPoint({0, 0, 0});
  Down({start.x, start.y});
  Vector2 finger{start.x + 200, start.y + 120};
  Move({start.x + 100, start.y + 60});
  Move(finger);
  Up();
  // Projects the card's new place back to the screen. A drag that ignored perspective would leave
  // it away from the finger.
  Vector3 seen = cam.WorldToScreenPoint(card.transform().position());
  EXPECT_NEAR(seen.x, finger.x, 0.5f);
  EXPECT_NEAR(seen.y, finger.y, 0.5f);
  EXPECT_NEAR(card.transform().position().y, 0, 1e-4f) << "it slides on the table";
}

TEST_F(Gestures, TwoFingersTurnAndScaleTheObject) {
  SceneObject& photo = Pad("Photo");
  // The default pad ends 50 units from its centre, so fingers at -100 and 100 would miss it.
  photo.GetComponent<platform::BoxCollider2D>()->size = {400, 400};
  photo.AddComponent<platform::TransformGesture>();
  Down(At(-100, 0), 1);
  Down(At(100, 0), 2);
  // Spread past the threshold first, then turn the pair a quarter and double its spread.
  Input::TouchMove(1, At(-120, 0));
  Input::TouchMove(2, At(120, 0));
  // Both moves are queued before the frame runs, so the gesture sees the pair move together and
  // not one finger after the other.
  engine.RunFrames(1);
  Input::TouchMove(1, At(0, -240));
  Input::TouchMove(2, At(0, 240));
  engine.RunFrames(1);
  Vector3 euler = photo.transform().eulerAngles();
  // The line from finger 1 to finger 2 turns from pointing right to pointing up, a quarter turn.
  EXPECT_NEAR(euler.z, 90, 0.1f);
  // The fingers go from 200 apart to 240 and then to 480. The expected scale is 480 / 240 = 2 and
  // not 480 / 200 = 2.4, so the spread that only crossed the threshold does not count.
  EXPECT_NEAR(photo.transform().localScale().x, 2, 1e-3f);
  // The midpoint of the fingers stays on the pad's centre throughout, so turning and scaling must
  // not shift it.
  EXPECT_NEAR(photo.transform().position().x, 0, 1e-2f) << "turning about its own centre";
}

// The hooks of the transform gesture, overridden as a game's drag does: only vertical movement.
class VerticalDrag : public platform::TransformGesture {
 public:
  int applied = 0;

 protected:
  // Lets the base work out the movement and then drops its x part, so a sideways finger leaves the
  // object on its column.
  Vector3 DoOnePointTranslation(Vector2 oldScreen, Vector2 newScreen) override {
    Vector3 d = TransformGesture::DoOnePointTranslation(oldScreen, newScreen);
    return {0, d.y, d.z};
  }
  void ApplyTransform(platform::Transform& target) override {
    // Counts the call and then passes it on, so the base still does its own part.
    ++applied;
    TransformGesture::ApplyTransform(target);
  }
};

TEST_F(Gestures, ASubclassShapesTheDragThroughItsHooks) {
  SceneObject& card = Pad("Card");
  auto& drag = card.AddComponent<VerticalDrag>();
  Down(At(0, 0));
  Move(At(80, 60));
  Move(At(120, 90));
  Up();
  // The finger ends at (120, 90); y follows it in full and x stays 0.
  EXPECT_EQ(card.transform().position(), (Vector3{0, 90, 0}));
  // One call for each of the two frames with a move; the press and the release add none.
  EXPECT_EQ(drag.applied, 2);
}

TEST_F(Gestures, TouchBlockerStopsTheGesturesOfItsObject) {
  // In the first row discard is set but the blocker is disabled, so it must have no effect: the
  // front pad takes the touch and hides the back one, as it would without a blocker.
  struct Case {
    const char* name;
    bool blockerOn, discard;
    int front, back;
  } cases[] = {
      {"blocker off", false, true, 1, 0},
      {"blocker drops the touch", true, true, 0, 0},
      {"blocker lets it through to what is behind", true, false, 0, 1},
  };
  for (const auto& c : cases) {
    SceneObject& back = Pad("Back");
    // A larger z is further away, so the front pad at z = 0 is hit first.
    back.transform().SetPosition({0, 0, 5});
    SceneObject& front = Pad("Front");
    Counter backPress(back.AddComponent<platform::PressGesture>());
    Counter frontPress(front.AddComponent<platform::PressGesture>());
    auto& blocker = front.AddComponent<platform::TouchBlocker>();
    blocker.SetEnabled(c.blockerOn);
    blocker.discardTouch = c.discard;
    Tap(At(0, 0));
    EXPECT_EQ(frontPress.recognized, c.front) << c.name;
    EXPECT_EQ(backPress.recognized, c.back) << c.name;
    platform::Scene::Destroy(&back);
    platform::Scene::Destroy(&front);
    engine.RunFrames(1);
  }
}

TEST_F(Gestures, ACancelledGestureHandsItsFingerOnToWhatIsUnderItNow) {
  SceneObject& first = Pad("First", 0, 0);
  // The pads cover x from -50 to 50 and from 150 to 250. They do not overlap, so the finger is
  // over one pad at a time.
  SceneObject& second = Pad("Second", 200, 0);
  auto& firstPress = first.AddComponent<platform::PressGesture>();
  Counter one(firstPress);
  Counter two(second.AddComponent<platform::PressGesture>());
  Down(At(0, 0));
  Move(At(200, 0));
  EXPECT_EQ(two.recognized, 0) << "a finger stays with the gestures it began on";

  firstPress.Cancel(true, true);
  EXPECT_EQ(one.cancelled, 1);
  // The first press is cancelled at once, but the finger presses again only when the next frame
  // runs.
  engine.RunFrames(1);
  EXPECT_EQ(two.recognized, 1) << "the finger begins again on the second pad";
  // It is still the same finger, so handing it on must not leave a second entry.
  EXPECT_EQ(platform::GestureSystem::activeTouches().size(), 1u);

  platform::GestureSystem::CancelAllTouches(false);
  engine.RunFrames(1);
  EXPECT_EQ(two.cancelled, 1);
  EXPECT_TRUE(platform::GestureSystem::activeTouches().empty()) << "without re-dispatch the finger is let go";
  // The finger was let go, so moving it over the first pad does not count as a press; that would
  // take a new touch down.
  Move(At(0, 0));
  EXPECT_EQ(one.recognized, 1);

  platform::GestureSystem::CancelAllTouches(true);
  Up();
}

TEST_F(Gestures, ADoubleTapGoesOnThroughEachPressHandedOnButNotThroughACancel) {
  // Both runs do the same steps. When the finger is handed on, each of the two rounds ends in a
  // tap and together they make one double tap; when it is let go, the later Up has no touch to end
  // and no tap is counted.
  for (const bool redispatch : {true, false}) {
    SCOPED_TRACE(redispatch ? "handed on" : "cancelled");
    SceneObject& pad = Pad("Pad");
    auto& tap = pad.AddComponent<platform::TapGesture>();
    tap.numberOfTapsRequired = 2;
    Counter count(tap);
    for (int i = 0; i < 2; ++i) {
      Down(At(0, 0));
      // What a hand of cards does at each press: every touch cancelled, the finger pressing again.
      platform::GestureSystem::CancelAllTouches(redispatch);
      // This frame lets the finger that was handed on press again before it is lifted.
      engine.RunFrames(1);
      Up();
      engine.RunFrames(1);
    }
    EXPECT_EQ(count.recognized, redispatch ? 1 : 0);
    platform::Scene::Destroy(&pad);
    engine.RunFrames(1);
  }
}

TEST_F(Gestures, CancellingEveryTouchWithRedispatchPressesAgain) {
  SceneObject& card = Pad("Card");
  Counter press(card.AddComponent<platform::PressGesture>());
  Down(At(0, 0));
  platform::GestureSystem::CancelAllTouches(true);
  EXPECT_EQ(press.cancelled, 1);
  engine.RunFrames(1);
  // One recognition is from the first touch and one from the repeated press, though the finger was
  // never lifted.
  EXPECT_EQ(press.recognized, 2);
  Up();
}

TEST_F(Gestures, AUICameraOverTheTableKeepsTouchesFromTheCardsBeneath) {
  auto& table = SceneObject::Create("TableCamera").AddComponent<platform::Camera>();
  table.transform().SetPosition({0, 0, -10});
  // Each camera sees only its own layer, so the card can be hit only through this one and the
  // dialog only through the UI camera.
  table.cullingMask = platform::Layers::Mask(platform::Layers::Cards);
  SceneObject& card = SceneObject::Create("Card");
  card.SetLayer(platform::Layers::Cards);
  card.AddComponent<platform::BoxCollider>();
  Counter press(card.AddComponent<platform::PressGesture>());

  auto& ui = SceneObject::Create("UICamera").AddComponent<platform::Camera>();
  ui.uiSpace = true;
  // The higher depth puts this camera in front of the table camera, so its objects are tried first
  // for a touch.
  ui.depth = 1;
  ui.cullingMask = platform::Layers::Mask(platform::Layers::DialogueUI);
  SceneObject& dialog = SceneObject::Create("Dialog");
  dialog.SetLayer(platform::Layers::DialogueUI);
  // The dialog covers the tapped centre of the screen. It has no gesture of its own, and its
  // collider alone is enough to keep the touch from the card.
  dialog.AddComponent<platform::BoxCollider2D>().size = {600, 400};

  Tap({960, 540});
  EXPECT_EQ(press.recognized, 0);
  dialog.SetActive(false);
  Tap({960, 540});
  EXPECT_EQ(press.recognized, 1);
  auto hit = platform::GestureSystem::HitTest({960, 540});
  ASSERT_TRUE(hit);
  EXPECT_EQ(hit->layer, &table);
  // The camera is at z = -10 and the card's near face at z = -0.5, which makes 9.5. The distance
  // is counted from the near clip plane, so that part comes off.
  EXPECT_NEAR(hit->hit.distance, 9.5f - table.nearClipPlane, 1e-3f);
}

TEST_F(Gestures, GesturesOfAnAncestorTakeTheTouchesOfItsChildren) {
  SceneObject& hand = SceneObject::Create("Hand");
  // The hand has no collider. Touches reach its gesture only through the collider of the card
  // placed under it.
  Counter press(hand.AddComponent<platform::PressGesture>());
  SceneObject& card = Pad("Card");
  card.SetParent(&hand);
  Tap(At(0, 0));
  EXPECT_EQ(press.recognized, 1);
  // With the gesture disabled the card is still hit, but the touch must not be counted.
  hand.GetComponent<platform::PressGesture>()->SetEnabled(false);
  Tap(At(0, 0));
  EXPECT_EQ(press.recognized, 1);
}

}  // namespace

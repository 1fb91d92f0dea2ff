// Touches fed between frames as the game reads them: phases, the primary pointer, multi-touch and
// odd sequences.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/engine/Console.h"
#include "platform/engine/Input.h"
#include "tests/support/TestEngine.h"

namespace {

using platform::Input;
using platform::TouchPhase;
using platform::Vector2;

// Feeds touches and keys to the input queue and checks what game code reads after the next frame.
// Calls such as TouchDown change nothing visible by themselves; RunFrames publishes them, so the
// tests alternate feeding with running a frame. This helper turns the current touch list into text
// such as "7:still 2:began", which lets one comparison cover the fingers, their phases and their
// order. Other checks read the primary pointer, which is derived from the same touches.
std::string Phases() {
  std::string out;
  for (const auto& t : Input::touches()) {
    if (!out.empty()) out += " ";
    out += std::to_string(t.fingerId) + ":";
    switch (t.phase) {
      case TouchPhase::Began:
        out += "began";
        break;
      case TouchPhase::Moved:
        out += "moved";
        break;
      case TouchPhase::Stationary:
        out += "still";
        break;
      case TouchPhase::Ended:
        out += "ended";
        break;
      case TouchPhase::Canceled:
        out += "cancelled";
        break;
    }
  }
  return out;
}

class TouchInput : public ::testing::Test {
 protected:
  testing_support::TestEngine engine;
};

TEST_F(TouchInput, FedTouchShowsFromTheNextFrameWithEachPhaseOnce) {
  Input::TouchDown(1, {100, 200});
  EXPECT_EQ(Input::touchCount(), 0) << "visible before the frame";
  engine.RunFrames(1);
  EXPECT_EQ(Phases(), "1:began");
  EXPECT_TRUE(Input::pointerWentDown());
  EXPECT_TRUE(Input::GetMouseButtonDown(0));
  EXPECT_EQ(Input::pointerPosition(), (Vector2{100, 200}));

  engine.RunFrames(1);
  EXPECT_EQ(Phases(), "1:still");
  EXPECT_TRUE(Input::pointerHeld());
  EXPECT_FALSE(Input::pointerWentDown());

  // Two moves fed before one frame become a single moved phase. The delta runs from the position
  // in the previous frame: 130 - 100 = 30 and 180 - 200 = -20.
  Input::TouchMove(1, {110, 190});
  Input::TouchMove(1, {130, 180});
  engine.RunFrames(1);
  EXPECT_EQ(Phases(), "1:moved");
  EXPECT_EQ(Input::GetTouch(0).deltaPosition, (Vector2{30, -20})) << "moves between frames add up";
  EXPECT_EQ(Input::GetTouch(0).startPosition, (Vector2{100, 200}));

  // An up without a position keeps the last known one, which is why the pointer still reads 130,
  // 180 below.
  Input::TouchUp(1);
  engine.RunFrames(1);
  EXPECT_EQ(Phases(), "1:ended");
  EXPECT_FALSE(Input::pointerHeld());
  EXPECT_TRUE(Input::pointerWentUp());
  EXPECT_EQ(Input::pointerPosition(), (Vector2{130, 180}));

  // The ended touch is listed for one frame and then dropped, and the went-up flag clears with it.
  engine.RunFrames(1);
  EXPECT_EQ(Phases(), "");
  EXPECT_FALSE(Input::pointerWentUp());
  EXPECT_EQ(Input::pointerPosition(), (Vector2{130, 180})) << "the pointer stays where it was last";
}

TEST_F(TouchInput, DownAndUpBetweenTwoFramesIsNotLost) {
  Input::TouchDown(3, {10, 10});
  Input::TouchMove(3, {20, 10});
  Input::TouchUp(3, {25, 10});
  // The same finger goes down again before any frame has run, so two whole presses are waiting in
  // the queue.
  Input::TouchDown(3, {50, 50});
  std::vector<std::string> seen;
  for (int i = 0; i < 5; ++i) {
    engine.RunFrames(1);
    seen.push_back(Phases());
  }
  // Began and ended each need a frame of their own, so the queue is spread out: the first press
  // takes two frames and the second begins in the third. The move in between gets no frame to
  // itself.
  EXPECT_EQ(seen, (std::vector<std::string>{"3:began", "3:ended", "3:began", "3:still", "3:still"}));
}

TEST_F(TouchInput, FingersAreListedInTheOrderTheyWentDownAndTheFirstIsThePointer) {
  Input::TouchDown(7, {100, 100});
  engine.RunFrames(1);
  Input::TouchDown(2, {500, 500});
  engine.RunFrames(1);
  // The order follows the time of the press and not the finger id, so 7 comes before 2.
  EXPECT_EQ(Phases(), "7:still 2:began");
  EXPECT_FALSE(Input::pointerWentDown()) << "a second finger is not a new press of the pointer";
  EXPECT_EQ(Input::pointerPosition(), (Vector2{100, 100}));

  Input::TouchUp(7);
  engine.RunFrames(1);
  // Finger 7 is still listed in its last frame, but the pointer has already moved on to finger 2.
  // That is why no release of the pointer is reported while its position jumps to 500, 500.
  EXPECT_EQ(Phases(), "7:ended 2:still");
  EXPECT_TRUE(Input::pointerHeld()) << "the pointer passes to the finger still down";
  EXPECT_FALSE(Input::pointerWentUp());
  EXPECT_EQ(Input::pointerPosition(), (Vector2{500, 500}));
}

TEST_F(TouchInput, WithMultiTouchOffOnlyTheFirstFingerCounts) {
  Input::SetMultiTouchEnabled(false);
  Input::TouchDown(1, {100, 100});
  Input::TouchDown(2, {300, 300});
  engine.RunFrames(1);
  EXPECT_EQ(Phases(), "1:began");
  // Finger 2 was ignored when it went down, so its move must not bring it in, even though finger 1
  // lifts in the same frame.
  Input::TouchMove(2, {310, 300});
  Input::TouchUp(1);
  engine.RunFrames(1);
  EXPECT_EQ(Phases(), "1:ended");
  engine.RunFrames(1);
  EXPECT_EQ(Phases(), "") << "the ignored finger stays ignored until it goes up";
  Input::TouchUp(2);
  // Going up ends the ignoring, and a fresh press of the same finger counts because no other
  // finger is down now.
  Input::TouchDown(2, {400, 400});
  engine.RunFrames(1);
  EXPECT_EQ(Phases(), "2:began");
}

TEST_F(TouchInput, OddSequencesAreLoggedAndNeverBreakTheFrame) {
  // Created before the first odd event so that the messages logged while feeding are caught too.
  platform::ConsoleCapture console;
  Input::TouchMove(4, {1, 1});
  Input::TouchUp(5);
  Input::TouchCancel(6);
  Input::TouchDown(8, {10, 10});
  engine.RunFrames(1);
  // The finger is already down at x = 10, so this becomes a move with a delta of 40 - 10 = 30.
  Input::TouchDown(8, {40, 10});
  engine.RunFrames(1);
  EXPECT_EQ(Phases(), "8:moved") << "a second down of a finger that is down reads as a move";
  EXPECT_EQ(Input::GetTouch(0).deltaPosition, (Vector2{30, 0}));
  EXPECT_TRUE(console.Contains("a move of finger 4, which is not down"));
  EXPECT_TRUE(console.Contains("an up of finger 5, which is not down"));
  EXPECT_TRUE(console.Contains("a cancel of finger 6, which is not down"));
  EXPECT_TRUE(console.Contains("finger 8 went down again"));

  // Index 3 is past the single touch in the list. The call logs the bad index and returns a touch
  // with finger id -1, so a caller can tell it from a real one.
  auto none = Input::GetTouch(3);
  EXPECT_EQ(none.fingerId, -1);
  EXPECT_TRUE(console.Contains("GetTouch(3) with 1 touches"));
}

TEST_F(TouchInput, CancelledTouchEndsWithoutAnUpPosition) {
  Input::TouchDown(1, {100, 100});
  engine.RunFrames(1);
  Input::TouchCancel(1);
  engine.RunFrames(1);
  EXPECT_EQ(Phases(), "1:cancelled");
  // A cancel carries no position, so the touch keeps the place of its press. For the pointer it
  // still counts as a release.
  EXPECT_EQ(Input::GetTouch(0).position, (Vector2{100, 100}));
  EXPECT_TRUE(Input::pointerWentUp());
}

TEST_F(TouchInput, BackKeyIsEscapeForOneFrame) {
  // The key is fed as Back but read as Escape, so game code that asks for Escape also reacts to
  // the back key.
  Input::PressKey(platform::KeyCode::Back);
  engine.RunFrames(1);
  EXPECT_TRUE(Input::GetKeyDown(platform::KeyCode::Escape));
  engine.RunFrames(1);
  EXPECT_FALSE(Input::GetKeyDown(platform::KeyCode::Escape));
}

}  // namespace

// Touches, the primary pointer and keys as the game sees them in one frame.
//
// Screen points are real pixels with the origin at the bottom-left corner and y up. The platform,
// scripts and tests feed touches and keys at any time (from any thread); what was fed becomes
// visible at the start of the next frame. Within one frame a finger shows at most one change of
// phase: a finger that goes down and up between two frames reads as Began in one frame and Ended
// in the next, so no press is lost; moves between frames are merged into one.
#pragma once

#include <vector>

#include "platform/engine/Math.h"

namespace platform {

// Escape is also the phone's back key. F4 and G are developer keys of a keyboard build.
enum class KeyCode { Escape, Return, Space, F4, G, Back = Escape };

enum class TouchPhase { Began, Moved, Stationary, Ended, Canceled };

struct Touch {
  int fingerId = 0;
  Vector2 position;
  Vector2 deltaPosition;  // movement since the last frame
  Vector2 startPosition;  // where the finger went down
  TouchPhase phase = TouchPhase::Began;
  double startTime = 0;  // unscaled time of the frame the finger went down
};

class Input {
 public:
  // ---- Keys
  static bool GetKeyDown(KeyCode key);
  static void PressKey(KeyCode key);

  // ---- Touches of this frame, in the order the fingers went down. A touch that ended or was
  // cancelled is listed once more in the frame that shows it, then dropped.
  static int touchCount();
  // An index out of range is logged and gives an empty Canceled touch.
  static Touch GetTouch(int index);
  static const std::vector<Touch>& touches();
  static const Touch* FindTouch(int fingerId);

  // When off, only the first finger counts: fingers that go down while another is down are
  // ignored until they go up.
  static bool multiTouchEnabled();
  static void SetMultiTouchEnabled(bool enabled);

  // ---- The primary pointer: the first finger that is down.
  static bool pointerHeld();
  static bool pointerWentDown();  // held now, not held last frame
  static bool pointerWentUp();    // held last frame, not now
  // Where the primary finger is, or was last.
  static Vector2 pointerPosition();
  // The same, under the names the game's code uses (button 0 is the pointer; others never are).
  static bool GetMouseButton(int button) { return button == 0 && pointerHeld(); }
  static bool GetMouseButtonDown(int button) { return button == 0 && pointerWentDown(); }
  static bool GetMouseButtonUp(int button) { return button == 0 && pointerWentUp(); }
  static Vector3 mousePosition() { return {pointerPosition().x, pointerPosition().y, 0}; }

  // ---- Feeding (the platform's touch screen, scripts, tests). Odd sequences (a move or an up
  // of a finger that is not down, a second down of a finger that is down) are logged and
  // ignored or read as the nearest sensible event; they never break the frame.
  static void TouchDown(int fingerId, Vector2 position);
  static void TouchMove(int fingerId, Vector2 position);
  static void TouchUp(int fingerId, Vector2 position);
  static void TouchUp(int fingerId);  // at its last position
  static void TouchCancel(int fingerId);
  // Fed events not yet visible.
  static bool hasPendingInput();

  // ---- Engine side: makes what was fed since the last frame visible to this frame.
  static void BeginFrame();
  static void Reset();
};

}  // namespace platform

// Keys seen by the game. A key pressed between frames reads as "went down" for exactly one frame.
// Touches and the pointer come with the widget toolkit's input layer.
#pragma once

namespace platform {

enum class KeyCode { Escape, Return, Space };

class Input {
 public:
  static bool GetKeyDown(KeyCode key);
  // Feeds a key press (the platform's back button, a script, a test).
  static void PressKey(KeyCode key);
  static bool multiTouchEnabled();
  static void SetMultiTouchEnabled(bool enabled);

  // Engine side: makes the presses since the last frame visible to this frame.
  static void BeginFrame();
  static void Reset();
};

}  // namespace platform

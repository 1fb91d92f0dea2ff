// An immediate-mode overlay: code draws boxes and short texts each frame, and the overlay keeps
// what was drawn in the current frame only (for tests now, for the renderer later). Main thread.
//
// Positions are screen pixels as touches read them: origin at the bottom-left corner, y up.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/engine/Math.h"

namespace platform {

struct OverlayDrawing {
  enum class Kind { Box, Text };
  Kind kind = Kind::Box;
  Vector2 position;  // bottom-left corner of a box, start of a text's baseline
  Vector2 size;      // of a box; zero for a text
  Color color;
  std::string text;  // a box's caption, or the text
  int fontSize = 0;
};

class Overlay {
 public:
  static constexpr std::size_t kMaxTextBytes = 256;
  static constexpr std::size_t kMaxDrawingsPerFrame = 4096;
  static constexpr int kDefaultFontSize = 14;

  // A filled box, with an optional caption. Longer texts are cut (logged once); past the limit
  // of a frame, drawings are dropped (logged once a frame).
  static void Box(Vector2 position, Vector2 size, Color color, std::string_view caption = {});
  static void Text(Vector2 position, std::string_view text, Color color = Color::White(),
                   int fontSize = kDefaultFontSize);

  // This frame's drawings in the order they were made.
  static std::vector<OverlayDrawing> Drawings();
  // Some text or caption of this frame contains `fragment`.
  static bool Contains(std::string_view fragment);
  static void Clear();
};

}  // namespace platform

// Text that goes into or out of game-socket frames.
#pragma once

#include <string>
#include <string_view>

class FrameText {
 public:
  FrameText() = delete;

  // Outside text (a screen name, a chat line) made safe as one frame field: "," "*" and ";" and
  // every control character become a space, so the text can neither add fields nor end or start
  // a frame.
  static std::string Field(std::string_view text);

  // A frame text as logs may show it: in the lobby join and create frames, which carry the table
  // password, that field reads "***". Several frames closed by "*" or ";" are masked each.
  static std::string Loggable(std::string_view text);

  // The text without leading and trailing ASCII white space.
  static std::string_view Trim(std::string_view text);
};

// Pictures of the screen. Nothing is drawn unless a capture asks for it, so a headless frame
// stays cheap.
//
// A capture draws on opaque black: cameras in rising depth, each with what it sees in render-queue
// order (3D renderers before UI at one queue); UI draw calls as the panels ordered them, clipped
// by every clipping panel above and with their final alpha; the overlay last. Missing sprites
// and pictures show as magenta boxes with their names.
#pragma once

#include <filesystem>
#include <string>

#include "platform/image/Image.h"

namespace platform {

class ScreenCapture {
 public:
  // The scene as it stands, drawn at the screen's size (Screen::width() x Screen::height()).
  static Image CaptureFrame();
  // The same frame resampled bilinearly to `width` x `height` (a small picture of a large screen);
  // an empty picture for a size that is not positive or too large.
  static Image CaptureFrame(int width, int height);
  // Captures and writes a PNG; false with `error` filled when the file cannot be written.
  static bool WritePng(const std::filesystem::path& file, std::string* error = nullptr);
};

}  // namespace platform

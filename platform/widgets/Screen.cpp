/*
 * Keeps the screen size in two file-level integers that SetSize checks, stores and announces; the
 * registered reset restores the defaults and drops the listeners.
 */
#include "platform/widgets/Screen.h"

#include <string>

#include "platform/engine/Console.h"
#include "platform/engine/StaticReset.h"

namespace platform {
namespace {
int g_width = Screen::kDefaultWidth;
int g_height = Screen::kDefaultHeight;

const bool kReset = StaticReset::Register("Screen", [] {
  g_width = Screen::kDefaultWidth;
  g_height = Screen::kDefaultHeight;
  Screen::onSizeChanged.Clear();
});
}  // namespace

int Screen::width() {
  return g_width;
}

int Screen::height() {
  return g_height;
}

void Screen::SetSize(int width, int height) {
  if (width < 1 || height < 1) {
    Console::Error("screen size " + std::to_string(width) + " x " + std::to_string(height) +
                   " refused: both sides need at least one pixel");
    return;
  }
  if (width == g_width && height == g_height) return;
  // Both sides are stored before the event, so a listener reading width() and height() gets the
  // new pair.
  g_width = width;
  g_height = height;
  onSizeChanged.Raise(width, height);
}

}  // namespace platform

// The real screen's size in pixels (1920 x 1080 unless the platform or a test says otherwise).
#pragma once

#include "platform/engine/Event.h"

namespace platform {

class Screen {
 public:
  static constexpr int kDefaultWidth = 1920;
  static constexpr int kDefaultHeight = 1080;

  static int width();
  static int height();
  // A size below 1 pixel is logged and ignored. Raises onSizeChanged when the size changes.
  static void SetSize(int width, int height);

  // (width, height) after a change.
  static inline Event<int, int> onSizeChanged;
};

}  // namespace platform

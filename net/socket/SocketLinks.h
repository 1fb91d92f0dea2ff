// What the game socket asks of the screens above it. The application installs the link at
// start-up; a call whose link is missing does nothing, so the socket and its tests run without
// the screens.
#pragma once

#include <functional>
#include <string_view>

class SocketLinks {
 public:
  // Sets GameSelectionScreen::shouldHandleConnection: whether the home screen connects the game
  // socket when it opens.
  static inline std::function<void(bool)> SetHomeScreenConnect;

  // Forgets every link (tests).
  static void Reset();
};

// One button of a remote-configured popup as the configuration gives it, in the form the openers
// below the dialogs can build: the popups turn it into their own button description.
#pragma once

#include <string>

struct PopupButton {
  // Shown as given: the opener localises it and fixes it for right-to-left display.
  std::string text;
  // Uniform scale of the button.
  float size = 1;
  // Local position of the button in the popup.
  float x = 0;
  float y = 0;
  // Whether the button may be shown at all.
  bool enabled = true;
};

// The tracking opt-in popup: a deny button that remembers the moment of the denial, and an accept
// button that closes the popup and asks the platform's tracking question. The answer is counted as
// the player's acceptance whatever it is, so the popup is never offered again; a popup opened for
// "ads" then replays the last rewarded video.
#pragma once

#include <string>

#include "ui/dialogs/BasePopup.h"

class OptinPopup : public BasePopup {
 public:
  // The moment the popup was opened for ("start" or "ads").
  std::string display;

  void Init(std::string url, ButtonData btn1, ButtonData btn2, const std::string& display = {}) override;
  // Deny.
  void Button1Action() override;
  // Accept.
  void Button2Action() override;
  // The platform's answer (0 not determined, 1 restricted, 2 denied, 3 authorised), on the main
  // thread.
  static void TrackingCallback(const std::string& display, int status);
};

// The thirteen cards of a burst hand beside the seat that won it; the children "0" to "12" each
// carry a texture widget.
#pragma once

#include "platform/engine/Component.h"

class GamePlayBurstCards : public platform::Component {
 public:
  // Places the display by the winner's local seat and shows the hand's cards, hiding empty places.
  void DisplayBurstCards();

 protected:
  void Start() override { DisplayBurstCards(); }
};

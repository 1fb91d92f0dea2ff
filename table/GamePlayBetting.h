// The bid bubbles of the four seats, on the table's bid labels object, and the opening of the own
// bid panel.
#pragma once

#include <array>

#include "platform/engine/Component.h"
#include "platform/engine/Object.h"

namespace platform {
class Label;
}

class GamePlayBetting : public platform::Component {
 public:
  // By local seat; each label's parent object is the visible bubble.
  platform::Ref<platform::Label> Seat0Bet;
  platform::Ref<platform::Label> Seat1Bet;
  platform::Ref<platform::Label> Seat2Bet;
  platform::Ref<platform::Label> Seat3Bet;

  // Adds the bid panel "GamePlay/BetPanel" under "GamePanel" with the bids below `minBet` dead;
  // null when the template cannot be made.
  platform::SceneObject* DisplayBetPanel(int minBet);
  platform::SceneObject* ShowBetPanel(int minBet) { return DisplayBetPanel(minBet); }
  // Shows the bid in the seat's bubble with its sound and ends the table's action 1.5 s later.
  void PlayerXBetted(int seatNo, int betAmount);
  void UpdatePlayerBet(int seatNo, int betAmnt);
  void DisableLabels();
  void Disable() { DisableLabels(); }
};

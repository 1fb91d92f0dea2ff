// The player's bid panel, "GamePlay/BetPanel": the bids 7 to 13 and the pass. The panel answers
// once each time it is shown: its first press sends the bid and switches every button off while it slides
// away, and a panel that goes without a bid sends the pass.
#pragma once

#include <string>

#include "platform/engine/Component.h"
#include "platform/engine/Object.h"

namespace platform {
class Button;
class Label;
}  // namespace platform

class GamePlayBetPanel : public platform::Component {
 public:
  platform::Ref<platform::Button> BetPassButton;
  // The localised title and pass caption; either may be missing.
  platform::Ref<platform::Label> TitleLabel;
  platform::Ref<platform::Label> PassLabel;
  // An answer (a bid or the pass) went out from this panel.
  bool _hasBet = false;

  // The bids below `minBet` show the dead card and take no press; the others send their bid.
  void ActivateBetButtons(int minBet);

 protected:
  void Start() override;
  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;

 private:
  void OnBetPressed();
  void SlideOutAndDestroy();
  void SwitchButtonsOff();
  void SendPassUnlessAnswered();
};

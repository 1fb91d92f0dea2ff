// The player's trump chooser, "GamePlay/ChooseDeck": four suit buttons, each object named by the
// suit letter it sends. It answers once: the first press sends the suit and switches the buttons
// off while the chooser lifts away.
#pragma once

#include "platform/engine/Component.h"
#include "platform/engine/Object.h"

namespace platform {
class Button;
class Label;
}  // namespace platform

class GamePlayChooseDeck : public platform::Component {
 public:
  platform::Ref<platform::Button> DiamondBtn;
  platform::Ref<platform::Button> ClubBtn;
  platform::Ref<platform::Button> HeartBtn;
  platform::Ref<platform::Button> SpadeBtn;
  // The localised title; may be missing.
  platform::Ref<platform::Label> TitleLabel;

 protected:
  void Start() override;

 private:
  void OnSuitPressed();
  bool answered_ = false;
};

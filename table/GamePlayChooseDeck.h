// The player's trump chooser, "GamePlay/ChooseDeck": four suit buttons, each object named by the
// suit letter it sends, and beside them the 3D trump pick's suit cards. It answers once: the first
// press of a button or of a 3D card sends the suit, switches the other kind off and lifts the
// chooser away.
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

  // The 3D pick answered: the buttons go off and the chooser lifts away without a frame of its own.
  void AnsweredElsewhere();

 protected:
  void Start() override;

 private:
  void OnSuitPressed();
  // Buttons off and the lift away; false when the chooser had already answered.
  bool Answer();
  bool answered_ = false;
};

// The burst offer, "GamePlay/BurstCardPopUp": one button that claims the burst and closes the offer.
#pragma once

#include "platform/engine/Component.h"
#include "platform/engine/Object.h"

namespace platform {
class Button;
class Label;
}  // namespace platform

class GamePlayBurstCardPopUp : public platform::Component {
 public:
  platform::Ref<platform::Button> BurstCardBtn;
  // The localised caption of the button; may be missing.
  platform::Ref<platform::Label> CaptionLabel;

 protected:
  void Start() override;

 private:
  void OnClaimPressed();
  bool claimed_ = false;
};

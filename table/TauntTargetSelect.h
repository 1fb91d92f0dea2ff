// The overlay on which the player picks whom a taunt is thrown at: one button over each other
// seat's avatar, named after the local seat it covers.
#pragma once

#include <vector>

#include "platform/engine/Component.h"
#include "platform/engine/Event.h"
#include "platform/engine/Object.h"

class TauntTargetSelect : public platform::Component {
 public:
  static constexpr float kButtonZ = -1;

  // Over the avatars of local seats 1, 2 and 3.
  std::vector<platform::Ref<platform::SceneObject>> _targets;
  // The chosen local seat.
  platform::Event<int> OnTargetSelected;

  // Bound to the three buttons: raises the pressed button's seat and closes the overlay.
  void TargetButtonPressed();

 protected:
  void Start() override;

 private:
  bool closed_ = false;
};

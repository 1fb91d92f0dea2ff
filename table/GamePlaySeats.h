// The table's seat buttons: pressing one asks the server to seat the player there. The buttons
// are named by the server's seat numbers.
#pragma once

#include "platform/engine/Component.h"
#include "platform/engine/Object.h"

namespace platform {
class Button;
class SceneObject;
}  // namespace platform

class GamePlaySeats : public platform::Component {
 public:
  // The holder of the buttons.
  platform::Ref<platform::SceneObject> Seats;
  platform::Ref<platform::Button> Seat0;
  platform::Ref<platform::Button> Seat1;
  platform::Ref<platform::Button> Seat2;
  platform::Ref<platform::Button> Seat3;

  void SeatClicked(int seat);

 protected:
  void Start() override;
};

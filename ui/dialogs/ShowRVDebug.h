// A developer button that requests a rewarded video without a placement or a reward. Only the
// developer scene "DeveloperTools" holds it.
#pragma once

#include "platform/engine/Component.h"
#include "platform/engine/Event.h"
#include "platform/engine/Object.h"

namespace platform {
class Button;
}

class ShowRVDebug : public platform::Component {
 public:
  void ShowRV();

 protected:
  // Binds the button on its own object.
  void Start() override;
  void OnDestroy() override;

 private:
  platform::Ref<platform::Button> button_;
  platform::EventToken clickToken_ = 0;
};

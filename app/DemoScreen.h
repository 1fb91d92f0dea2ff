// The first screen until the real screens exist: a title, a counter and a button.
#pragma once

#include <string>

#include "platform/engine/Component.h"
#include "platform/widgets/Button.h"
#include "platform/widgets/Label.h"

namespace app {

class DemoScreen : public platform::Component {
 public:
  platform::Ref<platform::Button> button;
  platform::Ref<platform::Label> counter;
  std::string format = "Tapped {0}";  // "{0}" becomes the number of taps

  int taps() const { return taps_; }

 protected:
  void Awake() override;
  void OnDestroy() override;

 private:
  int taps_ = 0;
  platform::EventToken clickToken_ = 0;
};

}  // namespace app

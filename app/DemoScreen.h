// The first screen until the real screens exist: a title, a counter, a button and a greeting.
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
  // Its text is Arabic in reading order; shown shaped and right to left.
  platform::Ref<platform::Label> arabic;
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

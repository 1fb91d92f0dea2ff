// A pressable widget with a click list.
#pragma once

#include "platform/engine/Component.h"
#include "platform/engine/Event.h"

namespace platform {

// Clicks come from scripts and tests through Click(); touch input, looks and colliders are
// not there yet.
class Button : public Component {
 public:
  Event<> onClick;
  bool isEnabled = true;

  // Raises the click list; does nothing while the button is disabled or its object inactive.
  // True when the click went through.
  bool Click();
};

}  // namespace platform

#include "platform/widgets/Button.h"

#include "platform/engine/Registry.h"

namespace platform {

bool Button::Click() {
  if (!isEnabled || !isActiveAndEnabled() || IsMarkedForDestroy()) return false;
  onClick.Raise();
  return true;
}

REGISTER_COMPONENT(Button, isEnabled);

}  // namespace platform

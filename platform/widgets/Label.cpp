#include "platform/widgets/Label.h"

#include "platform/engine/Registry.h"

namespace platform {
REGISTER_COMPONENT_CUSTOM(Label) {
  builder.Property("text", &Label::SetText);
}
}  // namespace platform

/*
 * Start destroys the widget component alone, so the object and its other components stay; without
 * a widget it logs the object's path and returns.
 */
#include "ui/widgets/RemoveAnchor.h"

#include "platform/engine/Console.h"
#include "platform/engine/Registry.h"
#include "platform/engine/Scene.h"
#include "platform/widgets/Widget.h"

void RemoveAnchor::Start() {
  platform::Widget* widget = GetComponent<platform::Widget>();
  if (!widget) {
    platform::Console::Warning("[RemoveAnchor] \"" + object().Path() + "\" has no widget to remove");
    return;
  }
  platform::Destroy(widget);
}

REGISTER_COMPONENT(RemoveAnchor);

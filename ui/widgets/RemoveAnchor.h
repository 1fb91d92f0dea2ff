// Drops the widget component of its object at start, for layouts that need a widget only while
// they are built.
#pragma once

#include "platform/engine/Component.h"

class RemoveAnchor : public platform::Component {
 protected:
  void Start() override;
};

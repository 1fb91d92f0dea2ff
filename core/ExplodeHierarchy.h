// Lifts its object's children to the top of the scene as soon as the object is created.
#pragma once

#include "platform/engine/Component.h"

class ExplodeHierarchy : public platform::Component {
 protected:
  void Awake() override;
};

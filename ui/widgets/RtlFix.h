// Shapes the Arabic of its object's label at start, whatever the language, for labels whose
// text the layout gives in Arabic.
#pragma once

#include "platform/engine/Component.h"

class RtlFix : public platform::Component {
 protected:
  void Start() override;
};

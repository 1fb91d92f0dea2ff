// The trump suit shown over the table once it is named, on the objects "3DSuit_C", "3DSuit_D",
// "3DSuit_H" and "3DSuit_S".
//
// This form stands at the table's centre point for a moment and then removes itself; the flight
// in, the spin and the flight to the picker's seat are not here.
#pragma once

#include <string>

#include "platform/engine/Component.h"
#include "platform/engine/Object.h"

class KolvisaSelect_3DSuitDisplay : public platform::Component {
 public:
  static constexpr double kShownSeconds = 3;

  std::string suit;
  platform::Ref<platform::SceneObject> centerPoint;
  platform::Ref<platform::SceneObject> endPoint;

  void Setup(const std::string& suitText, platform::SceneObject* center, platform::SceneObject* end);

 protected:
  void Start() override;
};

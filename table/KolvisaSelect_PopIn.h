// A 3D suit card growing into place when the trump pick opens and shrinking away when it closes.
#pragma once

#include "platform/engine/Component.h"
#include "platform/engine/Object.h"

namespace platform {
class Transform;
}

class KolvisaSelect_PopIn : public platform::Component {
 public:
  enum class Direction { Forward = 0, Reverse = 1 };

  static constexpr float kSpeed = 15;
  // Below this scale a card on its way out is gone.
  static constexpr float kGoneScale = 0.1f;

  float startDelay = 0;
  platform::Transform* myTransform = nullptr;
  // Game time of the last Init; 0 until then, so the delay counts from the game's start.
  double timer = 0;
  float startScale = 1;
  Direction direction = Direction::Forward;

  void Init();

 protected:
  void Awake() override;
  void Update() override;
};

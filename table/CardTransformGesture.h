// The drag of a hand card. Until the finger has risen past the pixel threshold the card may only be
// lifted: it follows the finger along world y and z, never sideways. Rising past the threshold
// makes the drag real (OnDragStartedForReal, once per drag); from then on the card follows the
// finger in full and leans by the movement, which the card's relaxing tilt turns back.
#pragma once

#include "platform/engine/Event.h"
#include "platform/widgets/gestures/TransformGesture.h"

class CardTransformGesture : public platform::TransformGesture {
 public:
  // Degrees of lean per world unit of a frame's movement, about each axis.
  static constexpr float kTiltPerUnit = -15.0F;

  platform::Event<CardTransformGesture&> OnDragStartedForReal;

  bool isDragReal() const { return isTransforming; }
  // The screen movement gathered before the drag became real.
  platform::Vector2 pixelBuffer() const { return screenPixelTranslationBuffer; }

 protected:
  platform::Vector3 DoOnePointTranslation(platform::Vector2 oldScreen, platform::Vector2 newScreen) override;
  void ApplyTransform(platform::Transform& target) override;
};

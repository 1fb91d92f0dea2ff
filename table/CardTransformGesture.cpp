/*
 * Turns one-finger screen movement into a world translation for a hand card, then applies each
 * step's scale, turn and move to the target in that order. The translation step also decides when
 * a drag becomes real.
 */
#include "table/CardTransformGesture.h"

#include <cmath>

#include "platform/engine/Registry.h"

REGISTER_COMPONENT_CUSTOM(CardTransformGesture) {
  builder.Field("screenTransformThreshold", &CardTransformGesture::screenTransformThreshold);
  builder.Field("applyTransform", &CardTransformGesture::applyTransform);
  builder.Property("projectionPlaneNormal", &CardTransformGesture::SetProjectionPlaneNormal);
}

platform::Vector3 CardTransformGesture::DoOnePointTranslation(platform::Vector2 oldScreen,
                                                              platform::Vector2 newScreen) {
  if (isTransforming) return ProjectScreenPoint(newScreen) - ProjectScreenPoint(oldScreen);
  // Summed with its sign: a finger that first sinks 20 pixels must win those back before any rise
  // counts.
  screenPixelTranslationBuffer = screenPixelTranslationBuffer + (newScreen - oldScreen);
  // Only a rise counts: a card pushed sideways or down along the fan is still being chosen.
  const float rise = screenPixelTranslationBuffer.y > 0 ? screenPixelTranslationBuffer.y : 0.0F;
  if (rise * rise > screenTransformPixelThresholdSquared()) {
    isTransforming = true;
    OnDragStartedForReal.Raise(*this);
    return {};
  }
  platform::Vector3 lift = ProjectScreenPoint(newScreen) - ProjectScreenPoint(oldScreen);
  lift.x = 0;
  return lift;
}

void CardTransformGesture::ApplyTransform(platform::Transform& target) {
  const float scale = deltaScale();
  if (std::fabs(scale - 1) > 1e-6F * std::fmax(1.0F, std::fabs(scale)))
    target.SetLocalScale(target.localScale() * scale);
  if (std::fabs(deltaRotation()) > 1e-6F)
    target.SetRotation(platform::Quaternion::AngleAxis(deltaRotation(), rotationAxis()) * target.rotation());
  const platform::Vector3 move = deltaPosition();
  if (platform::Vector3::Dot(move, move) < 1e-10F) return;
  // Each axis of the move gives its own lean: 0.1 units along x is 0.1 * -15 = -1.5 degrees about
  // x. A move shorter than 1e-5 units has already returned, so it neither leans nor shifts the
  // card.
  transform().Rotate(move * kTiltPerUnit);
  target.SetPosition(target.position() + move);
}

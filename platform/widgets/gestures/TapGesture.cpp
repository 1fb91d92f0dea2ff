/*
 * Counts finished presses against one start time and one start position, both taken at the first
 * press of a sequence. Began and Moved fail the gesture when a touch strays too far from that
 * position. Ended counts a tap, and both Ended and FrameUpdate fail a sequence that has run out of
 * time.
 */
#include "platform/widgets/gestures/TapGesture.h"

#include "platform/engine/Registry.h"

namespace platform {

bool TapGesture::Strayed(Vector2 p) const {
  return (p - startPosition_).Length() > distanceLimit;
}

void TapGesture::TouchesBegan(const std::vector<GestureTouch*>& touches) {
  if (state() != GestureState::Possible) return;
  // No tap counted yet and every held touch new: this is the first press. Later presses are only
  // checked for distance.
  if (taps_ == 0 && touchCount() == static_cast<int>(touches.size())) {
    start_ = Now();
    startPosition_ = touches.front()->position;
    return;
  }
  for (const auto* t : touches)
    if (Strayed(t->position)) return SetState(GestureState::Failed);
}

void TapGesture::TouchesMoved(const std::vector<GestureTouch*>& touches) {
  if (state() != GestureState::Possible) return;
  for (const auto* t : touches)
    if (Strayed(t->position)) return SetState(GestureState::Failed);
}

void TapGesture::TouchesEnded(const std::vector<GestureTouch*>&) {
  // A tap counts when the last finger lifts, so two fingers down together make one tap.
  if (state() != GestureState::Possible || touchCount() > 0) return;
  if (Now() - start_ > timeLimit) return SetState(GestureState::Failed);
  ++taps_;
  if (taps_ >= numberOfTapsRequired) SetState(GestureState::Recognized);
}

void TapGesture::TouchesCancelled(const std::vector<GestureTouch*>& touches) {
  for (const auto* t : touches)
    if (!t->handedOn) return Gesture::TouchesCancelled(touches);
  // The finger begins again at once and goes on with this press; the time limit still ends a
  // sequence it never resumes.
}

void TapGesture::FrameUpdate(double now) {
  if (state() == GestureState::Possible && now - start_ > timeLimit) SetState(GestureState::Failed);
}

void TapGesture::OnReset() {
  taps_ = 0;
}

REGISTER_COMPONENT(TapGesture, numberOfTapsRequired, timeLimit, distanceLimit);

}  // namespace platform

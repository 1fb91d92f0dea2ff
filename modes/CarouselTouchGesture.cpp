/*
 * Steps the gesture state from Possible through Began and Changed to Ended as touches arrive; each
 * handler checks the present state first, so a move or lift without an accepted start changes
 * nothing.
 */
#include "modes/CarouselTouchGesture.h"

#include "platform/engine/Registry.h"

void CarouselTouchGesture::TouchesBegan(const std::vector<platform::GestureTouch*>& touches) {
  // Only the first finger counts; a second one on the same card changes nothing.
  if (state() == platform::GestureState::Possible && touchCount() == static_cast<int>(touches.size()))
    SetState(platform::GestureState::Began);
}

void CarouselTouchGesture::TouchesMoved(const std::vector<platform::GestureTouch*>& /*touches*/) {
  if (state() == platform::GestureState::Began || state() == platform::GestureState::Changed)
    SetState(platform::GestureState::Changed);
}

void CarouselTouchGesture::TouchesEnded(const std::vector<platform::GestureTouch*>& /*touches*/) {
  // Ends only at a touch count of zero, so lifting one of two fingers does not finish the gesture.
  if (touchCount() == 0 &&
      (state() == platform::GestureState::Began || state() == platform::GestureState::Changed))
    SetState(platform::GestureState::Ended);
}

REGISTER_COMPONENT(CarouselTouchGesture);

// One finger on a carousel object, reported as it happens: Began when it touches down, Changed
// at every move, Ended when it lifts. The carousel decides itself what is a drag and what is a
// tap, so nothing here waits for a threshold or fails a touch that did not move.
#pragma once

#include <vector>

#include "platform/widgets/gestures/Gesture.h"

class CarouselTouchGesture : public platform::Gesture {
 protected:
  void TouchesBegan(const std::vector<platform::GestureTouch*>& touches) override;
  void TouchesMoved(const std::vector<platform::GestureTouch*>& touches) override;
  void TouchesEnded(const std::vector<platform::GestureTouch*>& touches) override;
};

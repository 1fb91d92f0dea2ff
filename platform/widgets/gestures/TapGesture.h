// Recognised after `numberOfTapsRequired` taps (a finger down and up) on the object: the whole
// sequence within `timeLimit` seconds of the first press, and every press and move within
// `distanceLimit` pixels of where the first press was. A touch handed on to begin again under the
// same finger (a re-dispatch) keeps the sequence going: the press it begins is the same press.
#pragma once

#include "platform/widgets/gestures/Gesture.h"

namespace platform {

class TapGesture : public Gesture {
 public:
  int numberOfTapsRequired = 1;
  float timeLimit = 0.6f;
  float distanceLimit = 40;

  // Taps of the current sequence; after recognition, how many it took.
  int tapCount() const { return taps_; }

 protected:
  void TouchesBegan(const std::vector<GestureTouch*>& touches) override;
  void TouchesMoved(const std::vector<GestureTouch*>& touches) override;
  void TouchesEnded(const std::vector<GestureTouch*>& touches) override;
  void TouchesCancelled(const std::vector<GestureTouch*>& touches) override;
  void FrameUpdate(double now) override;
  void OnReset() override;

 private:
  bool Strayed(Vector2 p) const;
  int taps_ = 0;
  double start_ = 0;
  Vector2 startPosition_;
};

}  // namespace platform

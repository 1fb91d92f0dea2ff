// Recognised when the finger is lifted after a fast move: at least `minDistance` pixels covered
// in the last `flickTime` seconds before the release (in the allowed direction).
#pragma once

#include <deque>
#include <utility>

#include "platform/widgets/gestures/Gesture.h"

namespace platform {

class FlickGesture : public Gesture {
 public:
  enum class Direction { Any, Horizontal, Vertical };
  enum class Heading { None, Left, Right, Up, Down };

  float flickTime = 0.25f;
  float minDistance = 100;
  Direction direction = Direction::Any;

  // Of the last flick: the movement measured, over how long, and its speed in pixels a second.
  Vector2 screenFlickVector() const { return vector_; }
  double screenFlickTime() const { return time_; }
  float speed() const;
  // The main direction of the last flick.
  Heading heading() const;

 protected:
  void TouchesBegan(const std::vector<GestureTouch*>& touches) override;
  void TouchesEnded(const std::vector<GestureTouch*>& touches) override;
  void FrameUpdate(double now) override;
  void OnReset() override;

 private:
  void Sample(double now, Vector2 p);
  int finger_ = -1;
  std::deque<std::pair<double, Vector2>> samples_;  // the followed finger, once a frame
  Vector2 vector_;
  double time_ = 0;
};

}  // namespace platform

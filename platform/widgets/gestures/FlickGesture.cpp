/*
 * Follows the first finger pressed and judges its movement when the last finger lifts.
 * TouchesBegan picks the finger, FrameUpdate samples it once a frame, and TouchesEnded adds the
 * release point and measures back to the oldest sample kept.
 */
#include "platform/widgets/gestures/FlickGesture.h"

#include <cmath>

#include "platform/widgets/WidgetFields.h"

namespace platform {

float FlickGesture::speed() const {
  return time_ > 0 ? static_cast<float>(vector_.Length() / time_) : 0;
}

FlickGesture::Heading FlickGesture::heading() const {
  if (vector_.x == 0 && vector_.y == 0) return Heading::None;
  // A tie counts as horizontal: (30, -30) gives Right.
  if (std::fabs(vector_.x) >= std::fabs(vector_.y)) return vector_.x > 0 ? Heading::Right : Heading::Left;
  return vector_.y > 0 ? Heading::Up : Heading::Down;
}

void FlickGesture::Sample(double now, Vector2 p) {
  // With flickTime 0.25, a sample at 1.00 after ones at 0.70, 0.74 and 0.80 drops only 0.70: 0.74
  // is the last at or before 0.75.
  samples_.emplace_back(now, p);
  // Keep one sample at or before the window's start; older ones no longer matter.
  while (samples_.size() > 2 && samples_[1].first <= now - flickTime) samples_.pop_front();
}

void FlickGesture::TouchesBegan(const std::vector<GestureTouch*>& touches) {
  if (state() != GestureState::Possible || finger_ >= 0) return;
  finger_ = touches.front()->id;
  samples_.clear();
  Sample(Now(), touches.front()->position);
}

void FlickGesture::FrameUpdate(double now) {
  for (const auto* t : activeTouches())
    if (t->id == finger_) Sample(now, t->position);
}

void FlickGesture::TouchesEnded(const std::vector<GestureTouch*>& touches) {
  if (state() != GestureState::Possible) return;
  for (const auto* t : touches)
    if (t->id == finger_) Sample(Now(), t->position);
  if (touchCount() > 0) return;
  if (samples_.empty()) return SetState(GestureState::Failed);
  // Taken from the samples, not the clock, because the followed finger may have lifted before the
  // others.
  double now = samples_.back().first;
  // The last sample at or before the window's start (Sample keeps it first), else the press.
  auto from = samples_.front();
  Vector2 v = samples_.back().second - from.second;
  double dt = now - from.first;
  bool fits = direction == Direction::Any ||
              (direction == Direction::Horizontal && std::fabs(v.x) >= std::fabs(v.y)) ||
              (direction == Direction::Vertical && std::fabs(v.y) > std::fabs(v.x));
  // dt is 0 when press and release carry the same time; such a touch fails.
  if (dt <= 0 || !fits || v.Length() < minDistance) return SetState(GestureState::Failed);
  vector_ = v;
  time_ = dt;
  SetState(GestureState::Recognized);
}

// vector_ and time_ stay, so the last flick can still be read after the reset.
void FlickGesture::OnReset() {
  finger_ = -1;
  samples_.clear();
}

KOLVISA_NAMED_ENUM_FIELD(FlickGesture::Direction, "Any", "Horizontal", "Vertical");

REGISTER_COMPONENT(FlickGesture, flickTime, minDistance, direction);

}  // namespace platform

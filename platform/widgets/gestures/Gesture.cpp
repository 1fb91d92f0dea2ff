/*
 * Holds the state machine and the touch list that the kinds of gesture share, plus a registry of
 * the gestures that exist. The gesture system passes touches to Begin, Move, End and
 * CancelTouches, which update touches_ and then call the virtual hook; the hook reports its
 * verdict through SetState, which raises the events. The touches are borrowed pointers: the
 * gesture system owns them.
 */
#include "platform/widgets/gestures/Gesture.h"

#include <algorithm>

#include "platform/engine/Engine.h"
#include "platform/widgets/gestures/GestureSystem.h"

namespace platform {
namespace {

// A local static is built on first use, so a gesture can register whatever the order of static
// initialisation.
std::vector<Gesture*>& Registry() {
  static std::vector<Gesture*> all;
  return all;
}

bool Terminal(GestureState s) {
  return s == GestureState::Ended || s == GestureState::Cancelled || s == GestureState::Failed;
}

}  // namespace

const char* GestureStateName(GestureState state) {
  switch (state) {
    case GestureState::Idle:
      return "Idle";
    case GestureState::Possible:
      return "Possible";
    case GestureState::Began:
      return "Began";
    case GestureState::Changed:
      return "Changed";
    case GestureState::Ended:
      return "Ended";
    case GestureState::Cancelled:
      return "Cancelled";
    case GestureState::Failed:
      return "Failed";
  }
  // Reached only by a value outside the enum. Recognized is the same value as Ended and prints as
  // "Ended".
  return "?";
}

Gesture::Gesture() {
  Registry().push_back(this);
}

Gesture::~Gesture() {
  auto& all = Registry();
  all.erase(std::remove(all.begin(), all.end(), this), all.end());
}

// This is the live list, which grows and shrinks as gestures are built and destroyed. Walk a copy
// if the loop can run listeners.
const std::vector<Gesture*>& Gesture::All() {
  return Registry();
}

double Gesture::Now() {
  Engine* e = Engine::TryCurrent();
  return e ? e->time().unscaledTime : 0;
}

Vector2 Gesture::screenPosition() const {
  // With no touches there is no mean to take, so the one saved before the last touches were
  // dropped is returned. Otherwise, touches at (10, 0) and (30, 40) give (20, 20).
  if (touches_.empty()) return lastPosition_;
  Vector2 sum;
  for (const auto* t : touches_) sum = sum + t->position;
  return sum * (1.0f / static_cast<float>(touches_.size()));
}

Vector2 Gesture::previousScreenPosition() const {
  if (touches_.empty()) return lastPreviousPosition_;
  Vector2 sum;
  for (const auto* t : touches_) sum = sum + t->previousPosition;
  return sum * (1.0f / static_cast<float>(touches_.size()));
}

bool Gesture::isActive() const {
  return state_ == GestureState::Possible || state_ == GestureState::Began || state_ == GestureState::Changed;
}

bool Gesture::Holds(const GestureTouch* t) const {
  return std::find(touches_.begin(), touches_.end(), t) != touches_.end();
}

// A finished gesture refuses new touches until ResetIfDone has put it back to Idle; one in Began
// or Changed still accepts more fingers.
bool Gesture::TakesNewTouches() const {
  return !Terminal(state_) && isActiveAndEnabled() && !IsMarkedForDestroy();
}

void Gesture::SetState(GestureState next) {
  // Changed may follow Changed, so that each update raises onChanged; repeating another state does
  // nothing.
  if (next == state_ && next != GestureState::Changed) return;
  GestureState previous = state_;
  state_ = next;
  // Cancelled and Failed drop the touches at once, so later moves and lifts of those fingers no
  // longer reach this gesture. The mean positions must be saved first, as they cannot be computed
  // afterwards. Ended leaves touches_ alone.
  if (next == GestureState::Cancelled || next == GestureState::Failed) {
    if (!touches_.empty()) {
      lastPosition_ = screenPosition();
      lastPreviousPosition_ = previousScreenPosition();
    }
    touches_.clear();
  }
  // Raised after state_ and touches_ are updated, so listeners that query the gesture see the new
  // situation.
  onStateChanged.Raise(previous, next);
  switch (next) {
    case GestureState::Began:
      onBegan.Raise();
      break;
    case GestureState::Changed:
      onChanged.Raise();
      break;
    case GestureState::Ended:
      onEnded.Raise();
      onRecognized.Raise();
      break;
    case GestureState::Cancelled:
      onCancelled.Raise();
      break;
    case GestureState::Failed:
      onFailed.Raise();
      break;
    case GestureState::Idle:
    case GestureState::Possible:
      break;
  }
}

void Gesture::Cancel(bool cancelTouches, bool redispatch) {
  if (touches_.empty() && !isActive()) return;
  // Copied because SetState empties touches_. By the time CancelTouch runs, this gesture no longer
  // holds them and is not told of the cancellation a second time.
  std::vector<GestureTouch*> held = touches_;
  SetState(GestureState::Cancelled);
  if (cancelTouches)
    for (GestureTouch* t : held) GestureSystem::CancelTouch(*t, redispatch);
}

void Gesture::OnDisable() {
  // The default arguments leave the touches alive for the other gestures that hold them.
  Cancel();
}

void Gesture::Begin(const std::vector<GestureTouch*>& touches) {
  // Read before the insert below, which would make it false every time. The touches go in before
  // SetState so that listeners to Possible can already read them.
  bool first = touches_.empty();
  touches_.insert(touches_.end(), touches.begin(), touches.end());
  if (first && state_ == GestureState::Idle) SetState(GestureState::Possible);
  TouchesBegan(touches);
}

void Gesture::Move(const std::vector<GestureTouch*>& touches) {
  std::vector<GestureTouch*> mine;
  for (GestureTouch* t : touches)
    if (Holds(t)) mine.push_back(t);
  if (!mine.empty()) TouchesMoved(mine);
}

void Gesture::Remove(const std::vector<GestureTouch*>& touches) {
  if (touches_.empty()) return;
  // Both means must be taken while the leaving touches are still in the list.
  lastPosition_ = screenPosition();
  lastPreviousPosition_ = previousScreenPosition();
  std::erase_if(touches_, [&](GestureTouch* t) {
    return std::find(touches.begin(), touches.end(), t) != touches.end();
  });
}

void Gesture::End(const std::vector<GestureTouch*>& touches) {
  std::vector<GestureTouch*> mine;
  for (GestureTouch* t : touches)
    if (Holds(t)) mine.push_back(t);
  if (mine.empty()) return;
  // Removal comes before the hook, so touchCount() there is the number of fingers still down:
  // lifting one of two gives 1.
  Remove(mine);
  TouchesEnded(mine);
}

void Gesture::CancelTouches(const std::vector<GestureTouch*>& touches) {
  std::vector<GestureTouch*> mine;
  for (GestureTouch* t : touches)
    if (Holds(t)) mine.push_back(t);
  if (mine.empty()) return;
  Remove(mine);
  TouchesCancelled(mine);
}

void Gesture::ResetIfDone() {
  if (!Terminal(state_)) return;
  GestureState previous = state_;
  state_ = GestureState::Idle;
  OnReset();
  onStateChanged.Raise(previous, GestureState::Idle);
}

void Gesture::TouchesBegan(const std::vector<GestureTouch*>&) {}
void Gesture::TouchesMoved(const std::vector<GestureTouch*>&) {}
void Gesture::TouchesEnded(const std::vector<GestureTouch*>&) {}

void Gesture::TouchesCancelled(const std::vector<GestureTouch*>&) {
  // Also a press that was recognised and still held the finger: it learns the press is over.
  if (state_ != GestureState::Cancelled && state_ != GestureState::Failed) SetState(GestureState::Cancelled);
}

void Gesture::FrameUpdate(double) {}

}  // namespace platform

// The base of touch gestures on scene objects.
//
// The gesture system (GestureSystem.h) hit-tests every new touch and hands it to the enabled
// gestures of the object it hit and of that object's ancestors. A gesture goes Idle -> Possible
// with its first touch, then either to Ended (= Recognized) at once (press, release, tap, flick)
// or through Began and Changed to Ended (transform); Failed when the touches did not make the
// gesture, Cancelled when it was cancelled or its touches were. Once it holds no touches, a
// gesture in Ended, Failed or Cancelled goes back to Idle at the next frame. All gestures of a
// touch recognise side by side: none excludes another.
#pragma once

#include <vector>

#include "platform/engine/Component.h"
#include "platform/engine/Event.h"
#include "platform/engine/Physics.h"

namespace platform {

class Camera;

enum class GestureState { Idle, Possible, Began, Changed, Ended, Cancelled, Failed, Recognized = Ended };

const char* GestureStateName(GestureState state);

// One finger as the gesture system follows it. Screen points as in Input.
struct GestureTouch {
  int id = 0;  // unique; a touch handed on again gets a new one
  int fingerId = 0;
  Vector2 position;
  Vector2 previousPosition;  // at the last frame (equal to position when it did not move)
  Vector2 startPosition;
  double startTime = 0;  // unscaled
  Ref<Camera> layer;     // the camera whose ray found the target; empty in a scene without cameras
  RaycastHit hit;        // what the touch hit when it began
  Ref<SceneObject> target;
  bool cancelled = false;
  // Cancelled only to begin again at once under the same finger (a re-dispatch).
  bool handedOn = false;
};

class Gesture : public Component {
 public:
  Gesture();
  ~Gesture() override;

  GestureState state() const { return state_; }
  const std::vector<GestureTouch*>& activeTouches() const { return touches_; }
  int touchCount() const { return static_cast<int>(touches_.size()); }
  // The mean position of the active touches; after they ended, where they ended.
  Vector2 screenPosition() const;
  Vector2 previousScreenPosition() const;
  // Whether the gesture is under way (Possible, Began or Changed).
  bool isActive() const;

  // Ends the gesture as Cancelled. With `cancelTouches`, its touches are cancelled for every
  // gesture; with `redispatch` as well, each finger still down begins again at the next frame as
  // a new touch, hit-tested afresh, so it goes on to whatever now lies under it.
  void Cancel(bool cancelTouches = false, bool redispatch = false);

  Event<GestureState, GestureState> onStateChanged;  // previous, new
  Event<> onBegan, onChanged, onEnded, onCancelled, onFailed;
  // Raised together with onEnded: a discrete gesture's moment, a continuous gesture's end.
  Event<> onRecognized;

  // Every gesture that exists (engine side).
  static const std::vector<Gesture*>& All();

 protected:
  // Hooks for the kinds of gesture. The touches are already added to (or removed from)
  // activeTouches(). The default of TouchesCancelled cancels the gesture.
  virtual void TouchesBegan(const std::vector<GestureTouch*>& touches);
  virtual void TouchesMoved(const std::vector<GestureTouch*>& touches);
  virtual void TouchesEnded(const std::vector<GestureTouch*>& touches);
  virtual void TouchesCancelled(const std::vector<GestureTouch*>& touches);
  // Once a frame while the gesture is under way, after the touches moved and ended.
  virtual void FrameUpdate(double now);
  // Back to Idle: forget what the last sequence gathered.
  virtual void OnReset() {}

  void SetState(GestureState next);
  void OnDisable() override;
  static double Now();

 private:
  friend class GestureSystem;
  bool Holds(const GestureTouch* t) const;
  bool TakesNewTouches() const;
  void Begin(const std::vector<GestureTouch*>& touches);
  void Move(const std::vector<GestureTouch*>& touches);
  void End(const std::vector<GestureTouch*>& touches);
  void CancelTouches(const std::vector<GestureTouch*>& touches);
  void Remove(const std::vector<GestureTouch*>& touches);
  void ResetIfDone();

  GestureState state_ = GestureState::Idle;
  std::vector<GestureTouch*> touches_;
  Vector2 lastPosition_, lastPreviousPosition_;
};

}  // namespace platform

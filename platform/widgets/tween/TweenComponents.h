// Tweens as components that layouts configure: each moves one value of its object between
// `from` and `to`.
//
//   {"type": "TweenPosition", "from": [0, -40, 0], "to": [0, 0, 0], "duration": 0.3,
//    "delay": 0.1, "easing": "BackOut", "style": "Once", "enabled": false}
//
// The component plays while it is enabled (and its object active), so an enabled one starts on
// its first frame. The factor runs 0 (from) to 1 (to) forward and back again in reverse; the
// easing curve is applied to the factor. The delay waits at the first play and after each
// ResetToBeginning.
#pragma once

#include <cstdint>
#include <string>

#include "platform/engine/Component.h"
#include "platform/engine/Event.h"
#include "platform/engine/Math.h"
#include "platform/widgets/tween/Easing.h"

namespace platform {

class Widget;

// Once stops at the end it plays towards; Loop starts over; PingPong turns back at each end.
enum class TweenStyle : std::uint8_t { Once, Loop, PingPong };

class TweenComponent : public Component {
 public:
  float duration = 1;
  float delay = 0;
  Ease easing = Ease::Linear;
  TweenStyle style = TweenStyle::Once;
  bool ignoreTimeScale = false;
  // Raised when a Once tween reaches the end it was playing towards.
  Event<> onFinished;

  void PlayForward() { Play(true); }
  void PlayReverse() { Play(false); }
  // Plays from where the factor is now towards `to` (forward) or `from`.
  void Play(bool forward);
  // Plays towards the other end.
  void Toggle() { Play(!forward_); }
  // Puts the value at the beginning of the current direction and waits the delay again.
  void ResetToBeginning();
  // Sets the factor and the value now, without playing.
  void Sample(float factor);

  float factor() const { return static_cast<float>(factor_); }
  bool isForward() const { return forward_; }
  bool isPlaying() const { return isActiveAndEnabled(); }

  // The layout's "easing" ("QuadOut", ...) and "style" ("Once", "Loop", "PingPong").
  void SetEasingName(const std::string& name);
  void SetStyleName(const std::string& name);

 protected:
  void Update() override;
  // The value at an eased factor; `bounded` when the curve does not overshoot.
  virtual void Apply(float k, bool bounded) = 0;

 private:
  void ApplyFactor();
  void Finish();

  double factor_ = 0;
  bool forward_ = true;
  bool started_ = false;
  double delayLeft_ = 0;
};

// Local position, or the world position with `worldSpace`.
class TweenPosition : public TweenComponent {
 public:
  Vector3 from, to;
  bool worldSpace = false;

  // Tweens the object's position from where it is to `to`, adding the component if needed.
  static TweenPosition& Begin(SceneObject& object, float duration, Vector3 to, bool worldSpace = false);
  Vector3 value() const;
  void SetStartToCurrentValue() { from = value(); }
  void SetEndToCurrentValue() { to = value(); }

 protected:
  void Apply(float k, bool bounded) override;
};

// Local scale.
class TweenScale : public TweenComponent {
 public:
  Vector3 from = Vector3::One(), to = Vector3::One();

  static TweenScale& Begin(SceneObject& object, float duration, Vector3 to);
  Vector3 value() const;
  void SetStartToCurrentValue() { from = value(); }
  void SetEndToCurrentValue() { to = value(); }

 protected:
  void Apply(float k, bool bounded) override;
};

// Local Euler angles in degrees, interpolated as given: 0 to 360 is a whole turn.
class TweenRotation : public TweenComponent {
 public:
  Vector3 from, to;

  static TweenRotation& Begin(SceneObject& object, float duration, Vector3 to);
  Vector3 value() const;
  void SetStartToCurrentValue() { from = value(); }
  void SetEndToCurrentValue() { to = value(); }

 protected:
  void Apply(float k, bool bounded) override;
};

// Alpha of the object's widget, or of its panel when it has no widget.
class TweenAlpha : public TweenComponent {
 public:
  float from = 1, to = 1;

  static TweenAlpha& Begin(SceneObject& object, float duration, float to);
  float value() const;
  void SetStartToCurrentValue() { from = value(); }
  void SetEndToCurrentValue() { to = value(); }

 protected:
  void Apply(float k, bool bounded) override;

 private:
  bool warned_ = false;
};

// Colour of the object's widget.
class TweenColor : public TweenComponent {
 public:
  Color from = Color::White(), to = Color::White();

  static TweenColor& Begin(SceneObject& object, float duration, Color to);
  Color value() const;
  void SetStartToCurrentValue() { from = value(); }
  void SetEndToCurrentValue() { to = value(); }

 protected:
  void Apply(float k, bool bounded) override;

 private:
  bool warned_ = false;
};

}  // namespace platform

// Tweens: values and transforms driven towards an end over time, stepped once per frame after
// LateUpdate.
//
//   Tweens::LocalMove(card.transform(), {0, 120, 0}, 0.5).SetEase(Ease::QuadOut).OnComplete(done);
//   Tweens::Value(0.0f, 1.0f, 2.0, [&](float v) { ... }).SetLoops(-1, LoopType::PingPong);
//
// A tween's time starts when it is made: one made between frames moves in the next frame, one
// made during a frame from the frame after. Start values are read when the delay is over. The
// last step lands on the end value exactly (the start value after an even number of ping-pong
// loops) and completion fires once. A tween whose target object or component is destroyed ends
// without completing. Without SetEase the curve is linear.
#pragma once

#include <algorithm>
#include <concepts>
#include <cstdint>
#include <functional>
#include <memory>
#include <string_view>
#include <type_traits>
#include <vector>

#include "platform/engine/Math.h"
#include "platform/widgets/tween/Easing.h"

namespace platform {

class Component;
class Panel;
class SceneObject;
class Transform;
class Widget;

enum class LoopType : std::uint8_t { Restart, PingPong };

// Shortest turns the least way to the end rotation; Beyond360 turns through every degree of the
// Euler angles given, so {0, 0, 720} spins twice.
enum class RotateMode : std::uint8_t { Shortest, Beyond360 };

namespace detail {
struct TweenCore;
}

// A handle on one tween; copies refer to the same tween. An empty handle, or one whose tween
// has ended, ignores every call. Settings chain and take effect at once.
class Tween {
 public:
  Tween() = default;

  Tween& SetEase(Ease ease);
  // Seconds before the first loop; start values are read once it has passed.
  Tween& SetDelay(double seconds);
  // A count below 0 loops forever; 0 counts as 1.
  Tween& SetLoops(int loops, LoopType type = LoopType::Restart);
  // The end is taken as a change from the start value.
  Tween& SetRelative(bool relative = true);
  // Runs on unscaled time: a time scale of 0 does not stop it.
  Tween& SetIgnoreTimeScale(bool ignore = true);
  // Ties the tween's life to an object or component (transform and widget tweens are tied to
  // theirs already); Tweens::Kill finds it by that target.
  Tween& SetTarget(const SceneObject& target);
  Tween& SetTarget(const Component& target);

  // Callbacks: once the delay is over; after each step's value is set; at the end of each loop;
  // once at the end.
  Tween& OnStart(std::function<void()> call);
  Tween& OnUpdate(std::function<void()> call);
  Tween& OnStepComplete(std::function<void()> call);
  Tween& OnComplete(std::function<void()> call);

  void Pause();
  void Play();
  // Jumps to the end value and runs the completion callbacks.
  void Complete();
  // Stops where it is; with `complete`, as Complete() does.
  void Kill(bool complete = false);

  bool isValid() const { return static_cast<bool>(core_); }
  // Neither finished nor killed.
  bool isActive() const;
  bool isPlaying() const;
  bool isComplete() const;
  // For `co_await tween;` in a routine.
  bool done() const { return !isActive(); }
  // Seconds played since the delay, over every loop.
  double elapsed() const;
  int completedLoops() const;

 private:
  friend class Tweens;
  explicit Tween(std::shared_ptr<detail::TweenCore> core) : core_(std::move(core)) {}
  std::shared_ptr<detail::TweenCore> core_;
};

template <typename T>
concept TweenValue =
    std::same_as<T, float> || std::same_as<T, Vector2> || std::same_as<T, Vector3> || std::same_as<T, Color>;

namespace tween_detail {
// Exact at both ends; `bounded` keeps the value between the two (a rounding step cannot pass
// the end).
inline float Lerp(float a, float b, float t, bool bounded) {
  float v = a * (1 - t) + b * t;
  return bounded ? std::clamp(v, std::min(a, b), std::max(a, b)) : v;
}
inline Vector2 Lerp(Vector2 a, Vector2 b, float t, bool bounded) {
  return {Lerp(a.x, b.x, t, bounded), Lerp(a.y, b.y, t, bounded)};
}
inline Vector3 Lerp(Vector3 a, Vector3 b, float t, bool bounded) {
  return {Lerp(a.x, b.x, t, bounded), Lerp(a.y, b.y, t, bounded), Lerp(a.z, b.z, t, bounded)};
}
inline Color Lerp(Color a, Color b, float t, bool bounded) {
  return {Lerp(a.r, b.r, t, bounded), Lerp(a.g, b.g, t, bounded), Lerp(a.b, b.b, t, bounded),
          Lerp(a.a, b.a, t, bounded)};
}
inline float Add(float a, float b) {
  return a + b;
}
inline Vector2 Add(Vector2 a, Vector2 b) {
  return a + b;
}
inline Vector3 Add(Vector3 a, Vector3 b) {
  return a + b;
}
inline Color Add(Color a, Color b) {
  return {a.r + b.r, a.g + b.g, a.b + b.b, a.a + b.a};
}
}  // namespace tween_detail

struct PathOptions {
  // Samples per curve segment that measure its length, so the speed along the path is even.
  int resolution = 10;
  // The points are local positions (else world positions).
  bool local = false;
  // The path begins where the object is and then runs through every point.
  bool fromCurrent = true;
};

class Tweens {
 public:
  // Any value read by `getter` and written by `setter`.
  template <TweenValue T>
  static Tween To(std::type_identity_t<std::function<T()>> getter,
                  std::type_identity_t<std::function<void(T)>> setter, T end, double duration) {
    if (!getter || !setter) return Refuse("a tween needs both a getter and a setter");
    auto span = std::make_shared<Span<T>>();
    return Make(
        duration,
        [getter = std::move(getter), span, end](bool relative) {
          span->from = getter();
          span->to = relative ? tween_detail::Add(span->from, end) : end;
        },
        [setter = std::move(setter), span](float k, bool bounded) {
          setter(tween_detail::Lerp(span->from, span->to, k, bounded));
        });
  }

  // A value from `from` to `to` handed to `onValue` at every step.
  template <TweenValue T>
  static Tween Value(T from, T to, double duration, std::type_identity_t<std::function<void(T)>> onValue) {
    if (!onValue) return Refuse("a value tween needs a callback");
    auto span = std::make_shared<Span<T>>();
    return Make(
        duration,
        [span, from, to](bool relative) {
          span->from = from;
          span->to = relative ? tween_detail::Add(from, to) : to;
        },
        [onValue = std::move(onValue), span](float k, bool bounded) {
          onValue(tween_detail::Lerp(span->from, span->to, k, bounded));
        });
  }

  // Calls `call` after `seconds` (a tween with nothing to move).
  static Tween DelayedCall(double seconds, std::function<void()> call);

  static Tween Move(Transform& transform, Vector3 to, double duration);
  static Tween LocalMove(Transform& transform, Vector3 to, double duration);
  // Local scale.
  static Tween Scale(Transform& transform, Vector3 to, double duration);
  static Tween Scale(Transform& transform, float to, double duration);
  // Euler degrees. Relative rotations always turn through every degree given.
  static Tween Rotate(Transform& transform, Vector3 eulerTo, double duration,
                      RotateMode mode = RotateMode::Shortest);
  static Tween LocalRotate(Transform& transform, Vector3 eulerTo, double duration,
                           RotateMode mode = RotateMode::Shortest);

  // Shakes the local position (or local Euler angles) around where it was and ends there
  // exactly. `strength` is the largest offset per axis, `vibrato` the shakes per second; with
  // `fadeOut` the shakes die down towards the end. The shakes are pseudo-random and repeat from
  // one run of the program (or test) to the next.
  static Tween ShakePosition(Transform& transform, double duration, Vector3 strength, int vibrato = 10,
                             bool fadeOut = true);
  static Tween ShakeRotation(Transform& transform, double duration, Vector3 strength, int vibrato = 10,
                             bool fadeOut = true);

  // Moves along a Catmull-Rom curve through the points at an even speed. Relative points are
  // offsets from the start position.
  static Tween Path(Transform& transform, std::vector<Vector3> points, double duration,
                    PathOptions options = {});
  // Through the nodes of the TweenPath of that name (node positions as they are now).
  static Tween Path(Transform& transform, std::string_view pathName, double duration,
                    PathOptions options = {});

  // Alpha and colour of a widget; alpha and clip offset of a panel.
  static Tween Fade(Widget& widget, float alpha, double duration);
  static Tween Tint(Widget& widget, Color color, double duration);
  static Tween Fade(Panel& panel, float alpha, double duration);
  static Tween ClipOffset(Panel& panel, Vector2 offset, double duration);

  // Ends every tween tied to the target; with `complete` each jumps to its end and completes.
  // Returns how many ended.
  static int Kill(const SceneObject& target, bool complete = false);
  static int Kill(const Component& target, bool complete = false);
  static int Kill(const Transform& target, bool complete = false);
  static void KillAll(bool complete = false);
  static bool IsTweening(const SceneObject& target);
  static int ActiveCount();

 private:
  template <typename T>
  struct Span {
    T from{}, to{};
  };
  // `begin` reads the start once the delay is over; `apply` sets the value for an eased factor
  // (0 start, 1 end; `bounded` when the curve stays between them).
  static Tween Make(double duration, std::function<void(bool relative)> begin,
                    std::function<void(float k, bool bounded)> apply);
  static Tween Refuse(std::string_view why);
  static Tween Turn(Transform& transform, Vector3 eulerTo, double duration, RotateMode mode, bool local);
  static Tween Shake(Transform& transform, double duration, Vector3 strength, int vibrato, bool fadeOut,
                     bool rotation);
};

}  // namespace platform

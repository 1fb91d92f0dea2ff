/*
 * Runs tweens, which carry a value from a start read when they begin to an end over time. Make
 * puts a shared TweenCore into the runner's list, and the handle it returns edits that same core.
 * Once a frame Step advances the cores: target check, pause, delay, Begin once, then either Finish
 * or a value inside the current loop. Kill and completion only set flags; Step erases ended cores
 * after its pass, and a handle still held can read them afterwards. Turn, Shake and Path supply
 * their own begin and apply functions to Make.
 */
#include "platform/widgets/tween/Tween.h"

#include <cmath>
#include <exception>
#include <random>
#include <string>

#include "platform/engine/Component.h"
#include "platform/engine/Console.h"
#include "platform/engine/Engine.h"
#include "platform/engine/StaticReset.h"
#include "platform/widgets/tween/TweenPath.h"

namespace platform {

namespace detail {

// One tween's settings, callbacks and progress, shared by the runner's list and its handles. begin
// takes the relative flag and readies the start; apply takes the eased factor and whether the
// curve keeps it within 0..1. complete and killed are final: once either is set, no step changes
// the value again.
struct TweenCore {
  std::function<void(bool)> begin;
  std::function<void(float, bool)> apply;
  double duration = 0;
  double delay = 0;
  int loops = 1;  // below 0: forever
  LoopType loopType = LoopType::Restart;
  Ease ease = Ease::Linear;
  bool relative = false;
  bool ignoreTimeScale = false;
  std::function<void()> onStart, onUpdate, onStepComplete, onComplete;

  const SceneObject* object = nullptr;
  std::shared_ptr<const Liveness> objectLife;
  const Component* component = nullptr;
  std::shared_ptr<const Liveness> componentLife;

  // Stays -1 when no engine was there at creation; otherwise Step uses it to skip the tween in
  // that frame.
  std::int64_t madeInFrame = -1;
  double clock = 0;  // seconds since it was made, the delay included
  std::int64_t loopsDone = 0;
  bool started = false;
  bool paused = false;
  bool complete = false;
  bool killed = false;

  bool live() const { return !complete && !killed; }
  // Leaves out the delay: a started tween with clock 1.5 and delay 0.5 has played 1.0.
  double played() const { return started ? std::max(0.0, clock - delay) : 0.0; }
};

}  // namespace detail

namespace {

using detail::TweenCore;

// Frame times add up with rounding; a step this close to a boundary counts as reaching it.
constexpr double kTimeEpsilon = 1e-6;

struct Runner {
  std::vector<std::shared_ptr<TweenCore>> tweens;
  // Raised for each shake, so consecutive shakes differ; Reset puts it back to 0, and the same
  // series of shakes then repeats.
  std::uint32_t shakeSeed = 0;
};

Runner& TheRunner() {
  static Runner runner;
  return runner;
}

// A tween tied to nothing has no target to lose and counts as alive. The liveness flag is tested
// before the raw pointer is followed, because the pointer is only valid while its target still
// exists.
bool TargetAlive(const TweenCore& c) {
  if (c.objectLife &&
      (!c.objectLife->alive.load(std::memory_order_acquire) || c.object->IsMarkedForDestroy()))
    return false;
  if (c.componentLife &&
      (!c.componentLife->alive.load(std::memory_order_acquire) || c.component->IsMarkedForDestroy()))
    return false;
  return true;
}

// A callback that throws is logged; the tween goes on.
void Call(const std::function<void()>& call, const char* what) {
  if (!call) return;
  try {
    call();
  } catch (const std::exception& e) {
    Console::Error(std::string("tween ") + what + " callback failed: " + e.what());
  } catch (...) {
    Console::Error(std::string("tween ") + what + " callback failed");
  }
}

// A tween whose own start or setter throws is ended, so it does not throw every frame.
template <typename F>
void Guard(TweenCore& c, F&& body) {
  try {
    body();
  } catch (const std::exception& e) {
    Console::Error(std::string("tween ended: its value could not be set: ") + e.what());
    c.killed = true;
  } catch (...) {
    Console::Error("tween ended: its value could not be set");
    c.killed = true;
  }
}

void Begin(TweenCore& c) {
  // Set before begin and onStart run, so a Complete called from inside one of them does not begin
  // the tween a second time.
  c.started = true;
  Guard(c, [&] { c.begin(c.relative); });
  if (c.live()) Call(c.onStart, "start");
}

void ApplyAt(TweenCore& c, double t) {
  const float k = Easing::Evaluate(c.ease, static_cast<float>(t));
  Guard(c, [&] { c.apply(k, !Easing::Overshoots(c.ease)); });
}

void Finish(TweenCore& c) {
  // An even number of ping-pong loops ends where it began: 2 loops go there and back and finish on
  // factor 0, while 3 finish on 1.
  const bool backAtStart = c.loopType == LoopType::PingPong && c.loops % 2 == 0;
  // Evaluate gives exactly 0 or 1 at the ends, so the last value does not depend on how the frame
  // times fell.
  ApplyAt(c, backAtStart ? 0.0 : 1.0);
  if (!c.live()) return;
  // Set before the callbacks, so a Complete called from one of them returns at once instead of
  // finishing twice.
  c.complete = true;
  Call(c.onUpdate, "update");
  // Reports the loops that a long frame or an early Complete jumped over: with 3 loops and 1 done,
  // it calls twice.
  for (; c.loopsDone < c.loops; ++c.loopsDone) Call(c.onStepComplete, "loop");
  Call(c.onComplete, "completion");
}

void Advance(TweenCore& c, double dt) {
  if (!c.live()) return;
  if (!TargetAlive(c)) {
    c.killed = true;
    return;
  }
  if (c.paused) return;
  c.clock += dt;
  if (c.clock + kTimeEpsilon < c.delay) return;
  // Begin waits for the delay to pass, so Turn, Shake and Path start from where the object is
  // then, not from where it was when the tween was made.
  if (!c.started) {
    Begin(c);
    if (!c.live()) return;
  }
  // Frame times land on the start within rounding: that is the start.
  const double played = c.played() < kTimeEpsilon ? 0.0 : c.played();
  // The end of all loops together: 3 loops of 0.5 seconds finish at 1.5. A tween that loops
  // forever has a negative count and skips this.
  if (c.loops > 0 && played + kTimeEpsilon >= c.duration * c.loops) {
    Finish(c);
    return;
  }
  if (c.duration <= 0) {
    // Looping forever in no time: it sits on its end value.
    ApplyAt(c, 1.0);
    if (c.live()) Call(c.onUpdate, "update");
    return;
  }
  // With a duration of 0.5 and 1.2 played, this is floor(2.4) = 2, and t becomes (1.2 - 1.0) / 0.5
  // = 0.4. The tolerance can enter a loop a hair early, which would make t slightly negative, so t
  // is clamped.
  const auto loop = static_cast<std::int64_t>(std::floor((played + kTimeEpsilon) / c.duration));
  const double t = std::clamp((played - static_cast<double>(loop) * c.duration) / c.duration, 0.0, 1.0);
  // One long frame can cross several loops and each is reported; a callback that ends the tween
  // stops the rest.
  for (; c.loopsDone < loop && c.live(); ++c.loopsDone) Call(c.onStepComplete, "loop");
  if (!c.live()) return;
  // Odd ping-pong loops run backwards. Time is mirrored before easing, 0.4 becoming 0.6, so the
  // way back retraces the same curve.
  ApplyAt(c, c.loopType == LoopType::PingPong && loop % 2 == 1 ? 1.0 - t : t);
  if (c.live()) Call(c.onUpdate, "update");
}

void CompleteNow(TweenCore& c) {
  if (!c.live()) return;
  if (!TargetAlive(c)) {
    c.killed = true;
    return;
  }
  // apply depends on what begin stores, so a tween completed during its delay has to begin first.
  if (!c.started) {
    Begin(c);
    if (!c.live()) return;
  }
  // With 4 loops done the total becomes 5, so Finish reports one more loop and then completes. The
  // cap keeps the count within int.
  if (c.loops < 0) {
    // Forever has no end: it stops on the end value of a loop.
    c.loops = static_cast<int>(std::min<std::int64_t>(c.loopsDone + 1, 1 << 30));
  }
  Finish(c);
}

void Step() {
  Engine* engine = Engine::TryCurrent();
  if (!engine) return;
  const TimeState& time = engine->time();
  auto& tweens = TheRunner().tweens;
  // Tweens made by callbacks during this step join after the ones there now.
  const std::size_t count = tweens.size();
  for (std::size_t i = 0; i < count && i < tweens.size(); ++i) {
    // Holds its own reference, because a callback may grow or empty the list while this tween is
    // still being advanced.
    std::shared_ptr<TweenCore> c = tweens[i];
    // A tween made earlier in this frame waits for the next one, so it is not charged with frame
    // time from before it existed.
    if (c->madeInFrame == time.frameCount) continue;
    Advance(*c, c->ignoreTimeScale ? time.unscaledDeltaTime : time.deltaTime);
  }
  // Erasing after the walk keeps the indexes steady while callbacks run.
  std::erase_if(tweens, [](const std::shared_ptr<TweenCore>& c) { return !c->live(); });
}

void Reset() {
  Runner& runner = TheRunner();
  // Callbacks held by the tweens may own anything; free them outside the list.
  auto old = std::move(runner.tweens);
  runner.tweens.clear();
  runner.shakeSeed = 0;
  old.clear();
}

// The constant exists for its initialiser, which hooks Step into the frame and registers Reset
// during static initialisation.
[[maybe_unused]] const bool kTweensHooked = [] {
  Engine::AddFrameHook(FramePhase::AfterLateUpdate, &Step);
  return StaticReset::Register("Tweens", &Reset);
}();

void Tie(TweenCore& c, const SceneObject& object) {
  c.object = &object;
  c.objectLife = object.liveness();
}

// Ties the component's object as well, so the tween ends with whichever goes first, and Kill or
// IsTweening on the object finds it too.
void Tie(TweenCore& c, const Component& component) {
  c.component = &component;
  c.componentLife = component.liveness();
  Tie(c, component.object());
}

// ---- Rotation ------------------------------------------------------------------------------

Quaternion Normalized(Quaternion q) {
  float len = std::sqrt(q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w);
  if (len == 0) return Quaternion::Identity();
  return {q.x / len, q.y / len, q.z / len, q.w / len};
}

// Spherical interpolation the short way; exact at k = 0 and k = 1, and it extrapolates for
// overshooting curves.
Quaternion Slerp(Quaternion a, Quaternion b, float k) {
  if (k == 0) return a;
  if (k == 1) return b;
  float dot = a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w;
  // A quaternion and its negative are the same rotation; flipping one when the dot product is
  // negative picks the shorter of the two arcs.
  if (dot < 0) {
    b = {-b.x, -b.y, -b.z, -b.w};
    dot = -dot;
  }
  // For nearly equal rotations the sine below is close to zero and the division loses precision,
  // so a straight blend brought back to unit length is used.
  if (dot > 0.9995f) {
    return Normalized(
        {a.x + (b.x - a.x) * k, a.y + (b.y - a.y) * k, a.z + (b.z - a.z) * k, a.w + (b.w - a.w) * k});
  }
  const float theta = std::acos(std::min(dot, 1.0f));
  const float s = std::sin(theta);
  // The weights follow the arc: at theta = 90 degrees and k = 0.5 both are sin(45) / 1, about
  // 0.707, and the result keeps unit length.
  const float wa = std::sin((1 - k) * theta) / s;
  const float wb = std::sin(k * theta) / s;
  return {a.x * wa + b.x * wb, a.y * wa + b.y * wb, a.z * wa + b.z * wb, a.w * wa + b.w * wb};
}

// ---- Shake ---------------------------------------------------------------------------------

// Offsets at evenly spaced moments; the first and last are zero.
std::vector<Vector3> ShakeOffsets(double duration, Vector3 strength, int vibrato, bool fadeOut) {
  // Vibrato is shakes per second: 10 over 0.5 seconds gives 5 stretches and 6 offsets, of which 1
  // to 4 are filled below. The minimum of 2 leaves at least one offset between the zero ends; a
  // negative vibrato counts as 0.
  const int shakes =
      std::max(2, static_cast<int>(std::lround(std::max(0, vibrato) * std::max(0.0, duration))));
  std::minstd_rand random(++TheRunner().shakeSeed);
  std::uniform_real_distribution<float> amount(0.4f, 1.0f);
  std::vector<Vector3> out(static_cast<std::size_t>(shakes) + 1);
  for (int i = 1; i < shakes; ++i) {
    // With 5 stretches the fade runs 0.8, 0.6, 0.4, 0.2.
    const float fade = fadeOut ? 1.0f - static_cast<float>(i) / static_cast<float>(shakes) : 1.0f;
    // Back and forth, each axis by its own share of its strength.
    const float side = i % 2 == 1 ? 1.0f : -1.0f;
    auto axis = [&](float s) { return side * s * amount(random) * fade; };
    // A braced list is evaluated from left to right, so the three random draws go to x, y and z in
    // that order.
    out[static_cast<std::size_t>(i)] = {axis(strength.x), axis(strength.y), axis(strength.z)};
  }
  return out;
}

Vector3 ShakeAt(const std::vector<Vector3>& offsets, float k) {
  // An overshooting curve can pass 1 before its end; that reads as no offset, as does anything
  // below 0 through the clamp.
  if (k >= 1) return {};
  const float at = std::clamp(k, 0.0f, 1.0f) * static_cast<float>(offsets.size() - 1);
  // The limit keeps i + 1 inside the list. With 6 offsets and k = 0.5, at is 2.5 and i is 2, so
  // the result lies halfway between offsets 2 and 3.
  const auto i = std::min(static_cast<std::size_t>(at), offsets.size() - 2);
  return Vector3::Lerp(offsets[i], offsets[i + 1], at - static_cast<float>(i));
}

}  // namespace

// ---- Handle --------------------------------------------------------------------------------

Tween& Tween::SetEase(Ease ease) {
  // The handle's methods check for a core first, so calls can be chained even on the empty handle
  // that Refuse returns.
  if (core_) core_->ease = ease;
  return *this;
}

Tween& Tween::SetDelay(double seconds) {
  if (!core_) return *this;
  // Written as a negated test so that NaN is turned away together with negative values.
  if (!(seconds >= 0)) {
    Console::Warning("tween delay " + std::to_string(seconds) + " is not a time; no delay");
    seconds = 0;
  }
  core_->delay = seconds;
  return *this;
}

Tween& Tween::SetLoops(int loops, LoopType type) {
  if (!core_) return *this;
  // 0 becomes one loop, and anything negative becomes -1, forever: -5 gives -1, 3 stays 3.
  core_->loops = loops == 0 ? 1 : std::max(loops, -1);
  core_->loopType = type;
  return *this;
}

Tween& Tween::SetRelative(bool relative) {
  // Read once, when the tween begins; setting it later changes nothing.
  if (core_) core_->relative = relative;
  return *this;
}

Tween& Tween::SetIgnoreTimeScale(bool ignore) {
  if (core_) core_->ignoreTimeScale = ignore;
  return *this;
}

Tween& Tween::SetTarget(const SceneObject& target) {
  if (core_) Tie(*core_, target);
  return *this;
}

Tween& Tween::SetTarget(const Component& target) {
  if (core_) Tie(*core_, target);
  return *this;
}

Tween& Tween::OnStart(std::function<void()> call) {
  if (core_) core_->onStart = std::move(call);
  return *this;
}

Tween& Tween::OnUpdate(std::function<void()> call) {
  if (core_) core_->onUpdate = std::move(call);
  return *this;
}

Tween& Tween::OnStepComplete(std::function<void()> call) {
  if (core_) core_->onStepComplete = std::move(call);
  return *this;
}

Tween& Tween::OnComplete(std::function<void()> call) {
  if (core_) core_->onComplete = std::move(call);
  return *this;
}

void Tween::Pause() {
  // The clock stands still while paused, the delay included, but a tween whose target goes away is
  // still ended.
  if (core_) core_->paused = true;
}

void Tween::Play() {
  if (core_) core_->paused = false;
}

void Tween::Complete() {
  if (core_) CompleteNow(*core_);
}

void Tween::Kill(bool complete) {
  if (!core_) return;
  if (complete)
    CompleteNow(*core_);
  else
    core_->killed = true;
}

bool Tween::isActive() const {
  // The target is asked directly, since it may have gone after the last Step and the tween is not
  // marked as killed until the next.
  return core_ && core_->live() && TargetAlive(*core_);
}

bool Tween::isPlaying() const {
  // Also true while the delay is still running.
  return isActive() && !core_->paused;
}

bool Tween::isComplete() const {
  return core_ && core_->complete;
}

double Tween::elapsed() const {
  return core_ ? core_->played() : 0.0;
}

int Tween::completedLoops() const {
  return core_ ? static_cast<int>(core_->loopsDone) : 0;
}

// ---- Library -------------------------------------------------------------------------------

Tween Tweens::Make(double duration, std::function<void(bool)> begin, std::function<void(float, bool)> apply) {
  if (!(duration >= 0)) {
    Console::Warning("tween duration " + std::to_string(duration) + " is not a time; it ends at once");
    duration = 0;
  }
  auto core = std::make_shared<TweenCore>();
  core->duration = duration;
  core->begin = std::move(begin);
  core->apply = std::move(apply);
  if (Engine* engine = Engine::TryCurrent()) core->madeInFrame = engine->time().frameCount;
  TheRunner().tweens.push_back(core);
  return Tween(std::move(core));
}

Tween Tweens::Refuse(std::string_view why) {
  Console::Warning(std::string("no tween made: ") + std::string(why));
  return Tween();
}

Tween Tweens::DelayedCall(double seconds, std::function<void()> call) {
  // A tween of no length: at the first step past the delay its played time reaches the total of 0,
  // so it finishes there and makes the call as its completion.
  Tween t = Make(
      0, [](bool) {}, [](float, bool) {});
  t.SetDelay(seconds).OnComplete(std::move(call));
  return t;
}

Tween Tweens::Move(Transform& transform, Vector3 to, double duration) {
  // The functions keep this raw pointer. The tie made by SetTarget below guards it: a step checks
  // the target before it reads or writes the transform.
  Transform* tr = &transform;
  return To<Vector3>([tr] { return tr->position(); }, [tr](Vector3 p) { tr->SetPosition(p); }, to, duration)
      .SetTarget(transform.object());
}

Tween Tweens::LocalMove(Transform& transform, Vector3 to, double duration) {
  Transform* tr = &transform;
  return To<Vector3>([tr] { return tr->localPosition(); }, [tr](Vector3 p) { tr->SetLocalPosition(p); }, to,
                     duration)
      .SetTarget(transform.object());
}

Tween Tweens::Scale(Transform& transform, Vector3 to, double duration) {
  Transform* tr = &transform;
  return To<Vector3>([tr] { return tr->localScale(); }, [tr](Vector3 s) { tr->SetLocalScale(s); }, to,
                     duration)
      .SetTarget(transform.object());
}

Tween Tweens::Scale(Transform& transform, float to, double duration) {
  return Scale(transform, Vector3{to, to, to}, duration);
}

Tween Tweens::Rotate(Transform& transform, Vector3 eulerTo, double duration, RotateMode mode) {
  return Turn(transform, eulerTo, duration, mode, false);
}

Tween Tweens::LocalRotate(Transform& transform, Vector3 eulerTo, double duration, RotateMode mode) {
  return Turn(transform, eulerTo, duration, mode, true);
}

Tween Tweens::ShakePosition(Transform& transform, double duration, Vector3 strength, int vibrato,
                            bool fadeOut) {
  return Shake(transform, duration, strength, vibrato, fadeOut, false);
}

Tween Tweens::ShakeRotation(Transform& transform, double duration, Vector3 strength, int vibrato,
                            bool fadeOut) {
  return Shake(transform, duration, strength, vibrato, fadeOut, true);
}

Tween Tweens::Path(Transform& transform, std::vector<Vector3> points, double duration, PathOptions options) {
  if (points.empty()) return Refuse("a path tween needs at least one point");
  struct State {
    CatmullRomPath path;
  };
  // Held through a shared pointer because begin fills it and apply reads it later, from two
  // separate function objects. Turn and Shake do the same.
  auto state = std::make_shared<State>();
  Transform* tr = &transform;
  const bool local = options.local;
  auto position = [tr, local] { return local ? tr->localPosition() : tr->position(); };
  return Make(
             duration,
             [state, points = std::move(points), options, position](bool relative) {
               // The path is built when the tween begins. For a relative one, a start of (5, 0, 0)
               // and a point (1, 0, 0) give (6, 0, 0); fromCurrent puts the start itself in front.
               const Vector3 start = position();
               std::vector<Vector3> all;
               all.reserve(points.size() + 1);
               if (options.fromCurrent) all.push_back(start);
               for (const Vector3& p : points) all.push_back(relative ? start + p : p);
               state->path = CatmullRomPath(all, options.resolution);
             },
             [state, tr, local](float k, bool) {
               const Vector3 p = state->path.PointAt(k);
               if (local)
                 tr->SetLocalPosition(p);
               else
                 tr->SetPosition(p);
             })
      .SetTarget(transform.object());
}

Tween Tweens::Path(Transform& transform, std::string_view pathName, double duration, PathOptions options) {
  TweenPath* path = TweenPath::Find(pathName);
  if (!path) return Refuse("there is no tween path named \"" + std::string(pathName) + "\"");
  // The positions are copied now, so nodes that move later do not bend a tween already made.
  std::vector<Vector3> points = path->Points();
  if (points.empty()) return Refuse("the tween path \"" + std::string(pathName) + "\" has no nodes");
  if (options.local) {
    // Node positions are world positions; a local path needs them in the parent's space.
    if (Transform* parent = transform.parent())
      for (Vector3& p : points) p = parent->InverseTransformPoint(p);
  }
  return Path(transform, std::move(points), duration, options);
}

int Tweens::Kill(const SceneObject& target, bool complete) {
  int n = 0;
  // Works on a copy of the list, because completing a tween runs callbacks that may make new
  // tweens and so change the list during the loop.
  auto snapshot = TheRunner().tweens;
  for (const auto& c : snapshot) {
    // Tested at each tween's turn, since a callback of an earlier one may have ended it; tweens
    // that had already ended are not counted.
    if (c->object != &target || !c->live() || !TargetAlive(*c)) continue;
    Tween(c).Kill(complete);
    ++n;
  }
  return n;
}

int Tweens::Kill(const Component& target, bool complete) {
  int n = 0;
  auto snapshot = TheRunner().tweens;
  for (const auto& c : snapshot) {
    // Matches only tweens tied to the component itself; those tied just to its object are left
    // alone.
    if (c->component != &target || !c->live() || !TargetAlive(*c)) continue;
    Tween(c).Kill(complete);
    ++n;
  }
  return n;
}

int Tweens::Kill(const Transform& target, bool complete) {
  return Kill(target.object(), complete);
}

void Tweens::KillAll(bool complete) {
  auto snapshot = TheRunner().tweens;
  for (const auto& c : snapshot) Tween(c).Kill(complete);
}

bool Tweens::IsTweening(const SceneObject& target) {
  for (const auto& c : TheRunner().tweens)
    if (c->object == &target && c->live() && TargetAlive(*c)) return true;
  return false;
}

int Tweens::ActiveCount() {
  int n = 0;
  // Ended tweens stay in the list until the next Step erases them, so they are left out here.
  for (const auto& c : TheRunner().tweens)
    if (c->live() && TargetAlive(*c)) ++n;
  return n;
}

Tween Tweens::Turn(Transform& transform, Vector3 eulerTo, double duration, RotateMode mode, bool local) {
  struct State {
    bool byEuler = false;
    Quaternion fromQ, toQ;
    Vector3 fromEuler, toEuler;
  };
  auto state = std::make_shared<State>();
  Transform* tr = &transform;
  return Make(
             duration,
             [state, tr, eulerTo, mode, local](bool relative) {
               const Quaternion now = local ? tr->localRotation() : tr->rotation();
               // Blending the angles keeps whole turns: from 0 to 720 degrees passes 360 at k =
               // 0.5, whereas the quaternions of 0 and 720 are the same rotation and would not
               // move at all.
               state->byEuler = relative || mode == RotateMode::Beyond360;
               if (state->byEuler) {
                 state->fromEuler = now.EulerAngles();
                 state->toEuler = relative ? state->fromEuler + eulerTo : eulerTo;
               } else {
                 state->fromQ = now;
                 state->toQ = Quaternion::Euler(eulerTo);
               }
             },
             [state, tr, local](float k, bool bounded) {
               const Quaternion q =
                   state->byEuler
                       ? Quaternion::Euler(tween_detail::Lerp(state->fromEuler, state->toEuler, k, bounded))
                       : Slerp(state->fromQ, state->toQ, k);
               if (local)
                 tr->SetLocalRotation(q);
               else
                 tr->SetRotation(q);
             })
      .SetTarget(transform.object());
}

Tween Tweens::Shake(Transform& transform, double duration, Vector3 strength, int vibrato, bool fadeOut,
                    bool rotation) {
  struct State {
    std::vector<Vector3> offsets;
    Vector3 position;
    Quaternion rotation;
  };
  auto state = std::make_shared<State>();
  // The offsets are drawn when the shake is made, while the pose they are added to is read when it
  // begins.
  state->offsets = ShakeOffsets(duration, strength, vibrato, fadeOut);
  Transform* tr = &transform;
  return Make(
             duration,
             [state, tr](bool) {
               state->position = tr->localPosition();
               state->rotation = tr->localRotation();
             },
             [state, tr, rotation](float k, bool) {
               // Each offset is added to the saved pose, not to the current one, so the offsets of
               // successive frames do not pile up.
               const Vector3 offset = ShakeAt(state->offsets, k);
               // A zero offset gives the start back exactly.
               if (rotation)
                 tr->SetLocalRotation(state->rotation * Quaternion::Euler(offset));
               else
                 tr->SetLocalPosition(state->position + offset);
             })
      .SetTarget(transform.object());
}

}  // namespace platform

// Resumable routines: C++20 coroutines started on a component and resumed by the main loop.
//
//   Routine Blink(Ref<Label> label) {
//     for (int i = 0; i < 3; ++i) { co_await Seconds{0.5}; ... }
//   }
//   component.StartRoutine(Blink(label));
//
// A routine body runs at once up to its first wait. It may wait for game seconds (stopped by a
// time scale of 0), real seconds, frames, the end of the frame, a condition, another routine or
// anything with a `done()` member. `co_yield value` stores a value the starter can read and
// waits one frame. Routines end when stopped, when their component is destroyed or its object
// deactivated; an exception ends that routine alone, is logged, and resumes whoever awaited it.
//
// Coroutine lambdas with captures dangle once the lambda object dies: write routines as free
// or member functions that take their arguments by value.
#pragma once

#include <any>
#include <concepts>
#include <coroutine>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "platform/engine/Object.h"

namespace platform {

class Component;
class Routine;
class RoutineHandle;

// Waits. Each suspends until at least the next frame, except `Until` and done-reporting objects
// that are already satisfied, which continue at once.
struct Seconds {
  double value = 0;
};
struct RealSeconds {
  double value = 0;
};
struct Frames {
  int count = 1;
};
struct EndOfFrame {};
// Constructors rather than aggregates: GCC 12 frees an aggregate built inside a co_await
// expression twice. It does the same to a lambda written there whose captures own something (a
// Ref, a string), so name such a lambda first: `auto ready = [r] {...}; co_await Until{ready};`.
struct Until {
  Until(std::function<bool()> p) : predicate(std::move(p)) {}
  std::function<bool()> predicate;
};
struct While {
  While(std::function<bool()> p) : predicate(std::move(p)) {}
  std::function<bool()> predicate;
};

namespace detail {

enum class WaitKind { None, GameTime, RealTime, Frames, EndOfFrame, Predicate, Routine };

struct RoutineState {
  std::coroutine_handle<> handle;
  Component* owner = nullptr;
  std::shared_ptr<const Liveness> ownerLife;
  std::string label;

  WaitKind wait = WaitKind::None;
  double until = 0;
  std::int64_t untilFrame = 0;
  std::int64_t beganFrame = 0;
  std::function<bool()> predicate;
  std::shared_ptr<RoutineState> awaited;
  std::vector<std::weak_ptr<RoutineState>> awaiters;

  std::any value;
  std::exception_ptr error;
  bool started = false;
  bool running = false;
  bool done = false;
  bool failed = false;
  bool stopRequested = false;
  bool ready = false;  // the awaited routine has ended
};

void BeginWait(RoutineState& state, WaitKind kind, double amount);
void BeginPredicateWait(RoutineState& state, std::function<bool()> predicate);
void BeginRoutineWait(const std::shared_ptr<RoutineState>& state, const std::shared_ptr<RoutineState>& other);
std::shared_ptr<RoutineState> StartNested(RoutineState& parent, Routine&& routine);

struct WaitAwaiter {
  RoutineState* state;
  WaitKind kind;
  double amount;
  bool await_ready() const noexcept { return false; }
  void await_suspend(std::coroutine_handle<>) { BeginWait(*state, kind, amount); }
  void await_resume() const noexcept {}
};

struct PredicateAwaiter {
  RoutineState* state;
  std::function<bool()> predicate;
  bool await_ready() const { return predicate(); }
  void await_suspend(std::coroutine_handle<>) { BeginPredicateWait(*state, std::move(predicate)); }
  void await_resume() const noexcept {}
};

struct RoutineAwaiter {
  std::shared_ptr<RoutineState> state;
  std::shared_ptr<RoutineState> other;
  bool await_ready() const noexcept { return !other || other->done; }
  void await_suspend(std::coroutine_handle<>) { BeginRoutineWait(state, other); }
  void await_resume() const noexcept {}
};

}  // namespace detail

template <typename T>
concept ReportsDone = requires(const std::remove_cvref_t<T>& t) {
  { t.done() } -> std::convertible_to<bool>;
}
&&!std::same_as<std::remove_cvref_t<T>, RoutineHandle>;

// What the starter of a routine holds: whether it is done, the last yielded value, stop.
class RoutineHandle {
 public:
  RoutineHandle() = default;
  explicit RoutineHandle(std::shared_ptr<detail::RoutineState> state) : state_(std::move(state)) {}

  // True once the routine ended in any way, and for an empty handle.
  bool done() const { return !state_ || state_->done; }
  bool failed() const { return state_ && state_->failed; }
  bool valid() const { return state_ != nullptr; }
  const std::any& value() const;
  template <typename T>
  const T* Value() const {
    return state_ ? std::any_cast<T>(&state_->value) : nullptr;
  }
  void Stop();
  bool operator==(const RoutineHandle& o) const { return state_ == o.state_; }

  const std::shared_ptr<detail::RoutineState>& state() const { return state_; }

 private:
  std::shared_ptr<detail::RoutineState> state_;
};

class Routine {
 public:
  struct promise_type {
    std::shared_ptr<detail::RoutineState> state = std::make_shared<detail::RoutineState>();

    Routine get_return_object() { return Routine(std::coroutine_handle<promise_type>::from_promise(*this)); }
    std::suspend_always initial_suspend() noexcept { return {}; }
    std::suspend_always final_suspend() noexcept { return {}; }
    void return_void() noexcept {}
    void unhandled_exception() noexcept { state->error = std::current_exception(); }

    template <typename V>
    detail::WaitAwaiter yield_value(V&& v) {
      state->value = std::forward<V>(v);
      return {state.get(), detail::WaitKind::Frames, 1};
    }

    detail::WaitAwaiter await_transform(Seconds s) {
      return {state.get(), detail::WaitKind::GameTime, s.value};
    }
    detail::WaitAwaiter await_transform(RealSeconds s) {
      return {state.get(), detail::WaitKind::RealTime, s.value};
    }
    detail::WaitAwaiter await_transform(Frames f) {
      return {state.get(), detail::WaitKind::Frames, static_cast<double>(f.count)};
    }
    detail::WaitAwaiter await_transform(EndOfFrame) { return {state.get(), detail::WaitKind::EndOfFrame, 0}; }
    detail::PredicateAwaiter await_transform(Until u) { return {state.get(), std::move(u.predicate)}; }
    detail::PredicateAwaiter await_transform(While w) {
      return {state.get(), [p = std::move(w.predicate)] { return !p(); }};
    }
    detail::RoutineAwaiter await_transform(const RoutineHandle& h) { return {state, h.state()}; }
    // Starts the nested routine on the same component and waits for it.
    detail::RoutineAwaiter await_transform(Routine&& r) {
      return {state, detail::StartNested(*state, std::move(r))};
    }
    // The operand of co_await lives until the routine resumes, so holding its address is safe.
    template <ReportsDone T>
    detail::PredicateAwaiter await_transform(T&& pending) {
      auto* p = &pending;
      return {state.get(), [p] { return static_cast<bool>(p->done()); }};
    }
  };

  Routine(Routine&& o) noexcept : handle_(std::exchange(o.handle_, nullptr)) {}
  Routine& operator=(Routine&& o) noexcept;
  Routine(const Routine&) = delete;
  Routine& operator=(const Routine&) = delete;
  ~Routine();

  // Hands the coroutine frame to the scheduler.
  std::coroutine_handle<promise_type> Release() { return std::exchange(handle_, nullptr); }

 private:
  explicit Routine(std::coroutine_handle<promise_type> h) : handle_(h) {}
  std::coroutine_handle<promise_type> handle_;
};

}  // namespace platform

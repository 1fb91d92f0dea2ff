/*
 * Runs routines and delayed calls from the main loop. A co_await records its condition in the
 * RoutineState; ResumeDue polls those conditions, ResumeEndOfFrame serves the end-of-frame waits,
 * and both go through Resume. Kill is the single place where a routine ends: it marks the state
 * done, readies the awaiters and destroys the coroutine frame. Finished routines and cancelled
 * calls stay in their lists until the loop over them is over, so indices hold while user code
 * runs.
 */
#include "platform/engine/Scheduler.h"

#include <algorithm>
#include <exception>

#include "platform/engine/Console.h"
#include "platform/engine/Engine.h"

namespace platform {

// ---- Routine and its handle ----------------------------------------------------------------

Routine& Routine::operator=(Routine&& o) noexcept {
  if (this != &o) {
    // The frame still owned here must be freed before the new one replaces it.
    if (handle_) handle_.destroy();
    handle_ = std::exchange(o.handle_, nullptr);
  }
  return *this;
}

Routine::~Routine() {
  // Frees a routine that was never handed over, such as one StartRoutine refused; after Release
  // the handle is null.
  if (handle_) handle_.destroy();
}

const std::any& RoutineHandle::value() const {
  // Static, so that an empty handle can also return a reference.
  static const std::any empty;
  return state_ ? state_->value : empty;
}

void RoutineHandle::Stop() {
  if (state_ && !state_->done)
    if (Engine* e = Engine::TryCurrent()) e->scheduler().Stop(state_);
}

namespace detail {

void BeginWait(RoutineState& state, WaitKind kind, double amount) {
  TimeState& t = Engine::Current().time();
  state.wait = kind;
  // Remembering the frame makes even `Seconds{0}` wait for the next one, as Due asks for a later
  // frame.
  state.beganFrame = t.frameCount;
  switch (kind) {
    case WaitKind::GameTime:
      state.until = t.time + amount;
      break;
    case WaitKind::RealTime:
      state.until = t.realtimeSinceStartup + amount;
      break;
    case WaitKind::Frames:
      // At frame 10, a count of 3 gives 13, and a count of 0 is raised to 1 and gives 11.
      state.untilFrame = t.frameCount + std::max<std::int64_t>(1, static_cast<std::int64_t>(amount));
      break;
    default:
      break;
  }
}

void BeginPredicateWait(RoutineState& state, std::function<bool()> predicate) {
  state.wait = WaitKind::Predicate;
  state.beganFrame = Engine::Current().time().frameCount;
  state.predicate = std::move(predicate);
}

void BeginRoutineWait(const std::shared_ptr<RoutineState>& state,
                      const std::shared_ptr<RoutineState>& other) {
  state->wait = WaitKind::Routine;
  state->beganFrame = Engine::Current().time().frameCount;
  state->awaited = other;
  state->ready = false;
  // The awaited routine holds its awaiters weakly while they hold it strongly, so the two do not
  // keep each other alive.
  other->awaiters.push_back(state);
}

std::shared_ptr<RoutineState> StartNested(RoutineState& parent, Routine&& routine) {
  // A null result makes the RoutineAwaiter ready at once, so the parent carries on without
  // waiting.
  if (!parent.owner || !parent.ownerLife || !parent.ownerLife->alive) return nullptr;
  return parent.owner->StartRoutine(std::move(routine)).state();
}

}  // namespace detail

// ---- Component's routine and delayed-call entry points ---------------------------------------

RoutineHandle Component::StartRoutine(Routine routine) {
  // A refused routine runs none of its body, since it starts suspended and its frame is freed with
  // the parameter.
  if (!object_ || marked_ || !object_->activeInHierarchy()) {
    Console::Warning("a routine cannot start on " + TypeName() + " of " +
                     (object_ ? object_->Path() : std::string("no object")) +
                     ": the object is inactive or destroyed");
    return {};
  }
  return Engine::Current().scheduler().Start(*this, std::move(routine));
}

void Component::StopRoutine(const RoutineHandle& handle) {
  // A handle to another component's routine is ignored.
  if (handle.valid() && handle.state()->owner == this) Engine::Current().scheduler().Stop(handle.state());
}

void Component::StopAllRoutines() {
  Engine::Current().scheduler().StopAll(*this);
}

InvokeHandle Component::Invoke(std::function<void()> call, double delay, TimeBase base) {
  return Engine::Current().scheduler().AddCall(*this, std::move(call), delay, 0, base);
}

InvokeHandle Component::InvokeRepeating(std::function<void()> call, double delay, double period,
                                        TimeBase base) {
  // The call is still added below; RunCalls treats a period that is not above 0 as a single run.
  if (period <= 0) {
    Console::Warning("InvokeRepeating on " + TypeName() + " needs a period above 0; calling once");
  }
  return Engine::Current().scheduler().AddCall(*this, std::move(call), delay, period, base);
}

void Component::CancelInvoke(InvokeHandle handle) {
  Engine::Current().scheduler().CancelCall(handle);
}
void Component::CancelInvokes() {
  Engine::Current().scheduler().CancelCalls(*this);
}
bool Component::IsInvoking(InvokeHandle handle) const {
  return Engine::Current().scheduler().HasCall(handle);
}

// ---- Scheduler -------------------------------------------------------------------------------

Scheduler::~Scheduler() {
  Clear();
}

RoutineHandle Scheduler::Start(Component& owner, Routine routine) {
  // From here on the state owns the frame, and Kill must destroy it.
  auto h = routine.Release();
  if (!h) return {};
  auto state = h.promise().state;
  state->handle = h;
  state->owner = &owner;
  state->ownerLife = owner.liveness();
  state->label = owner.TypeName() + " on " + owner.object().Path();
  state->started = true;
  // Listed before the first resume, so that a StopAll made from inside the body finds it.
  routines_.push_back(state);
  Resume(state);
  return RoutineHandle(state);
}

void Scheduler::Resume(const std::shared_ptr<detail::RoutineState>& state) {
  state->running = true;
  // The old wait is cleared before resuming, because the body records its next wait during
  // resume(); clearing afterwards would wipe that out.
  state->wait = detail::WaitKind::None;
  state->predicate = nullptr;
  state->awaited.reset();
  state->ready = false;
  state->handle.resume();
  // Must be reset before Finish or Kill, since Kill only notes a request while the routine is
  // running.
  state->running = false;
  if (state->handle.done())
    Finish(state);
  else if (state->stopRequested)
    Kill(state);
}

void Scheduler::Finish(const std::shared_ptr<detail::RoutineState>& state) {
  if (state->error) {
    // Set before Kill readies the awaiters, so they can see the failure when they resume.
    state->failed = true;
    try {
      std::rethrow_exception(state->error);
    } catch (const std::exception& e) {
      Console::Error("routine of " + state->label + " failed: " + e.what());
    } catch (...) {
      Console::Error("routine of " + state->label + " failed with an unknown exception");
    }
    state->error = nullptr;
  }
  Kill(state);
}

void Scheduler::Kill(const std::shared_ptr<detail::RoutineState>& state) {
  if (state->done) return;
  // A frame cannot be destroyed while it executes. A routine that stops itself therefore runs on
  // to its next suspension, where Resume completes the kill.
  if (state->running) {
    state->stopRequested = true;
    return;
  }
  // Marked done first, because destroying the frame runs the destructors of its locals, and a Kill
  // coming from there must return at once.
  state->done = true;
  auto handle = std::exchange(state->handle, nullptr);
  state->predicate = nullptr;
  state->awaited.reset();
  auto awaiters = std::move(state->awaiters);
  state->awaiters.clear();
  for (auto& w : awaiters)
    if (auto a = w.lock())
      if (!a->done && a->wait == detail::WaitKind::Routine) {
        a->ready = true;
        // Asks ResumeDue for another pass, since the awaiter may stand earlier in the list.
        finishedInPass_ = true;
      }
  // Destroying the frame drops the promise, which holds `state`: keep it alive meanwhile.
  // NOLINTNEXTLINE(performance-unnecessary-copy-initialization): the copy is what keeps it alive
  auto keep = state;
  if (handle) handle.destroy();
}

void Scheduler::Stop(const std::shared_ptr<detail::RoutineState>& state) {
  if (state) Kill(state);
}

void Scheduler::StopAll(const Component& owner) {
  // Kill can run destructors that start routines and make the list reallocate, hence the index and
  // the copied pointer.
  for (std::size_t i = 0; i < routines_.size(); ++i) {
    auto s = routines_[i];
    if (s->owner == &owner && !s->done) Kill(s);
  }
}

bool Scheduler::OwnerUsable(const detail::RoutineState& state) const {
  // The liveness flag is tested before `owner` is dereferenced, as the raw pointer may outlive the
  // component.
  return state.ownerLife && state.ownerLife->alive && state.owner && !state.owner->IsMarkedForDestroy();
}

bool Scheduler::Due(detail::RoutineState& s) {
  const TimeState& t = engine_.time();
  using detail::WaitKind;
  switch (s.wait) {
    case WaitKind::GameTime:
      // A wait of 0.5 begun at game time 2.0 is due in the first later frame whose time is at
      // least 2.5.
      return t.frameCount > s.beganFrame && t.time >= s.until;
    case WaitKind::RealTime:
      return t.frameCount > s.beganFrame && t.realtimeSinceStartup >= s.until;
    case WaitKind::Frames:
      // No check of the starting frame is needed, because `untilFrame` is at least one frame
      // ahead.
      return t.frameCount >= s.untilFrame;
    case WaitKind::Predicate:
      // The predicate was already tried by await_ready in the starting frame.
      if (t.frameCount <= s.beganFrame) return false;
      try {
        return s.predicate && s.predicate();
      } catch (const std::exception& e) {
        Console::Error("routine of " + s.label + " stopped: its wait condition failed: " + e.what());
      } catch (...) {
        Console::Error("routine of " + s.label + " stopped: its wait condition failed");
      }
      // ResumeDue sees this flag and kills the routine, which also readies its awaiters.
      s.failed = true;
      return false;
    case WaitKind::Routine:
      return s.ready || !s.awaited || s.awaited->done;
    // End-of-frame waits are left to ResumeEndOfFrame.
    case WaitKind::EndOfFrame:
    case WaitKind::None:
      return false;
  }
  return false;
}

void Scheduler::ResumeDue() {
  // A routine that ends resumes its awaiters in the same step, even those earlier in the list.
  for (int pass = 0; pass < 64; ++pass) {
    finishedInPass_ = false;
    // Routines started during the pass have already run to their first wait, so the pass does not
    // visit them.
    const std::size_t n = routines_.size();
    for (std::size_t i = 0; i < n; ++i) {
      // A copy of the pointer, because a resumed body may start routines and reallocate the list.
      auto s = routines_[i];
      if (s->done || s->running || !OwnerUsable(*s)) continue;
      // Later passes serve awaiters only. If A awaits B and B awaits C, listed in that order, C
      // ends in pass 0, B resumes and ends in pass 1, and A resumes in pass 2. An awaiter left
      // over when the passes run out stays ready for the next call.
      bool go = pass == 0 ? Due(*s) : (s->wait == detail::WaitKind::Routine && s->ready);
      if (s->failed && !s->done) {
        Kill(s);
        continue;
      }
      if (go) Resume(s);
    }
    if (!finishedInPass_) break;
  }
  std::erase_if(routines_, [](const auto& s) { return s->done; });
  RunCalls();
}

// Makes a single pass, so whoever awaits a routine that ends here resumes in the next ResumeDue.
void Scheduler::ResumeEndOfFrame() {
  const std::size_t n = routines_.size();
  for (std::size_t i = 0; i < n; ++i) {
    auto s = routines_[i];
    if (!s->done && !s->running && s->wait == detail::WaitKind::EndOfFrame && OwnerUsable(*s)) Resume(s);
  }
  std::erase_if(routines_, [](const auto& s) { return s->done; });
}

std::size_t Scheduler::RunningCount() const {
  // Done entries may linger until the next sweep and are not counted.
  return static_cast<std::size_t>(
      std::count_if(routines_.begin(), routines_.end(), [](const auto& s) { return !s->done; }));
}

InvokeHandle Scheduler::AddCall(Component& owner, std::function<void()> call, double delay, double period,
                                TimeBase base) {
  const TimeState& t = engine_.time();
  double now = base == TimeBase::Game ? t.time : t.realtimeSinceStartup;
  // A negative delay counts as 0, and the recorded frame keeps the call from running in the frame
  // that added it.
  calls_.push_back({++lastCall_, &owner, owner.liveness(), std::move(call), now + std::max(0.0, delay),
                    period, base, t.frameCount});
  return lastCall_;
}

void Scheduler::CancelCall(InvokeHandle handle) {
  // Only marks the call, because RunCalls may be iterating over the list; it erases marked calls
  // at its end.
  for (auto& c : calls_)
    if (c.id == handle) c.cancelled = true;
}

void Scheduler::CancelCalls(const Component& owner) {
  for (auto& c : calls_)
    if (c.owner == &owner) c.cancelled = true;
}

bool Scheduler::HasCall(InvokeHandle handle) const {
  for (const auto& c : calls_)
    if (c.id == handle) return !c.cancelled;
  return false;
}

void Scheduler::RunCalls() {
  if (calls_.empty()) return;
  const TimeState& t = engine_.time();
  // Index loop: a call may add calls, which wait for a later frame.
  for (std::size_t i = 0; i < calls_.size(); ++i) {
    Call& c = calls_[i];
    if (c.cancelled || c.createdFrame >= t.frameCount) continue;
    if (!c.ownerLife->alive) {
      c.cancelled = true;
      continue;
    }
    // Skipped but not cancelled; the entry is dropped once the owner is no longer alive.
    if (c.owner->IsMarkedForDestroy()) continue;
    double now = c.base == TimeBase::Game ? t.time : t.realtimeSinceStartup;
    if (now < c.due) continue;
    std::function<void()> fn = c.call;  // `c` may move if the call adds calls
    // Rescheduled before the call, as `c` may be invalid afterwards. Adding to `due` keeps the
    // rhythm: due at 1.0 with period 0.5 and run at 1.07, the next is due at 1.5. After a long gap
    // it runs once per frame until it has caught up.
    if (c.period > 0)
      c.due += c.period;
    else
      c.cancelled = true;
    // A throwing call is logged and the rest still run; a repeating one stays scheduled.
    try {
      fn();
    } catch (const std::exception& e) {
      Console::Error(std::string("delayed call failed: ") + e.what());
    } catch (...) {
      Console::Error("delayed call failed with an unknown exception");
    }
  }
  std::erase_if(calls_, [](const Call& c) { return c.cancelled; });
}

void Scheduler::Clear() {
  // Moved out first, so that destructors run by Kill cannot change the list being walked.
  auto all = std::move(routines_);
  routines_.clear();
  for (auto& s : all) {
    s->running = false;
    Kill(s);
  }
  calls_.clear();
}

}  // namespace platform

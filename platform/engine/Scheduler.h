// Runs routines and delayed calls for the main loop. Engine-internal: game code uses
// Component::StartRoutine and Component::Invoke.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "platform/engine/Component.h"
#include "platform/engine/Routine.h"

namespace platform {

class Engine;

class Scheduler {
 public:
  // Kept by reference, so the engine must outlive the scheduler.
  explicit Scheduler(Engine& engine) : engine_(engine) {}
  ~Scheduler();
  Scheduler(const Scheduler&) = delete;
  Scheduler& operator=(const Scheduler&) = delete;

  RoutineHandle Start(Component& owner, Routine routine);
  void Stop(const std::shared_ptr<detail::RoutineState>& state);
  // World calls this when the owner's object becomes inactive and when the owner is destroyed.
  // World::SetEnabled does not call it, so disabling a component there leaves its routines alone.
  void StopAll(const Component& owner);
  // The frame's routine step: routines whose wait is over, then due calls.
  void ResumeDue();
  void ResumeEndOfFrame();
  std::size_t RunningCount() const;

  InvokeHandle AddCall(Component& owner, std::function<void()> call, double delay, double period,
                       TimeBase base);
  void CancelCall(InvokeHandle handle);
  // World calls this when it frees a component but not when it deactivates one, so deactivation
  // there ends routines and leaves delayed calls in place.
  void CancelCalls(const Component& owner);
  bool HasCall(InvokeHandle handle) const;

  void Clear();

 private:
  void Resume(const std::shared_ptr<detail::RoutineState>& state);
  void Finish(const std::shared_ptr<detail::RoutineState>& state);
  void Kill(const std::shared_ptr<detail::RoutineState>& state);
  bool Due(detail::RoutineState& state);
  bool OwnerUsable(const detail::RoutineState& state) const;
  void RunCalls();

  struct Call {
    InvokeHandle id;
    const Component* owner;
    // Shared, so this record can still be read after the component is freed and the raw `owner`
    // pointer dangles.
    std::shared_ptr<const Liveness> ownerLife;
    std::function<void()> call;
    double due;
    double period;  // <= 0: once
    TimeBase base;
    std::int64_t createdFrame;
    bool cancelled = false;
  };

  Engine& engine_;
  // Shared ownership keeps a state valid for a holder even after its entry leaves this list.
  std::vector<std::shared_ptr<detail::RoutineState>> routines_;
  std::vector<Call> calls_;
  InvokeHandle lastCall_ = 0;
  bool finishedInPass_ = false;
};

}  // namespace platform

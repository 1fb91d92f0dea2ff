// Hands work from any thread to the main loop, and checks that main-thread-only calls run there.
#pragma once

#include <chrono>
#include <cstddef>
#include <functional>
#include <utility>

#include "platform/engine/Object.h"

namespace platform {

class MainThread {
 public:
  // Safe from any thread; runs on the main thread at the start of the next frame, in the order
  // posted from each thread.
  static void Post(std::function<void()> call);
  // The same, with a receiver: `call(receiver)` is skipped when the receiver was destroyed by the
  // time it runs. The Ref is to be made where the receiver is known to be alive (on the main
  // thread, or by a thread the receiver's owner waits for) and copied to the posting thread.
  template <typename T, typename F>
  static void Post(Ref<T> receiver, F call) {
    Post(std::function<void()>([receiver = std::move(receiver), call = std::move(call)]() mutable {
      T* target = receiver.get();
      if (!target) return;
      if constexpr (requires { target->IsMarkedForDestroy(); }) {
        if (target->IsMarkedForDestroy()) return;
      }
      call(*target);
    }));
  }
  template <typename T, typename F>
  static void Post(T* receiver, F call) {
    Post(Ref<T>(receiver), std::move(call));
  }
  static bool IsCurrent();

  // Aborts with `call` and the calling thread named when a thread has been bound and this is not
  // it. Before any binding every thread counts as main, so code without an engine keeps working.
  // Called through KOLVISA_MAIN_THREAD_ONLY, which is empty outside test and sanitizer builds.
  static void CheckCurrent(const char* call);

  // Engine side.
  static void BindToCurrentThread();
  static void RunPosted();
  static std::size_t PendingCount();
  static void Clear();
  // Blocks up to `timeout` until something is posted or Wake is called. True when woken.
  static bool WaitForWork(std::chrono::milliseconds timeout);
  // I/O threads call this when their completions are ready for the main loop.
  static void Wake();
};

}  // namespace platform

#if defined(KOLVISA_THREAD_CHECKS)
#define KOLVISA_MAIN_THREAD_ONLY(call) ::platform::MainThread::CheckCurrent(call)
#else
#define KOLVISA_MAIN_THREAD_ONLY(call) static_cast<void>(0)
#endif

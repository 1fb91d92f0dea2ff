// Upward calls: a lower folder asks a subsystem built above it to act. The lower folder declares
// a small interface (one per receiving subsystem, with a `kName`), app/ installs its
// implementation at start-up, and every test starts with none installed. A call without one is
// dropped with a console warning, so lower code and its tests run without the layers above; the
// same dropped call from the same place is named once per run (or test), so a caller that polls
// cannot flood the console.
//
//   Link<ServicesLink>::Call("DesignEvent", name, [&](ServicesLink& s) { s.DesignEvent(name); });
//   const bool ready = Link<ServicesLink>::Ask("RemoteConfigInitialized", "the wait", false,
//                                              [](ServicesLink& s) { return s.RemoteConfigInitialized(); });
//
// Main thread only, like the screens and services behind the interfaces.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <utility>

#include "platform/engine/StaticReset.h"

namespace links {
// "[ServicesLink] no DesignEvent installed; dropped APP:Started".
// `file` and `line` name the call site.
void DropMissing(std::string_view interfaceName, std::string_view member, std::string_view what,
                 const char* file, int line);
}  // namespace links

template <typename Interface>
class Link {
 public:
  // The installed implementation; null when there is none.
  static Interface* Get() { return Current().get(); }

  // Replaces the implementation (null removes it).
  static void Install(std::unique_ptr<Interface> implementation) { Current() = std::move(implementation); }

  // `call(implementation)` when one is installed; otherwise the console line. True when called.
  template <typename Callable>
  static bool Call(std::string_view member, std::string_view what, Callable&& call,
                   const char* file = __builtin_FILE(), int line = __builtin_LINE()) {
    if (Interface* implementation = Get()) {
      std::forward<Callable>(call)(*implementation);
      return true;
    }
    Drop(member, what, file, line);
    return false;
  }

  // What `ask(implementation)` returns when one is installed; otherwise the console line and
  // `fallback`.
  template <typename Result, typename Callable>
  static Result Ask(std::string_view member, std::string_view what, Result fallback, Callable&& ask,
                    const char* file = __builtin_FILE(), int line = __builtin_LINE()) {
    if (Interface* implementation = Get()) return std::forward<Callable>(ask)(*implementation);
    Drop(member, what, file, line);
    return fallback;
  }

  // The console line of a call that found no implementation.
  static void Drop(std::string_view member, std::string_view what, const char* file = __builtin_FILE(),
                   int line = __builtin_LINE()) {
    links::DropMissing(Interface::kName, member, what, file, line);
  }

 private:
  static std::unique_ptr<Interface>& Current() {
    static std::unique_ptr<Interface> current;
    [[maybe_unused]] static const bool reset =
        platform::StaticReset::Register(std::string(Interface::kName), [] { current.reset(); });
    return current;
  }
};

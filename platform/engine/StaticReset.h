// Statics that must start fresh for every test (singleton registrations, stores, queues, events)
// register a reset here; the test engine runs them all between tests.
//
// A static whose fresh state is the value it starts with is marked where it is declared, so a new
// one cannot be left out of a hand-kept list:
//   static inline std::optional<BonusBO> DailyBonus;
//   FRESH_PER_TEST(DailyBonus);
// The mark keeps the static a plain variable (call sites read and write it as before) and
// registers a reset to a copy of the value it held when the mark ran: its initial value, since
// the mark follows the declaration. A type that cannot be copied (an event, a queue) is reset by
// its Clear(). A static whose fresh state is something else registers its own lambda with
// Register next to its declaration.
//
// A header that most of the game includes marks its class statics with FRESH_PER_TEST_ELSEWHERE
// instead: the mark's copy-and-reset code is then compiled once, in the owner's source file (one
// FRESH_PER_TEST_HERE line per mark, see StaticResetHere.h), rather than in every file that
// includes the header. A mark without its line fails to link, so none can be left out.
#pragma once

#include <functional>
#include <string>
#include <type_traits>

namespace platform {

class StaticReset {
 public:
  // Returns true so it can initialise a static: `static const bool r = StaticReset::Register(...)`.
  // Safe from any thread and during static initialisation.
  static bool Register(std::string name, std::function<void()> reset);
  static void RunAll();

  // Registers `variable` to be set back to the value it holds now before every test.
  template <typename T>
  static bool KeepFresh(const char* name, T& variable) {
    if constexpr (std::is_copy_constructible_v<T> && std::is_copy_assignable_v<T>) {
      return Register(name, [&variable, initial = variable] { variable = initial; });
    } else {
      static_assert(
          requires { variable.Clear(); }, "a fresh-per-test static is copyable or has Clear()");
      return Register(name, [&variable] { variable.Clear(); });
    }
  }

  // KeepFresh, instantiated only where FRESH_PER_TEST_HERE names `Tag` (one tag per static).
  template <typename Tag, typename T>
  static bool KeepFreshElsewhere(const char* name, T& variable);
};

}  // namespace platform

// Marks the static declared just before as fresh for every test. Works in a class (next to a
// `static inline` member) and at namespace scope; a function-local static calls
// StaticReset::KeepFresh itself.
#define FRESH_PER_TEST(variable)                                          \
  [[maybe_unused]] static inline const bool variable##_freshPerTestMark = \
      ::platform::StaticReset::KeepFresh(#variable, variable)

// The same mark for a class static whose reset is compiled in the owner's source file.
#define FRESH_PER_TEST_ELSEWHERE(variable)                                \
  struct variable##_freshPerTestTag;                                      \
  [[maybe_unused]] static inline const bool variable##_freshPerTestMark = \
      ::platform::StaticReset::KeepFreshElsewhere<variable##_freshPerTestTag>(#variable, variable)

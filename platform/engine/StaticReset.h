// Statics that must start fresh for every test (singleton registrations, stores, queues)
// register a reset here; the test engine runs them all between tests.
#pragma once

#include <functional>
#include <string>

namespace platform {

class StaticReset {
 public:
  // Returns true so it can initialise a static: `static const bool r = StaticReset::Register(...)`.
  static bool Register(std::string name, std::function<void()> reset);
  static void RunAll();
};

}  // namespace platform

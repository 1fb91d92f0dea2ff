/*
 * Builds the warning for a dropped call and prints it only the first time its file, line and text
 * occur together, until a static reset empties the set.
 */
#include "core/links/Link.h"

#include <mutex>
#include <set>

#include "platform/engine/Console.h"

namespace links {

namespace {

std::mutex& NamedMutex() {
  static std::mutex mutex;
  return mutex;
}

std::set<std::string>& Named() {
  static std::set<std::string> named;
  // The callback takes the non-recursive mutex that DropMissing holds during this registration, so
  // it must run later.
  [[maybe_unused]] static const bool reset = platform::StaticReset::Register("Link drops", [] {
    std::lock_guard lock(NamedMutex());
    named.clear();
  });
  return named;
}

}  // namespace

void DropMissing(std::string_view interfaceName, std::string_view member, std::string_view what,
                 const char* file, int line) {
  std::string text = "[" + std::string(interfaceName) + "] no " + std::string(member) +
                     " installed; dropped " + std::string(what);
  {
    std::lock_guard lock(NamedMutex());
    if (!Named().insert(std::string(file) + ":" + std::to_string(line) + " " + text).second) return;
  }
  // Printed after the lock is released, so console code may itself reach DropMissing without
  // deadlock.
  platform::Console::Warning(text);
}

}  // namespace links

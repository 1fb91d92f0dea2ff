#include "platform/engine/StaticReset.h"

#include <mutex>
#include <utility>
#include <vector>

namespace platform {
namespace {
struct Registry {
  std::mutex lock;
  std::vector<std::pair<std::string, std::function<void()>>> resets;
};

// A function-local static, so a static of any translation unit may register during static
// initialisation whatever the order of the units.
Registry& Resets() {
  static Registry registry;
  return registry;
}
}  // namespace

bool StaticReset::Register(std::string name, std::function<void()> reset) {
  Registry& registry = Resets();
  std::lock_guard guard(registry.lock);
  registry.resets.emplace_back(std::move(name), std::move(reset));
  return true;
}

void StaticReset::RunAll() {
  // A reset may register another static (a function-local one made on its first use): run a
  // snapshot, outside the lock.
  std::vector<std::function<void()>> resets;
  {
    Registry& registry = Resets();
    std::lock_guard guard(registry.lock);
    resets.reserve(registry.resets.size());
    for (auto& entry : registry.resets) resets.push_back(entry.second);
  }
  for (auto& reset : resets) reset();
}

}  // namespace platform

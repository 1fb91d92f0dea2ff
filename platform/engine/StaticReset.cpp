#include "platform/engine/StaticReset.h"

#include <utility>
#include <vector>

namespace platform {
namespace {
std::vector<std::pair<std::string, std::function<void()>>>& Resets() {
  static std::vector<std::pair<std::string, std::function<void()>>> resets;
  return resets;
}
}  // namespace

bool StaticReset::Register(std::string name, std::function<void()> reset) {
  Resets().emplace_back(std::move(name), std::move(reset));
  return true;
}

void StaticReset::RunAll() {
  for (auto& [name, reset] : Resets()) reset();
}

}  // namespace platform

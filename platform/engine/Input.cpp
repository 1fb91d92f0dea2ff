#include "platform/engine/Input.h"

#include <array>
#include <mutex>

namespace platform {
namespace {
constexpr std::size_t kKeys = 3;
std::mutex g_mutex;
std::array<bool, kKeys> g_pending{};
std::array<bool, kKeys> g_down{};
bool g_multiTouch = true;
}  // namespace

bool Input::GetKeyDown(KeyCode key) {
  return g_down[static_cast<std::size_t>(key)];
}

void Input::PressKey(KeyCode key) {
  std::lock_guard lock(g_mutex);
  g_pending[static_cast<std::size_t>(key)] = true;
}

bool Input::multiTouchEnabled() {
  return g_multiTouch;
}
void Input::SetMultiTouchEnabled(bool enabled) {
  g_multiTouch = enabled;
}

void Input::BeginFrame() {
  std::lock_guard lock(g_mutex);
  g_down = g_pending;
  g_pending = {};
}

void Input::Reset() {
  std::lock_guard lock(g_mutex);
  g_pending = {};
  g_down = {};
  g_multiTouch = true;
}

}  // namespace platform

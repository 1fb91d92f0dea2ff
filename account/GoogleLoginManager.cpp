/*
 * SimulateSignIn writes Id and DisplayName before raising OnLogin, so handlers find both set;
 * Login only writes a warning, and OnSignOut does nothing.
 */
#include "account/GoogleLoginManager.h"

#include <utility>

#include "platform/engine/Console.h"
#include "platform/engine/Registry.h"

void GoogleLoginManager::Login() {
  platform::Console::Warning(
      "[GoogleLoginManager] Google sign-in is not available on this device; no sign-in was started");
}

void GoogleLoginManager::OnSignOut() {}

void GoogleLoginManager::SimulateSignIn(std::string id, std::string displayName) {
  Id = std::move(id);
  DisplayName = std::move(displayName);
  OnLogin.Raise();
}

REGISTER_COMPONENT(GoogleLoginManager);

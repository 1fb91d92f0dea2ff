/*
 * Login only writes a console warning, while SimulateSignIn stores the credential before raising
 * OnLogin, so a handler can read LoginData at once.
 */
#include "account/AppleLoginManager.h"

#include <utility>

#include "platform/engine/Console.h"
#include "platform/engine/Registry.h"

void AppleLoginManager::Login() {
  platform::Console::Warning(
      "[AppleLoginManager] Sign in with Apple is not supported on this device; no sign-in was started");
}

void AppleLoginManager::SimulateSignIn(AppleIdCredential credential) {
  LoginData = std::move(credential);
  OnLogin.Raise();
}

REGISTER_COMPONENT(AppleLoginManager);

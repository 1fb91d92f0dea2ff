// Sign in with Apple for the login screen. This device does not support it: Login() starts
// nothing and says so, and SimulateSignIn stands in for the service's answer.
#pragma once

#include <optional>
#include <string>

#include "core/SingletonBase.h"
#include "platform/engine/Event.h"

class AppleLoginManager : public SingletonBase<AppleLoginManager> {
 public:
  // The login screen asks for it before any scene builds one.
  static constexpr bool kCreatedOnFirstUse = true;

  // What a successful sign-in tells of the player: the stable user identifier and, only when the
  // player shared it, the name.
  struct AppleIdCredential {
    std::string User;
    std::optional<std::string> GivenName;
    std::optional<std::string> FamilyName;
  };

  // Raised on the main thread after a successful sign-in, once LoginData is set.
  platform::Event<> OnLogin;
  // The credential of the last successful sign-in; empty before one.
  std::optional<AppleIdCredential> LoginData;

  // Would begin a Sign in with Apple request; unsupported here, so one console line and no event.
  void Login();

  // The stand-in for the service's successful answer, on the main thread: sets LoginData, then
  // raises OnLogin.
  void SimulateSignIn(AppleIdCredential credential);
};

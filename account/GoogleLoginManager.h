// Google sign-in for the login screen. There is no Google sign-in service on this machine:
// Login() starts nothing and says so, and SimulateSignIn stands in for the service's answer.
#pragma once

#include <string>

#include "core/SingletonBase.h"
#include "platform/engine/Event.h"

class GoogleLoginManager : public SingletonBase<GoogleLoginManager> {
 public:
  // The login screen asks for it before any scene builds one.
  static constexpr bool kCreatedOnFirstUse = true;

  // Raised only after a successful sign-in, once Id and DisplayName are set, on whatever thread
  // the service answered: handlers copy what they need and touch no screen, request or store.
  platform::Event<> OnLogin;
  // The Google user of the last successful sign-in. Written before OnLogin on the answering
  // thread, read by handlers of that event.
  std::string Id;
  std::string DisplayName;

  // Would begin a Google sign-in; without the service it only writes one console line.
  void Login();
  // Would sign out of Google sign-in; nothing to end here.
  void OnSignOut();

  // The stand-in for the service's successful answer: sets the user, then raises OnLogin on the
  // calling thread, as the service would on its own.
  void SimulateSignIn(std::string id, std::string displayName);
};

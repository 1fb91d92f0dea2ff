// The login screen. This holds what the rest of the client relies on: its place in the screen
// states and what it does when it goes; it has no sign-in panels yet.
#pragma once

#include "core/overlays/KolvisaBehaviour.h"

class LoginScreen : public KolvisaBehaviour {
 public:
  // The first-start language panel's intro animation; there is no panel to animate yet.
  void StartAnimation();

  // The login screen in the scene, if one is shown.
  static LoginScreen* Find();

 protected:
  void OnDestroy() override;
};

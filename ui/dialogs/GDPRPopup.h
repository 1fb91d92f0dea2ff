// The privacy-consent popup: a help button that opens the consent's help-desk article and leaves
// the popup open, and an accept button that closes it and stores the accepted version at once, so
// the same version is never asked again. Its layout starts hidden, so it has no first-frame hiding.
#pragma once

#include <string_view>

#include "ui/dialogs/BasePopup.h"

class GDPRPopup : public BasePopup {
 public:
  // The stored key of an accepted version: "ACCEPTED_GDPR_VERSION_" and the version.
  static std::string AcceptedKey(int version);

  // Help.
  void Button1Action() override;
  // Accept.
  void Button2Action() override;

 protected:
  void FirstFrame() override;

 private:
  // The app event (while the app-events service is ready) and the design event of one name.
  static void Report(std::string_view name);
};

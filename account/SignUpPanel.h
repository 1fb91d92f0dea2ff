// The login screen's panel for registering a new game account with a user name, an e-mail
// address and a password. The fields are checked here first; a registration the service accepts
// signs the player in and opens the home screen with the welcome popup.
#pragma once

#include <string>
#include <string_view>

#include "platform/engine/Component.h"
#include "platform/engine/Object.h"
#include "platform/engine/Routine.h"

namespace platform {
class Button;
class InputField;
class SceneObject;
}  // namespace platform
class GenericDialogueBox;

class SignUpPanel : public platform::Component {
 public:
  // Set in the layout.
  platform::Ref<platform::InputField> UserName;
  platform::Ref<platform::InputField> Email;
  platform::Ref<platform::InputField> ConfirmPassword;
  platform::Ref<platform::InputField> Password;
  platform::Ref<platform::Button> RegisterBtn;
  platform::Ref<platform::Button> BackUpperBtn;

  void RegisterBtnClicked();
  void BackBtnClicked();
  void UpgradeClick(GenericDialogueBox& source);
  void RestoreClick(GenericDialogueBox& source);
  void closeClick(GenericDialogueBox& dialog);

  // The first check the fields fail, as its message term and whether its button is OK (else
  // CLOSE); empty when all pass.
  struct Refusal {
    std::string_view messageKey;
    bool okButton = false;
  };
  static Refusal Check(const std::string& userName, const std::string& email, const std::string& password,
                       const std::string& confirmPassword);
  // The registration body, members in the service's order.
  static std::string Body(const std::string& userName, const std::string& email, const std::string& password);

 protected:
  void Start() override;

 private:
  platform::Routine NetworkCall(std::string body, platform::Ref<platform::SceneObject> notice);
  void ShowError(const std::string& message, bool okButton);
};

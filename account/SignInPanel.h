// The login screen's panel for signing in to a game account by e-mail or user name and
// password. A sign-in refreshes the member and the closet and opens the home screen; a refusal
// shows why and keeps what was typed.
#pragma once

#include <string>

#include "platform/engine/Component.h"
#include "platform/engine/Object.h"
#include "platform/engine/Routine.h"

namespace platform {
class Button;
class InputField;
class SceneObject;
}  // namespace platform
class GenericDialogueBox;

class SignInPanel : public platform::Component {
 public:
  // Set in the layout.
  platform::Ref<platform::InputField> EmailInput;
  platform::Ref<platform::InputField> Password;
  platform::Ref<platform::Button> LoginBtn;
  platform::Ref<platform::Button> BackBtn;
  platform::Ref<platform::Button> RegisterBtn;
  platform::Ref<platform::Button> ForgotPwdBtn;
  // Whether the last sign-in went as an e-mail sign-in.
  bool isEmail = false;

  void LoginBtnClicked();
  void BackBtnClicked();
  void RegisterBtnClicked();
  void ForgotPwdBtnClicked();
  void UpgradeClick(GenericDialogueBox& source);
  void RestoreClick(GenericDialogueBox& source);
  void okClick(GenericDialogueBox& dialog);

  // The sign-in body, members in the service's order.
  static std::string Body(bool byEmail, const std::string& identifier, const std::string& password);
  // The message term of a refused sign-in by the service's error number (0: no error record).
  static std::string_view RefusalKey(int errorNo);

 protected:
  void Start() override;

 private:
  platform::Routine NetworkCall(std::string body);
  float Width() const;
  platform::SceneObject* UiRoot();
  void ShowFailure(std::string_view messageKey);
};

// The password reset screen the sign-in panel opens over itself: the player names the account's
// e-mail address, the service e-mails a six-character PIN, and the PIN with a new password sets
// the password. Both steps live on one screen; it switches to the second once, after the PIN
// was sent, and stays until the player closes it.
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

class ForgotPassword : public platform::Component {
 public:
  // The PIN's length in UTF-16 units.
  static constexpr std::size_t kPinLength = 6;

  // Set in the layout.
  platform::Ref<platform::SceneObject> ResetGObject;
  platform::Ref<platform::InputField> TokenInput;
  platform::Ref<platform::InputField> PasswordInput;
  platform::Ref<platform::InputField> ConfirmPasswordInput;
  platform::Ref<platform::Button> ChangeBtn;
  platform::Ref<platform::SceneObject> EnterGObject;
  platform::Ref<platform::InputField> EmailAddress;
  platform::Ref<platform::Button> ContinueBtn;
  platform::Ref<platform::Button> CloseBtn;

  void ContinueBtnClicked();
  void ChangeBtnClicked();
  void CloseBtnClicked();
  void quitClick(GenericDialogueBox& dialog);
  void quitSuccessClick(GenericDialogueBox& dialog);

  // The request bodies, members in the service's order, texts as typed.
  static std::string PinRequestBody(const std::string& email);
  static std::string RedeemBody(const std::string& email, const std::string& pin,
                                const std::string& password);
  // The message term of a second step refused before sending; empty when it may be sent.
  static std::string_view RedeemCheck(const std::string& pin, const std::string& password,
                                      const std::string& confirmation);

 protected:
  void Awake() override;

 private:
  platform::Routine NetworkCallEnter(std::string body);
  platform::Routine NetworkCallReset(std::string body);
  void ShowLoader();
  // One OK; OK and the close (x) both run `success` ? quitSuccessClick : quitClick.
  void ShowDialog(std::string_view titleKey, const std::string& message, bool success = false);
  void Refuse(std::string_view messageKey);
};

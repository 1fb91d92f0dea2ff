/*
 * Runs a two-step password reset on one screen. Each step's button handler checks the typed texts,
 * puts up the loader and starts a coroutine, which clears UserPrefs::Error, awaits its request and
 * reads the outcome from that same shared value. The outcome is told in a one-button dialog over
 * disabled colliders, and answering the dialog enables them again. Success in the first step swaps
 * EnterGObject for ResetGObject, while EmailAddress keeps the address that the second request
 * needs.
 */
#include "account/ForgotPassword.h"

#include <nlohmann/json.hpp>

#include "account/AccountScreens.h"
#include "core/GameManager.h"
#include "core/UserPrefs.h"
#include "core/protocol/Constants.h"
#include "net/rest/NetworkManager.h"
#include "platform/crypto/Encoding.h"
#include "platform/engine/Console.h"
#include "platform/engine/Registry.h"
#include "platform/engine/Resources.h"
#include "platform/engine/Scene.h"
#include "platform/engine/SceneObject.h"
#include "platform/text/Localization.h"
#include "platform/widgets/Button.h"
#include "platform/widgets/InputField.h"
#include "services/GAManager.h"
#include "ui/dialogs/GenericDialogueBox.h"

using account_screens::DestroyLoading;
using account_screens::TextOf;

namespace {

// The reset always asks for the service's default language.
constexpr int kLanguageId = 0;

// Invalid UTF-8 in a typed text is replaced with U+FFFD; with the default error handler dump would
// throw instead. The -1 keeps the JSON on one line.
std::string Write(const nlohmann::ordered_json& body) {
  return body.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

}  // namespace

std::string ForgotPassword::PinRequestBody(const std::string& email) {
  nlohmann::ordered_json body;
  body["email"] = email;
  return Write(body);
}

std::string ForgotPassword::RedeemBody(const std::string& email, const std::string& pin,
                                       const std::string& password) {
  // ordered_json keeps insertion order: email, pinCode, newPassword. The plain json type would
  // sort the keys and put newPassword before pinCode.
  nlohmann::ordered_json body;
  body["email"] = email;
  body["pinCode"] = pin;
  body["newPassword"] = password;
  return Write(body);
}

// The first failing test decides the message: empty fields, then the PIN's length, then the
// mismatch. With PIN "12345" and two different passwords the result is ENTER_VALID_TOKEN; with
// "123456" and the same two it is PASSWORD_NOT_MATCH.
std::string_view ForgotPassword::RedeemCheck(const std::string& pin, const std::string& password,
                                             const std::string& confirmation) {
  if (pin.empty() || password.empty() || confirmation.empty()) return "SIGNUP_INCOMPLETE_FIELDS";
  // Counted in UTF-16 units, not bytes: six Arabic-Indic digits take twelve bytes in UTF-8 and
  // still pass.
  if (platform::Utf16Length(pin) != kPinLength) return "ENTER_VALID_TOKEN";
  if (password != confirmation) return "PASSWORD_NOT_MATCH";
  return {};
}

void ForgotPassword::Awake() {
  auto bind = [this](const platform::Ref<platform::Button>& button, void (ForgotPassword::*handler)()) {
    if (platform::Button* b = button.get()) {
      // The handler holds a Ref instead of a bare this, so a click that comes after the screen is
      // gone does nothing.
      platform::Ref<ForgotPassword> self(this);
      b->onClick.Add([self, handler] {
        if (ForgotPassword* screen = self.get()) (screen->*handler)();
      });
    } else {
      platform::Console::Warning("ForgotPassword: a button of the layout is missing");
    }
  };
  bind(ContinueBtn, &ForgotPassword::ContinueBtnClicked);
  bind(ChangeBtn, &ForgotPassword::ChangeBtnClicked);
  bind(CloseBtn, &ForgotPassword::CloseBtnClicked);
}

void ForgotPassword::ContinueBtnClicked() {
  GAManager::DesignEvent("GUI:LoginScreen:ForgotPassword:ContinueBtn");
  GameManager::PlayClickSound();
  const std::string& email = TextOf(EmailAddress);
  if (email.empty()) {
    Refuse("ENTER_EMAIL");
    return;
  }
  if (!GameManager::IsValidEmail(email)) {
    Refuse("ENTER_USERNAME");
    return;
  }
  // The loader first: offline, the request ends inside the start, and its end removes the loader.
  ShowLoader();
  StartRoutine(NetworkCallEnter(PinRequestBody(email)));
}

void ForgotPassword::ChangeBtnClicked() {
  GAManager::DesignEvent("GUI:LoginScreen:ForgotPassword:ChangeBtn");
  GameManager::PlayClickSound();
  const std::string& pin = TextOf(TokenInput);
  const std::string& password = TextOf(PasswordInput);
  const std::string_view refusal = RedeemCheck(pin, password, TextOf(ConfirmPasswordInput));
  // An empty view means no refusal; otherwise the view is the localization key that Refuse looks
  // up.
  if (!refusal.empty()) {
    Refuse(refusal);
    return;
  }
  // The address typed in the first step, though its input is hidden by now.
  ShowLoader();
  StartRoutine(NetworkCallReset(RedeemBody(TextOf(EmailAddress), pin, password)));
}

void ForgotPassword::CloseBtnClicked() {
  GAManager::DesignEvent("GUI:LoginScreen:ForgotPassword:CloseBtn");
  // Input goes back to the parent before this object is destroyed, since the parent is reached
  // through it.
  GameManager::EnableColliders(object().parent(), true);
  platform::Destroy(&object());
}

// Answers every dialog except the final success, including the notice that the PIN was requested.
// Only this screen's colliders are enabled, so the player can correct the input or go on with the
// second step.
void ForgotPassword::quitClick(GenericDialogueBox& /*dialog*/) {
  GAManager::DesignEvent("GUI:LoginScreen:ForgotPassword:" + object().name());
  GameManager::EnableColliders(&object(), true);
}

void ForgotPassword::quitSuccessClick(GenericDialogueBox& /*dialog*/) {
  GAManager::DesignEvent("GUI:LoginScreen:ForgotPassword:" + object().name());
  // The parent holds this screen too: both become usable, and the screen stays until closed.
  platform::SceneObject* parent = object().parent();
  GameManager::EnableColliders(parent ? parent : &object(), true);
}

// The body is taken by value because the coroutine outlives the handler's temporary string; the
// copy lives in the coroutine's frame across the wait.
platform::Routine ForgotPassword::NetworkCallEnter(std::string body) {
  // Cleared so that the outcome read below is this request's own.
  UserPrefs::Error.reset();
  co_await StartRoutine(NetworkManager::RequestWithBody(Constants::RESET_PASSWORD_1, body, kLanguageId));
  // Blocked before the loader goes, so the screen does not take input between the loader and the
  // dialog. The dialog's answer lifts the block.
  GameManager::EnableColliders(&object(), false);
  DestroyLoading();
  // Three outcomes are told apart: a value still empty after the reset above means that no result
  // was recorded, a non-zero ErrorNo brings its own message, and zero is success.
  if (!UserPrefs::Error) {
    ShowDialog("ERROR", platform::Localization::Get("FORGOT_PASSWORD_FAILED_CONNECT"));
  } else if (UserPrefs::Error->ErrorNo != 0) {
    ShowDialog("ERROR", UserPrefs::Error->ErrorMessage);
  } else {
    // The panels swap before the dialog opens, so the PIN step is already in place when the player
    // answers it.
    if (platform::SceneObject* enter = EnterGObject.get()) enter->SetActive(false);
    if (platform::SceneObject* reset = ResetGObject.get()) reset->SetActive(true);
    ShowDialog("INFO", platform::Localization::Get("TOKEN_REQUEST"));
  }
}

platform::Routine ForgotPassword::NetworkCallReset(std::string body) {
  // Without this, the result left by the first step, with ErrorNo zero, could pass for a
  // successful password change.
  UserPrefs::Error.reset();
  co_await StartRoutine(NetworkManager::RequestWithBody(Constants::RESET_PASSWORD_2, body, kLanguageId));
  GameManager::EnableColliders(&object(), false);
  DestroyLoading();
  if (!UserPrefs::Error) {
    ShowDialog("ERROR", platform::Localization::Get("FORGOT_PASSWORD_FAILED_CONNECT"));
  } else if (UserPrefs::Error->ErrorNo != 0) {
    ShowDialog("INFO", UserPrefs::Error->ErrorMessage);
  } else {
    // The true sends the answer to quitSuccessClick, which enables the parent as well as this
    // screen.
    ShowDialog("INFO", platform::Localization::Get("PASSWORD_SUCCESS"), true);
  }
}

void ForgotPassword::ShowLoader() {
  if (platform::SceneObject* loading = platform::Resources::Instantiate("MenusPrefab/Loader", &object()))
    loading->SetName("Loading");
  else
    platform::Console::Warning("ForgotPassword: no \"MenusPrefab/Loader\" layout");
}

// Turns a step down before any request is started. The colliders disabled here are enabled again
// by quitClick when the dialog is answered.
void ForgotPassword::Refuse(std::string_view messageKey) {
  GameManager::EnableColliders(&object(), false);
  ShowDialog("ERROR", platform::Localization::Get(messageKey));
}

void ForgotPassword::ShowDialog(std::string_view titleKey, const std::string& message, bool success) {
  platform::Ref<ForgotPassword> self(this);
  GenericDialogueBox* dialog = account_screens::ShowNotice(titleKey, message, account_screens::Answer::Ok,
                                                           [self, success](GenericDialogueBox& box) {
                                                             // The dialog can be answered after this screen was
                                                             // destroyed; then there is nothing left to enable.
                                                             ForgotPassword* screen = self.get();
                                                             if (!screen) return;
                                                             if (success)
                                                               screen->quitSuccessClick(box);
                                                             else
                                                               screen->quitClick(box);
                                                           });
  if (!dialog) {
    // Without a dialog nothing would ever enable the screen again.
    GameManager::EnableColliders(&object(), true);
    return;
  }
  dialog->object().SetName("DialogueBox");
}

REGISTER_COMPONENT(ForgotPassword, ResetGObject, TokenInput, PasswordInput, ConfirmPasswordInput, ChangeBtn,
                   EnterGObject, EmailAddress, ContinueBtn, CloseBtn);

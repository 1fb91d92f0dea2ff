/*
 * Checks the typed name and password, sends them to the service and opens the home state once the
 * member's data has been fetched. LoginBtnClicked stops at an empty field; otherwise it builds the
 * body and starts NetworkCall, which reads the outcome from the shared UserPrefs state. Dialogs
 * are shown with this panel's colliders off, and okClick turns them on again from the screen's
 * root. The sibling panels are found by object name under the common parent and swapped by
 * sliding.
 */
#include "account/SignInPanel.h"

#include <nlohmann/json.hpp>

#include "account/AccountScreens.h"
#include "core/GameManager.h"
#include "core/UserPrefs.h"
#include "core/protocol/Constants.h"
#include "net/rest/NetworkManager.h"
#include "platform/engine/Console.h"
#include "platform/engine/Registry.h"
#include "platform/engine/Resources.h"
#include "platform/engine/Scene.h"
#include "platform/engine/SceneObject.h"
#include "platform/text/Localization.h"
#include "platform/widgets/Button.h"
#include "platform/widgets/InputField.h"
#include "platform/widgets/tween/SpringPosition.h"
#include "services/AppEventsManager.h"
#include "services/GAManager.h"
#include "services/store/IAPStoreFactory.h"
#include "ui/dialogs/GenericDialogueBox.h"

using account_screens::ClickSound;
using account_screens::DestroyLoading;
using account_screens::TextOf;

// The identifier goes into one of two members and the other is sent empty: with byEmail false,
// player1 gives Username player1 and an empty Email. The replace handler keeps invalid UTF-8 in
// typed text from throwing.
std::string SignInPanel::Body(bool byEmail, const std::string& identifier, const std::string& password) {
  nlohmann::ordered_json body;
  body["Username"] = byEmail ? "" : identifier;
  body["Email"] = byEmail ? identifier : "";
  body["Password"] = password;
  body["FbId"] = 0;
  body["DeviceId"] = "";
  return body.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

// Numbers outside 1 to 6, including the 0 used for no record, get the general term: 3 asks for a
// name and password, 6 points to the connection and 9 falls to the last line. The views refer to
// string literals, so they stay valid after the return.
std::string_view SignInPanel::RefusalKey(int errorNo) {
  if (errorNo >= 1 && errorNo <= 4) return "ENTER_USERNAME_AND_PASSWORD";
  if (errorNo == 5) return "SIGNIN_MEMBER_BANNED";
  if (errorNo == 6) return "INTERNET_CONNECTIVITY";
  return "ENTER_CORRECT_LOGIN_DATA";
}

void SignInPanel::Start() {
  if (AppEventsManager* events = AppEventsManager::Instance())
    events->SetScreenAndClass("SignInPanel", "SignInPanel");
  isEmail = false;
  auto bind = [this](const platform::Ref<platform::Button>& button, void (SignInPanel::*handler)()) {
    if (platform::Button* b = button.get()) b->onClick.Add([this, handler] { (this->*handler)(); });
  };
  bind(LoginBtn, &SignInPanel::LoginBtnClicked);
  bind(BackBtn, &SignInPanel::BackBtnClicked);
  bind(RegisterBtn, &SignInPanel::RegisterBtnClicked);
  bind(ForgotPwdBtn, &SignInPanel::ForgotPwdBtnClicked);
}

float SignInPanel::Width() const {
  return account_screens::PanelWidth(object());
}

platform::SceneObject* SignInPanel::UiRoot() {
  return account_screens::TopRoot(object());
}

// The Ref is tested when the dialog closes, because the panel may have been destroyed while it was
// open.
void SignInPanel::ShowFailure(std::string_view messageKey) {
  platform::Ref<SignInPanel> self(this);
  account_screens::ShowFailed(platform::Localization::Get(messageKey), [self](GenericDialogueBox& box) {
    if (SignInPanel* panel = self.get()) panel->okClick(box);
  });
}

void SignInPanel::LoginBtnClicked() {
  ClickSound("GUI:LoginScreen:SignIn:LoginBtn");
  UserPrefs::isGuest = false;
  const std::string& identifier = TextOf(EmailInput);
  const std::string& password = TextOf(Password);
  std::string_view missing;
  if (identifier.empty() && password.empty())
    missing = "ENTER_USERNAME_AND_PASSWORD";
  else if (identifier.empty())
    missing = "ENTER_USERNAME";
  else if (password.empty())
    missing = "ENTER_PASSWORD";
  // An empty key means both fields are filled. Otherwise the dialog names what is lacking and no
  // request is sent.
  if (!missing.empty()) {
    GameManager::EnableColliders(&object(), false);
    ShowFailure(missing);
    return;
  }
  // Text that passes both tests is treated as a user name. The member is set before NetworkCall
  // starts because the routine passes it on with the request, and it must agree with the choice
  // made in Body.
  isEmail = GameManager::IsValidEmail(identifier) && !GameManager::isValidUserName(identifier);
  StartRoutine(NetworkCall(Body(isEmail, identifier, password)));
  GameManager::EnableColliders(&object(), false);
  if (platform::SceneObject* loading = platform::Resources::Instantiate("GamePlay/Loading", &object()))
    loading->SetName("Loading");
}

// The body is taken by value, since it is a temporary in LoginBtnClicked and the routine outlives
// that call.
platform::Routine SignInPanel::NetworkCall(std::string body) {
  co_await StartRoutine(
      NetworkManager::RequestWithBody(Constants::API_LOGIN_URL, body, isEmail, false, false));
  if (!UserPrefs::LoggedIn) {
    GameManager::EnableColliders(&object(), false);
    DestroyLoading();
    const std::string_view key = RefusalKey(UserPrefs::Error ? UserPrefs::Error->ErrorNo : 0);
    // Cleared so that the next refusal reads its own number.
    UserPrefs::Error.reset();
    ShowFailure(key);
    co_return;
  }
  IAPStoreFactory::GetStore().VerifySubscriptions();
  // Read once after the login, so the member request, the closet request and the login event carry
  // the same id even if the shared value changes during a wait.
  const int id = UserPrefs::MemberId();
  co_await StartRoutine(
      NetworkManager::Request(Constants::GET_MEMBER_BY_ID, id, true, true, "Private", false, true));
  co_await StartRoutine(NetworkManager::Request(Constants::GET_CLOSET_FOR_MEMBER, id));
  if (AppEventsManager* events = AppEventsManager::Instance())
    events->SendLogin("kolvisa_account", std::to_string(id));
  UserPrefs::Save();
  GameManager::EnableColliders(UiRoot(), true);
  DestroyLoading();
  if (GameManager* manager = GameManager::Instance())
    manager->ChangeState(GameManager::GameState::GAMESELECTIONSCREEN);
}

void SignInPanel::BackBtnClicked() {
  ClickSound("GUI:LoginScreen:SignIn:BackBtn");
  platform::SpringPosition::Begin(object(), {-Width(), 0, 0}, 15);
  if (platform::SceneObject* parent = object().parent())
    if (platform::SceneObject* login = parent->FindChild("LoginPanel"))
      platform::SpringPosition::Begin(*login, {0, 0, 0}, 15);
  // Waits hidden off to the right, so the next opening slides it in from there.
  object().SetActive(false);
  object().transform().SetLocalPosition({1024, 0, 0});
}

// Needs a sibling named SignUpPanel and leaves this panel in place if there is none. With a width
// of 1024 this one heads for x = -1024 while the other comes to 0.
void SignInPanel::RegisterBtnClicked() {
  ClickSound("GUI:LoginScreen:SignIn:RegisterBtn");
  platform::SceneObject* parent = object().parent();
  platform::SceneObject* signUp = parent ? parent->FindChild("SignUpPanel") : nullptr;
  if (!signUp) return;
  signUp->SetActive(true);
  platform::SpringPosition::Begin(object(), {-Width(), 0, 0}, 35);
  platform::SpringPosition::Begin(*signUp, {0, 0, 0}, 15);
}

void SignInPanel::ForgotPwdBtnClicked() {
  ClickSound("GUI:LoginScreen:SignIn:ForgotPasswordBtn");
  // Switched off before the layout is created beneath this panel, so the call cannot reach the new
  // layout's own colliders. If the layout is not found, they are turned on again below, because no
  // dialog will be there to do it.
  GameManager::EnableColliders(&object(), false);
  if (platform::SceneObject* reset = platform::Resources::Instantiate("MenusPrefab/ResetPassword", &object()))
    reset->SetName("ResetPassword");
  else {
    platform::Console::Warning("SignInPanel: no \"MenusPrefab/ResetPassword\" layout");
    GameManager::EnableColliders(&object(), true);
  }
}

void SignInPanel::UpgradeClick(GenericDialogueBox& /*source*/) {
  ClickSound("GUI:LoginScreen:SignIn:UpgradeBtn");
  GameManager::EnableColliders(UiRoot(), true);
}

void SignInPanel::RestoreClick(GenericDialogueBox& /*source*/) {
  ClickSound("GUI:LoginScreen:SignIn:RestoreBtn");
  GameManager::EnableColliders(UiRoot(), true);
}

void SignInPanel::okClick(GenericDialogueBox& /*dialog*/) {
  GameManager::EnableColliders(UiRoot(), true);
}

REGISTER_COMPONENT(SignInPanel, EmailInput, Password, LoginBtn, BackBtn, RegisterBtn, ForgotPwdBtn);

/*
 * Registers a new game account from four typed fields and takes the player to the home state.
 * RegisterBtnClicked runs Check first and sends nothing if it refuses; otherwise it puts up a
 * notice and starts NetworkCall, which reads the answer from UserPrefs::SignUp. Colliders go off
 * before a dialog or the notice appears, and closeClick turns them on again after an error. A
 * successful answer is stored in UserPrefs before the member is fetched, since the later steps
 * read the id from there.
 */
#include "account/SignUpPanel.h"

#include <nlohmann/json.hpp>

#include "account/AccountScreens.h"
#include "account/FacebookManager.h"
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

using account_screens::TextOf;

// The first failed test decides the message, so the order matters: a complete form with a bad
// e-mail and differing passwords reports ENTER_VALID_EMAIL and says nothing of the passwords. The
// flag in the result picks the dialog's button, and the e-mail refusal is the one case that asks
// for OK.
SignUpPanel::Refusal SignUpPanel::Check(const std::string& userName, const std::string& email,
                                        const std::string& password, const std::string& confirmPassword) {
  if (email.empty() || password.empty() || userName.empty() || confirmPassword.empty())
    return {"SIGNUP_INCOMPLETE_FIELDS", false};
  if (!GameManager::IsValidEmail(email)) return {"ENTER_VALID_EMAIL", true};
  if (password != confirmPassword) return {"PASSWORD_NOT_MATCH", false};
  if (!GameManager::isValidUserName(userName)) return {"TXT_ENTER_VALID_USERNAME", false};
  // An empty messageKey means the form passed; RegisterBtnClicked tests exactly that.
  return {};
}

// Has the same members in the same order as LoginScreen::ProviderRegistrationBody, as both go to
// CREATE_NEW_MEMBER, but LanguageId follows the current language here. The confirmation is not
// sent; it has done its work in Check.
std::string SignUpPanel::Body(const std::string& userName, const std::string& email,
                              const std::string& password) {
  nlohmann::ordered_json body;
  body["Email"] = email;
  body["LanguageId"] = std::to_string(GameManager::GetLanguageId());
  body["SourceAppId"] = std::to_string(GameManager::GetSourceAppId());
  body["Password"] = password;
  body["ScreenName"] = userName;
  body["FacebookId"] = -1;
  body["Gender"] = 1;
  body["ReceiveEmails"] = 1;
  return body.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

void SignUpPanel::Start() {
  AppEventsManager::SetScreenAndClass("SignUpPanel", "SignUpPanel");
  auto bind = [this](const platform::Ref<platform::Button>& button, void (SignUpPanel::*handler)()) {
    if (platform::Button* b = button.get()) b->onClick.Add([this, handler] { (this->*handler)(); });
  };
  bind(BackUpperBtn, &SignUpPanel::BackBtnClicked);
  bind(RegisterBtn, &SignUpPanel::RegisterBtnClicked);
}

// Expects finished text, not a term, so NetworkCall can pass on the service's own message. The
// callback tests its Ref because the panel may be gone when the dialog is closed.
void SignUpPanel::ShowError(const std::string& message, bool okButton) {
  platform::Ref<SignUpPanel> self(this);
  GenericDialogueBox* dialog = account_screens::ShowNotice(
      "ERROR", message, okButton ? account_screens::Answer::Ok : account_screens::Answer::Close,
      [self](GenericDialogueBox& box) {
        if (SignUpPanel* panel = self.get()) panel->closeClick(box);
      });
  if (dialog) dialog->object().SetName("DialogueBox");
}

void SignUpPanel::RegisterBtnClicked() {
  GAManager::DesignEvent("GUI:LoginScreen:SignUp:Register");
  GameManager::PlayClickSound();
  const std::string& userName = TextOf(UserName);
  const std::string& email = TextOf(Email);
  const std::string& password = TextOf(Password);
  const Refusal refusal = Check(userName, email, password, TextOf(ConfirmPassword));
  if (!refusal.messageKey.empty()) {
    GameManager::EnableColliders(&object(), false);
    ShowError(platform::Localization::Get(refusal.messageKey), refusal.okButton);
    return;
  }
  // Done before the notice is created under this panel, so the notice's own colliders are not
  // affected. They stay off during the request, which keeps a second tap from registering twice.
  GameManager::EnableColliders(&object(), false);
  platform::SceneObject* notice =
      platform::Resources::Instantiate("MenusPrefab/RegisteringAccount", &object());
  if (notice)
    notice->SetName("RegisteringAccount");
  else
    platform::Console::Warning("SignUpPanel: no \"MenusPrefab/RegisteringAccount\" notice");
  // Without a notice the request still goes out, and the Ref passed along is simply empty.
  StartRoutine(NetworkCall(Body(userName, email, password), platform::Ref<platform::SceneObject>(notice)));
}

// Both parameters are held by value for the length of the request. The notice travels as a Ref, so
// the refusal branch can test whether it still exists before destroying it.
platform::Routine SignUpPanel::NetworkCall(std::string body, platform::Ref<platform::SceneObject> notice) {
  co_await StartRoutine(NetworkManager::RequestWithBody(Constants::CREATE_NEW_MEMBER, body, false));
  // A copy, because the id is needed again after the next wait and the shared record could change
  // meanwhile. An empty optional is handled like a refusal.
  const std::optional<SignUpBO> signUp = UserPrefs::SignUp;
  if (!signUp || !signUp->Success) {
    if (platform::SceneObject* n = notice.get()) platform::Destroy(n);
    // A refusal without any message still says something.
    const std::string message = signUp && !signUp->ErrorMessage.empty()
                                    ? signUp->ErrorMessage
                                    : platform::Localization::Get("LOGIN_ERROR");
    ShowError(message, false);
    co_return;
  }
  // Guest play may have been tried before this panel was opened, so isGuest is cleared. The id is
  // stored before the member request, and SendSignUp below reads it back through MemberId.
  UserPrefs::isGuest = false;
  UserPrefs::SetMemberId(signUp->Id);
  UserPrefs::MemberInfo.Id = signUp->Id;
  IAPStoreFactory::GetStore().VerifySubscriptions();
  co_await StartRoutine(
      NetworkManager::Request(Constants::GET_MEMBER_BY_ID, signUp->Id, true, true, "Private", false, true));
  UserPrefs::SaveId();
  if (GameManager* manager = GameManager::Instance())
    manager->ChangeState(GameManager::GameState::GAMESELECTIONSCREEN);
  // Looked up after the state change, so the popup goes under the root present then. If it cannot
  // be shown, a warning is logged and the sign-up events are still sent.
  platform::SceneObject* root = platform::Scene::FindWithTag("DialogueUI");
  if (!root || !platform::Resources::Instantiate("MenusPrefab/WelcomePopup", root))
    platform::Console::Warning("SignUpPanel: no welcome popup (no \"DialogueUI\" root or no layout)");
  AppEventsManager::SendSignUp("kolvisa_account", std::to_string(UserPrefs::MemberId()));
  GAManager::DesignEvent("GUI:Account_created");
  if (FacebookManager* facebook = FacebookManager::Instance()) facebook->SendFBCampaingDeepLink();
}

// With a width of 1024 this panel's target is x = -1024 while LoginPanel returns to 0. LoginPanel
// is found by name among the siblings, so renaming that object would leave it off to the side.
void SignUpPanel::BackBtnClicked() {
  GAManager::DesignEvent("GUI:LoginScreen:SignUp:Back");
  GameManager::PlayClickSound();
  platform::SpringPosition::Begin(object(), {-account_screens::PanelWidth(object()), 0, 0}, 15);
  if (platform::SceneObject* parent = object().parent())
    if (platform::SceneObject* login = parent->FindChild("LoginPanel"))
      platform::SpringPosition::Begin(*login, {0, 0, 0}, 15);
  // Hidden where it stands: the next opening slides it in from there.
  object().SetActive(false);
}

void SignUpPanel::UpgradeClick(GenericDialogueBox& /*source*/) {
  GAManager::DesignEvent("GUI:LoginScreen:SignUp:Upgrade");
  GameManager::PlayClickSound();
  GameManager::EnableColliders(account_screens::TopRoot(object()), true);
}

void SignUpPanel::RestoreClick(GenericDialogueBox& /*source*/) {
  GAManager::DesignEvent("GUI:LoginScreen:SignUp:Restore");
  GameManager::PlayClickSound();
  GameManager::EnableColliders(account_screens::TopRoot(object()), true);
}

// Ends both kinds of error, a refused form and a refused request. It works from the top root, so
// the sibling panels become usable again too.
void SignUpPanel::closeClick(GenericDialogueBox& /*dialog*/) {
  GameManager::EnableColliders(account_screens::TopRoot(object()), true);
}

REGISTER_COMPONENT(SignUpPanel, UserName, Email, ConfirmPassword, Password, RegisterBtn, BackUpperBtn);

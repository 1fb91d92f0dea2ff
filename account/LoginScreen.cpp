/*
 * Signs a player in from the first screen and moves the game on to the home state. The button
 * handlers bound in Start launch routines that wait for a network request, then read its outcome
 * from the shared UserPrefs state (LoggedIn, Error, SignUp) to choose the next step. Guest play
 * tries to create an account first and falls back to a login, while a Google or Apple sign-in
 * tries the login first and registers when that is refused with error 1. Failure dialogs appear
 * with this screen's colliders off, and okClick turns them on again.
 */
#include "account/LoginScreen.h"

#include <nlohmann/json.hpp>

#include "account/AccountScreens.h"
#include "account/AppleLoginManager.h"
#include "account/FacebookManager.h"
#include "account/GoogleLoginManager.h"
#include "account/LanguageBG.h"
#include "core/GameManager.h"
#include "core/UserPrefs.h"
#include "core/links/Link.h"
#include "core/links/ScreensLink.h"
#include "core/protocol/Constants.h"
#include "net/rest/NetworkManager.h"
#include "platform/engine/Console.h"
#include "platform/engine/Registry.h"
#include "platform/engine/Resources.h"
#include "platform/engine/Scene.h"
#include "platform/engine/SceneObject.h"
#include "platform/settings/SystemInfo.h"
#include "platform/text/ArabicShaper.h"
#include "platform/text/Localization.h"
#include "platform/widgets/Button.h"
#include "platform/widgets/Camera.h"
#include "platform/widgets/Label.h"
#include "platform/widgets/UIRoot.h"
#include "platform/widgets/tween/SpringPosition.h"
#include "services/AppEventsManager.h"
#include "services/GAManager.h"
#include "services/store/IAPStoreFactory.h"
#include "ui/dialogs/GenericDialogueBox.h"

using account_screens::ClickSound;

namespace {

using Lang = UserPrefs::LangTypeEnum;

void GoHome() {
  if (GameManager* manager = GameManager::Instance())
    manager->ChangeState(GameManager::GameState::GAMESELECTIONSCREEN);
}

void SendLogin(std::string_view accountType, int memberId) {
  if (AppEventsManager* events = AppEventsManager::Instance())
    events->SendLogin(accountType, std::to_string(memberId));
}

void SendSignUp(std::string_view accountType, int memberId) {
  AppEventsManager::SendSignUp(accountType, std::to_string(memberId));
}

void ShowWelcomePopup() {
  platform::SceneObject* root = platform::Scene::FindWithTag("DialogueUI");
  if (!root || !platform::Resources::Instantiate("MenusPrefab/WelcomePopup", root))
    platform::Console::Warning("LoginScreen: no welcome popup (no \"DialogueUI\" root or no layout)");
}

void ReportDeepLink() {
  if (FacebookManager* facebook = FacebookManager::Instance()) facebook->SendFBCampaingDeepLink();
}

}  // namespace

// The suffix keeps the providers apart: id 42 ends in @GOOGLE.user here and in @APPLE.user in
// AppleAccount, so equal ids never meet in one account. Changing a suffix would make later logins
// miss the accounts registered with the old one.
LoginScreen::ProviderAccount LoginScreen::GoogleAccount(const std::string& userId,
                                                        const std::string& displayName) {
  return {userId + "@GOOGLE.user", NetworkManager::GetSha256FromString(userId), displayName};
}

LoginScreen::ProviderAccount LoginScreen::AppleAccount(const std::string& userIdentifier,
                                                       const std::optional<std::string>& givenName,
                                                       const std::optional<std::string>& familyName) {
  // The parts are joined with nothing between them: Ab and Cd give AbCd, and Ab with no family
  // name gives Ab. Parts that are present but empty also end up as Guest, since the joined text is
  // tested.
  std::string name = givenName.value_or("") + familyName.value_or("");
  if (name.empty()) name = "Guest";
  return {userIdentifier + "@APPLE.user", NetworkManager::GetSha256FromString(userIdentifier), name};
}

// Token carries the device identifier, the same value GuestLoginBody sends as DeviceId. That
// pairing lets GuestPlay turn a refused second sign-up into a login to the guest account this
// device already has.
std::string LoginScreen::GuestSignUpBody() {
  nlohmann::ordered_json body;
  body["LanguageId"] = std::to_string(GameManager::GetLanguageId());
  body["SourceAppId"] = std::to_string(GameManager::GetSourceAppId());
  body["Gender"] = 1;
  body["Token"] = platform::SystemInfo::deviceUniqueIdentifier();
  // The replace handler puts U+FFFD in place of invalid UTF-8, where the library's default would
  // throw out of the routine that builds the request.
  return body.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

std::string LoginScreen::GuestLoginBody() {
  nlohmann::ordered_json body;
  body["Username"] = "";
  body["Email"] = "";
  body["Password"] = "";
  body["FbId"] = 0;
  body["DeviceId"] = platform::SystemInfo::deviceUniqueIdentifier();
  return body.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

std::string LoginScreen::ProviderLoginBody(const ProviderAccount& account) {
  nlohmann::ordered_json body;
  body["Username"] = "";
  body["Email"] = account.email;
  body["Password"] = account.password;
  body["FbId"] = 0;
  body["DeviceId"] = "";
  return body.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

// Email and Password must be the values ProviderLoginBody sends, because the next sign-in finds
// the account by them. ordered_json keeps the order of assignment, so moving a line here changes
// the order sent.
std::string LoginScreen::ProviderRegistrationBody(const ProviderAccount& account) {
  nlohmann::ordered_json body;
  body["Email"] = account.email;
  body["LanguageId"] = "1";  // whatever the interface language
  body["SourceAppId"] = std::to_string(GameManager::GetSourceAppId());
  body["Password"] = account.password;
  body["ScreenName"] = account.displayName;
  body["FacebookId"] = -1;
  body["Gender"] = 1;
  body["ReceiveEmails"] = 1;
  return body.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

LoginScreen* LoginScreen::Find() {
  return platform::Scene::FindObjectOfType<LoginScreen>();
}

// Skips a button the layout leaves out. The callback holds this as a plain pointer, so it suits
// buttons that live no longer than the screen.
void LoginScreen::Bind(const platform::Ref<platform::Button>& button, void (LoginScreen::*handler)()) {
  if (platform::Button* b = button.get()) b->onClick.Add([this, handler] { (this->*handler)(); });
}

void LoginScreen::Start() {
  GAManager::DesignEvent("GUI:LoginScreen:Init");
  // Developer mode as it is now: switching it later changes nothing until the next login screen.
  const bool dev = GameManager::isDevMode();
  // Registration goes with the account sign-in.
  for (const auto* account : {&KolvisaLogin, &SignUpBtn})
    if (platform::Button* b = account->get()) b->object().SetActive(dev);
  if (platform::Button* b = AppleBtn.get()) b->object().SetActive(false);
  // The developer switches would point the client at the developer environment: developers only.
  for (const auto* sw : {&isDevBtn, &isFriendsBtn})
    if (platform::Button* b = sw->get()) b->object().SetActive(dev);
  if (platform::Button* b = isDevBtn.get()) SetCaption(*b, UserPrefs::isDev == 1 ? "Is Dev" : "Is Live");
  if (platform::Button* b = isFriendsBtn.get())
    SetCaption(*b, UserPrefs::isFriendsOpen == 1 ? "Is On" : "Is Off");
  Link<ScreensLink>::Call("SetHomeScreenConnect", "the home screen's socket connection after the login",
                          [](ScreensLink& screens) { screens.SetHomeScreenConnect(true); });
  SetLanguage();
  const float width = Width();
  for (const auto* panel : {&SignUpPanel, &SignInPanel})
    if (platform::SceneObject* p = panel->get()) {
      p->transform().SetLocalPosition({width, 0, 0});
      p->SetActive(false);
    }
  // The token lets OnDestroy remove this handler. It captures this, so a chooser that outlived the
  // screen would otherwise call into a destroyed object.
  if (LanguageBG* chooser = LanguagePanel.get())
    languageToken_ = chooser->OnLanguageSelected.Add([this] {
      if (platform::SceneObject* buttons = loginPanel.get()) buttons->SetActive(true);
      SetLanguage();
    });
  const bool chosen = UserPrefs::LangType != Lang::None;
  if (platform::SceneObject* buttons = loginPanel.get()) buttons->SetActive(chosen);
  if (LanguageBG* chooser = LanguagePanel.get()) chooser->object().SetActive(!chosen);

  Bind(GuestBtn, &LoginScreen::GuestBtnClicked);
  Bind(FacebookBtn, &LoginScreen::FacebookBtnClicked);
  Bind(GoogleBtn, &LoginScreen::GoogleBtnClicked);
  Bind(AppleBtn, &LoginScreen::AppleBtnClicked);
  Bind(SignUpBtn, &LoginScreen::SignUpBtnClicked);
  Bind(KolvisaLogin, &LoginScreen::LoginBtnClicked);
  Bind(LanguageBtn, &LoginScreen::LanguageBtnClicked);
  Bind(SoundBtn, &LoginScreen::SoundBtnClicked);
  Bind(isDevBtn, &LoginScreen::isDevClicked);
  Bind(isFriendsBtn, &LoginScreen::isFriendsModeClicked);
}

void LoginScreen::Update() {
  if (!hasGoogleData.load(std::memory_order_acquire)) return;
  // Cleared before the routine starts, so one result gives one login and not one per frame.
  // UserLoginOrCreate takes its strings by value and no longer depends on these members after the
  // call.
  hasGoogleData.store(false, std::memory_order_relaxed);
  StartRoutine(UserLoginOrCreate(googlePass, googleEmail, googleDisplayName));
}

void LoginScreen::OnDestroy() {
  if (LanguageBG* chooser = LanguagePanel.get()) chooser->OnLanguageSelected.Remove(languageToken_);
  if (GoogleLoginManager* google = GoogleLoginManager::Instance()) google->OnLogin.Remove(googleToken_);
  if (AppleLoginManager* apple = AppleLoginManager::Instance()) apple->OnLogin.Remove(appleToken_);
  // Leaving without an account forgets the language, so the next start asks for it again.
  const bool signedUp = UserPrefs::SignUp && UserPrefs::SignUp->Success;
  // Either sign is enough to keep the language: a successful sign-up record or a member id above
  // 0. With neither, LangType returns to None, the value Start tests when it chooses between the
  // buttons and the chooser.
  if (signedUp || UserPrefs::MemberInfo.Id > 0) return;
  UserPrefs::LangType = Lang::None;
  UserPrefs::Save();
}

float LoginScreen::Width() const {
  return account_screens::PanelWidth(object());
}

platform::SceneObject* LoginScreen::UiRoot() {
  return account_screens::TopRoot(object());
}

void LoginScreen::SetCaption(platform::Button& button, std::string_view text) {
  platform::SceneObject* child = button.object().FindChild("isDevLbl");
  if (platform::Label* label = child ? child->GetComponent<platform::Label>() : nullptr)
    label->SetText(std::string(text));
}

// --- Language

void LoginScreen::SetLanguage() {
  // langLbl2 copies its text from langLbl, so without langLbl neither caption is set. A LangType
  // of None counts as not English and shows the English name, which matches LanguageBtnClicked
  // switching None to EN.
  platform::Label* caption = langLbl.get();
  if (!caption) return;
  if (UserPrefs::LangType == Lang::EN)
    caption->SetText(platform::ArabicShaper::Shape(platform::Localization::Get("arabic_lang")));
  else
    caption->SetText(platform::Localization::Get("english_lang"));
  if (platform::Label* copy = langLbl2.get()) copy->SetText(caption->Text());
}

void LoginScreen::LanguageBtnClicked() {
  GameManager::PlayClickSound();
  if (UserPrefs::LangType != Lang::EN) {
    GAManager::DesignEvent("GUI:LoginScreen:LanguageBtn:EN");
    UserPrefs::ChangeLanguage(Lang::EN);
    GAManager::SetLanguage(Lang::EN);
  } else {
    GAManager::DesignEvent("GUI:LoginScreen:LanguageBtn:AR");
    UserPrefs::ChangeLanguage(Lang::AR);
    GAManager::SetLanguage(Lang::AR);
  }
  SetLanguage();
  UserPrefs::Save();
}

void LoginScreen::StartAnimation() {
  if (LanguageBG* chooser = LanguagePanel.get()) chooser->OnStartAnimation();
}

void LoginScreen::SoundBtnClicked() {
  ClickSound("GUI:LoginScreen:SoundBtn");
}

// --- Panels

void LoginScreen::ShowPanel(platform::SceneObject* panel) {
  // The two springs run together: with a width of 1024 this screen heads for x = -1024 while the
  // panel comes to 0 from x = 1024, where Start parked it. A null panel leaves the screen in
  // place.
  if (!panel) return;
  panel->SetActive(true);
  platform::SpringPosition::Begin(object(), {-Width(), 0, 0}, 50);
  platform::SpringPosition::Begin(*panel, {0, 0, 0}, 10);
}

void LoginScreen::SignUpBtnClicked() {
  ClickSound("GUI:LoginScreen:SignupBtn");
  ShowPanel(SignUpPanel.get());
}

void LoginScreen::LoginBtnClicked() {
  ClickSound("GUI:LoginScreen:LoginBtn");
  ShowPanel(SignInPanel.get());
}

// --- Developer switches

void LoginScreen::isDevClicked() {
  GameManager::PlayClickSound();
  // Read before the flip, since the event and the caption both follow from the old state. From 1,
  // the event ends in IsLiveNow, isDev becomes 0 and the caption reads Is Live.
  const bool wasDev = UserPrefs::isDev == 1;
  GAManager::DesignEvent(wasDev ? "GUI:LoginScreen:isDevBtn:IsLiveNow" : "GUI:LoginScreen:isDevBtn:IsDevNow");
  UserPrefs::isDev = wasDev ? 0 : 1;
  if (platform::Button* b = isDevBtn.get()) SetCaption(*b, wasDev ? "Is Live" : "Is Dev");
  UserPrefs::SaveState();
}

void LoginScreen::isFriendsModeClicked() {
  GameManager::PlayClickSound();
  const bool wasOpen = UserPrefs::isFriendsOpen == 1;
  GAManager::DesignEvent(wasOpen ? "GUI:LoginScreen:isFriendsBtn:IsOff"
                                 : "GUI:LoginScreen:isFriendsBtn:IsOn");
  UserPrefs::isFriendsOpen = wasOpen ? 0 : 1;
  if (platform::Button* b = isFriendsBtn.get()) SetCaption(*b, wasOpen ? "Is Off" : "Is On");
  UserPrefs::SaveFriendModeState();
}

// --- Dialogs

void LoginScreen::ShowFailure(std::string_view messageKey) {
  ShowFailureText(platform::Localization::Get(messageKey));
}

// Takes finished text, so a message from the service can be shown as it is; ShowFailure looks up a
// term first. The callback tests a Ref because the screen may be gone when the player closes the
// dialog.
void LoginScreen::ShowFailureText(const std::string& message) {
  platform::Ref<LoginScreen> self(this);
  GenericDialogueBox* dialog = account_screens::ShowFailed(message, [self](GenericDialogueBox& box) {
    if (LoginScreen* screen = self.get()) screen->okClick(box);
  });
  if (dialog) dialog->object().SetName("DialogueBox");
}

// Completes the failure paths: they switch colliders off on this object, and this switches them on
// from the top root. Without it the buttons would stay dead after a failure.
void LoginScreen::okClick(GenericDialogueBox& /*dialog*/) {
  GAManager::DesignEvent("GUI:LoginScreen:DialogueBox:" + object().name());
  GameManager::EnableColliders(UiRoot(), true);
}

void LoginScreen::LoginFailureDialog() {
  GameManager::EnableColliders(&object(), false);
  DestroyLoading();
  // No error record counts as 0 and gets the general term. For example, 3 asks for a user name and
  // password, 5 reports a banned member and 8 falls back to the general term. UserLoginOrCreate
  // answers 1 by registering, so that number does not arrive from there.
  const int number = UserPrefs::Error ? UserPrefs::Error->ErrorNo : 0;
  std::string_view key = "ENTER_CORRECT_LOGIN_DATA";
  if (number >= 1 && number <= 4) key = "ENTER_USERNAME_AND_PASSWORD";
  if (number == 5) key = "SIGNIN_MEMBER_BANNED";
  UserPrefs::Error.reset();
  ShowFailure(key);
}

// --- Guest play

void LoginScreen::GuestBtnClicked() {
  ClickSound("GUI:LoginScreen:GuestPlayBtn");
  StartRoutine(GuestPlay());
}

// Asks the service to create a guest without first checking whether this device has one. The
// answer then decides between the welcome steps, a login through LoginUser and a failure dialog.
platform::Routine LoginScreen::GuestPlay() {
  GameManager::EnableColliders(&object(), false);
  ShowLoading();
  UserPrefs::isGuest = true;
  co_await StartRoutine(NetworkManager::RequestWithBody(Constants::CREATE_USER_GUEST, GuestSignUpBody()));
  // A copy, because the shared record could be replaced while the routine is suspended in a later
  // request. An empty optional ends in the failure dialog.
  const std::optional<SignUpBO> signUp = UserPrefs::SignUp;
  if (signUp && signUp->Success) {
    UserPrefs::SetMemberId(signUp->Id);
    co_await StartRoutine(RefreshMember(signUp->Id, false));
    UserPrefs::SaveId();
    // The state changes before the popup is created. ShowWelcomePopup looks up its root when
    // called, so the popup goes under the root present after the change.
    GoHome();
    SendSignUp("guest", UserPrefs::MemberId());
    GAManager::DesignEvent("GUI:Account_created");
    ReportDeepLink();
    ShowWelcomePopup();
    GameManager::HelpDeskLogin();
    co_return;
  }
  // Matched letter for letter, full stop included; other wording falls through to LOGIN_ERROR.
  if (signUp && signUp->ErrorMessage == "Token already exists.") {
    UserPrefs::GuestUserExist = true;
    co_await StartRoutine(LoginUser());
    co_return;
  }
  DestroyLoading();
  ShowFailure("LOGIN_ERROR");
}

// Continues GuestPlay for a known guest and does nothing unless GuestUserExist is set, so the flag
// must be raised before the call. The loading sign is already up by then, and both the refused and
// the successful login take it down.
platform::Routine LoginScreen::LoginUser() {
  if (!UserPrefs::GuestUserExist) co_return;
  co_await StartRoutine(
      NetworkManager::RequestWithBody(Constants::API_LOGIN_URL, GuestLoginBody(), false, false, true));
  if (!UserPrefs::LoggedIn) {
    GameManager::EnableColliders(&object(), false);
    DestroyLoading();
    ShowFailure("LOGIN_ERROR");
    co_return;
  }
  IAPStoreFactory::GetStore().VerifySubscriptions();
  co_await StartRoutine(RefreshMember(UserPrefs::GuestUserId, false));
  SendLogin("guest", UserPrefs::GuestUserId);
  UserPrefs::Save();
  GameManager::HelpDeskLogin();
  GameManager::EnableColliders(UiRoot(), true);
  DestroyLoading();
  GoHome();
}

platform::Routine LoginScreen::RefreshMember(int memberId, bool withCloset) {
  co_await StartRoutine(
      NetworkManager::Request(Constants::GET_MEMBER_BY_ID, memberId, true, true, "Private", false, true));
  if (withCloset) co_await StartRoutine(NetworkManager::Request(Constants::GET_CLOSET_FOR_MEMBER, memberId));
}

// --- Providers

void LoginScreen::GoogleBtnClicked() {
  ClickSound("GUI:LoginScreen:GoogleBtn");
  GoogleLoginManager* google = GoogleLoginManager::Instance();
  if (!google) return;
  // Handlers from earlier attempts are dropped first, so a login that was abandoned and tried
  // again still reports once. Subscribing comes before Login, or a result delivered straight away
  // would find no handler.
  google->OnLogin.Clear();
  googleToken_ = google->OnLogin.Add([this] { OnGoogleLogedIn(); });
  google->Login();
}

// Stores the result and leaves the routine to Update, because network and interface work must not
// start from another thread.
void LoginScreen::OnGoogleLogedIn() {
  GoogleLoginManager* google = GoogleLoginManager::Instance();
  if (!google) return;
  google->OnLogin.Remove(googleToken_);
  const ProviderAccount account = GoogleAccount(google->Id, google->DisplayName);
  // The development log only; the derived password never appears.
  platform::Console::Log("GOOGLE DATA >>> " + account.displayName + " / " + account.email);
  googleDisplayName = account.displayName;
  googlePass = account.password;
  googleEmail = account.email;
  hasGoogleData.store(true, std::memory_order_release);
}

void LoginScreen::AppleBtnClicked() {
  ClickSound("GUI:LoginScreen:AppleBtn");
  AppleLoginManager* apple = AppleLoginManager::Instance();
  if (!apple) return;
  apple->OnLogin.Clear();
  appleToken_ = apple->OnLogin.Add([this] { OnAppleLoggedIn(); });
  apple->Login();
}

// Starts the routine directly, with no flag in between as for Google. Absent LoginData ends it
// without a dialog; AppleBtnClicked put up no loading sign and switched no colliders off, so
// nothing has to be undone.
void LoginScreen::OnAppleLoggedIn() {
  AppleLoginManager* apple = AppleLoginManager::Instance();
  if (!apple) return;
  apple->OnLogin.Remove(appleToken_);
  if (!apple->LoginData) return;
  const auto& data = *apple->LoginData;
  const ProviderAccount account = AppleAccount(data.User, data.GivenName, data.FamilyName);
  platform::Console::Log("APPLE DATA >>> " + account.displayName + " / " + account.email);
  StartRoutine(UserLoginOrCreate(account.password, account.email, account.displayName));
}

// The strings come by value because the routine goes on after its caller has returned; references
// to the caller's strings would dangle after the first wait. They are kept until the end, as
// registration reuses the e-mail and password the login was refused for.
platform::Routine LoginScreen::UserLoginOrCreate(std::string pass, std::string email,
                                                 std::string displayName) {
  ShowLoading();
  const ProviderAccount account{std::move(email), std::move(pass), std::move(displayName)};
  co_await StartRoutine(NetworkManager::RequestWithBody(Constants::API_LOGIN_URL, ProviderLoginBody(account),
                                                        true, false, false));
  if (UserPrefs::LoggedIn) {
    const int id = UserPrefs::MemberId();
    co_await StartRoutine(RefreshMember(id, true));
    SendLogin("kolvisa_account", id);
    UserPrefs::Save();
    GameManager::EnableColliders(UiRoot(), true);
    DestroyLoading();
    GoHome();
    co_return;
  }
  // Error 1 alone leads on to registration. A refusal without a record, or with 5 for instance,
  // stops here with a dialog, so a banned member does not get a new account.
  if (!UserPrefs::Error || UserPrefs::Error->ErrorNo != 1) {
    LoginFailureDialog();
    co_return;
  }
  co_await StartRoutine(
      NetworkManager::RequestWithBody(Constants::CREATE_NEW_MEMBER, ProviderRegistrationBody(account), true));
  const std::optional<SignUpBO> signUp = UserPrefs::SignUp;
  if (!signUp || !signUp->Success) {
    // The service's own reason: the login's error 1 would tell the player to type a name.
    GameManager::EnableColliders(&object(), false);
    DestroyLoading();
    UserPrefs::Error.reset();
    const std::string reason = signUp && !signUp->ErrorMessage.empty()
                                   ? signUp->ErrorMessage
                                   : platform::Localization::Get("LOGIN_ERROR");
    ShowFailureText(reason);
    co_return;
  }
  // Guest play may have set isGuest earlier on this screen, so it is cleared here. MemberInfo.Id
  // above 0 also tells OnDestroy to keep the chosen language.
  UserPrefs::isGuest = false;
  UserPrefs::SetMemberId(signUp->Id);
  UserPrefs::MemberInfo.Id = signUp->Id;
  co_await StartRoutine(RefreshMember(signUp->Id, false));
  UserPrefs::SaveId();
  GoHome();
  ShowWelcomePopup();
  SendSignUp("kolvisa_account", UserPrefs::MemberId());
  GAManager::DesignEvent("GUI:Account_created");
  ReportDeepLink();
  DestroyLoading();
}

// --- Facebook

void LoginScreen::FacebookBtnClicked() {
  // AssociateFB is set before the manager is called, so the connection starts as a login. No
  // handler for the outcome is registered here.
  ClickSound("GUI:LoginScreen:FacebookBtn");
  UserPrefs::AssociateFB = false;  // a login, not a link of the current account
  GameManager::EnableColliders(&object(), false);
  ShowLoading();
  if (FacebookManager* facebook = FacebookManager::Instance()) facebook->ConnectViaFacbook();
}

REGISTER_COMPONENT(LoginScreen, langLbl, langLbl2, AppleBtn, KolvisaLogin, loginPanel, SignUpPanel,
                   SignInPanel, LanguagePanel, cam, GuestBtn, FacebookBtn, GoogleBtn, SignUpBtn, LanguageBtn,
                   SoundBtn, isDevBtn, isFriendsBtn);

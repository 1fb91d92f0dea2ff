// The login screen as a new player meets it, against a loopback game service: the first start's
// language chooser, guest play (a new account, or the device's existing one), the providers'
// log-in-or-register road, and the e-mail sign-in panel's checks, requests and refusals.
#include "account/LoginScreen.h"

#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "account/GoogleLoginManager.h"
#include "account/SignInPanel.h"
#include "core/GameManager.h"
#include "core/UserPrefs.h"
#include "platform/engine/Console.h"
#include "platform/engine/Resources.h"
#include "platform/engine/Scene.h"
#include "platform/engine/SceneObject.h"
#include "platform/net/Http.h"
#include "platform/settings/Settings.h"
#include "platform/settings/SystemInfo.h"
#include "platform/storage/Prefs.h"
#include "platform/text/Localization.h"
#include "platform/widgets/Button.h"
#include "platform/widgets/InputField.h"
#include "platform/widgets/Label.h"
#include "services/store/IAPStore.h"
#include "tests/account/LoginScreenFixture.h"
#include "tests/support/LoopbackHttpServer.h"
#include "tests/support/LoopbackRestSettings.h"
#include "tests/support/TestEngine.h"
#include "ui/dialogs/GenericDialogueBox.h"

namespace {

using namespace login_screen_tests;  // NOLINT(google-build-using-namespace)

// Plays the login roads from a button press to the game's home screen or a dialog, with a loopback
// server in the service's place. A test scripts the replies first, opens the screen in a given
// language, presses buttons by scene path and settles until no request is open. It then reads the
// recorded requests, the game state, the stored settings and the dialog shown. Table-driven tests
// reuse one scene and server, so each pass resets the server at its start and destroys its screen
// at its end. Static counters and preferences outlive a pass and are compared with a value taken
// before the press, or set anew.
TEST_F(LoginScreenTest, AFirstStartShowsOnlyTheChooserAndEnglishThenGuestCreatesTheAccount) {
  Open(Lang::None);
  EXPECT_TRUE(Shown("LoginScreen(Clone)/LoginPanel/LanguagePanel"));
  EXPECT_FALSE(Shown("LoginScreen(Clone)/LoginPanel/Buttons"));

  Press("LoginScreen(Clone)/LoginPanel/LanguagePanel/EnglishBtn");
  EXPECT_EQ(UserPrefs::LangType, Lang::EN);
  EXPECT_TRUE(Shown("LoginScreen(Clone)/LoginPanel/Buttons"));
  EXPECT_FALSE(screen->langLbl->Text().empty());
  EXPECT_NE(screen->langLbl->Text(), Text("english_lang")) << "the toggle names the other language";
  EXPECT_EQ(screen->langLbl2->Text(), screen->langLbl->Text());

  http.Reply("POST", "/v0.1/members/createnewguest", Json("321"));  // a new member is answered by its id
  // Replies are matched by method and path without the query; the query is checked separately,
  // through the recorded target.
  http.Reply("GET", "/v0.1/members/321", Json(kMember));
  Press("LoginScreen(Clone)/LoginPanel/Buttons/GuestBtn");
  Settle();

  const std::vector<RecordedRequest> posts = Requests("POST");
  ASSERT_EQ(posts.size(), 1U);
  EXPECT_EQ(posts[0].path, "/v0.1/members/createnewguest");
  // Compared as an exact string, so the order of the fields counts too. The service's number for
  // English is "1", although the client's own setting stores English as 0.
  EXPECT_EQ(posts[0].body, R"({"LanguageId":"1","SourceAppId":"11","Gender":1,"Token":")" +
                               platform::SystemInfo::deviceUniqueIdentifier() + "\"}");
  // Nobody is signed in yet when the account is created, so the request carries no key.
  EXPECT_EQ(posts[0].Header("AuthorizationKey"), "");
  const std::vector<RecordedRequest> gets = Requests("GET");
  ASSERT_EQ(gets.size(), 1U) << "no closet on the welcome road";
  EXPECT_EQ(gets[0].target, kMemberTarget);

  EXPECT_EQ(manager->GetCurrentGameState(), GameState::GAMESELECTIONSCREEN);
  EXPECT_EQ(UserPrefs::MemberId(), 321);
  // The popup marks a newly created account; a guest who logs in to an existing one does not get
  // it.
  EXPECT_NE(platform::Scene::Find("DialogueUI/WelcomePopup(Clone)"), nullptr);
  EXPECT_TRUE(console.Contains("GUI:Account_created"));
  EXPECT_EQ(IAPStore::verifySubscriptionsCalls, 0) << "a new guest has nothing to verify";
  EXPECT_EQ(platform::Prefs::GetInt("MemberId"), 321);
}

TEST_F(LoginScreenTest, AGuestWhoseDeviceHasAnAccountLogsInWithoutThePopup) {
  struct Case {
    const char* name;
    const char* loginReply;
    bool home;
  } cases[] = {{"the login answers", R"({"MemberId":321,"Token":"t"})", true},
               {"the login is refused", R"({"Error":{"ErrorCode":"3","Message":"no"}})", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    http.Reset();
    Open(Lang::EN);
    // Error 12 on creation is not shown as a failure: it sends the client on to a guest login with
    // the same device id. That makes two POSTs, creation first and authentication second, in both
    // cases.
    http.Reply("POST", "/v0.1/members/createnewguest",
               Json(R"({"Error":{"ErrorCode":"12","Message":"Token already exists."}})"));
    http.Reply("POST", "/v0.1/authentication/", Json(c.loginReply));
    http.Reply("GET", "/v0.1/members/321", Json(kMember));
    // The counter is static and keeps growing across cases and tests, so only its increase over
    // this value means anything.
    const int verified = IAPStore::verifySubscriptionsCalls;
    Press("LoginScreen(Clone)/LoginPanel/Buttons/GuestBtn");
    Settle();
    const std::vector<RecordedRequest> posts = Requests("POST");
    ASSERT_EQ(posts.size(), 2U);
    EXPECT_EQ(posts[1].target, kGuestLoginTarget);
    // The device id alone identifies the guest. The other credentials are still sent, empty, and
    // FbId is the number 0 rather than a string.
    EXPECT_EQ(posts[1].body, R"({"Username":"","Email":"","Password":"","FbId":0,"DeviceId":")" +
                                 platform::SystemInfo::deviceUniqueIdentifier() + "\"}");
    EXPECT_EQ(platform::Scene::Find("DialogueUI/WelcomePopup(Clone)"), nullptr);
    if (c.home) {
      EXPECT_EQ(manager->GetCurrentGameState(), GameState::GAMESELECTIONSCREEN);
      EXPECT_EQ(IAPStore::verifySubscriptionsCalls, verified + 1);
      ASSERT_EQ(Requests("GET").size(), 1U);
      EXPECT_EQ(Requests("GET")[0].target, kMemberTarget);
    } else {
      EXPECT_EQ(DialogMessage(), Text("LOGIN_ERROR"));
      // The flag is still set after the refused login, so the device's existing account is not
      // forgotten.
      EXPECT_TRUE(UserPrefs::GuestUserExist);
    }
    // The next case opens another screen at the same scene path, so this one must be gone before
    // anything is looked up by path again.
    for (SceneObject* o : {root, platform::Scene::Find("DialogueUI/DialogueBox")})
      if (o) platform::Destroy(o);
    engine.RunFrames(2);
  }
}

TEST_F(LoginScreenTest, EmailSignInChecksLocallyThenSendsByKindAndNamesEachRefusal) {
  // The first three rows fail the local check and send nothing. In the rest an identifier with an
  // @ goes out as an e-mail and one without as a user name, even "two words". Error 5 names the
  // ban, 2 asks for both fields again and 9 gets the general message. A reply with a token but no
  // MemberId is a refusal as well, although it carries no error.
  struct Case {
    const char* identifier;
    const char* password;
    const char* reply;  // null: nothing may be sent
    bool offline;
    const char* sentAs;      // "Email" or "Username"
    const char* messageKey;  // null: signed in
  } cases[] = {
      {"", "", nullptr, false, "", "ENTER_USERNAME_AND_PASSWORD"},
      {"", "pw", nullptr, false, "", "ENTER_USERNAME"},
      {"noor", "", nullptr, false, "", "ENTER_PASSWORD"},
      {"noor_7", "pw", R"({"Error":{"ErrorCode":"2","Message":"x"}})", false, "Username",
       "ENTER_USERNAME_AND_PASSWORD"},
      {"noor@example.com", "p\"w", R"({"Error":{"ErrorCode":"5","Message":"x"}})", false, "Email",
       "SIGNIN_MEMBER_BANNED"},
      {"noor@example.com", "pw", nullptr, true, "Email", "INTERNET_CONNECTIVITY"},
      {"two words", "pw", R"({"Error":{"ErrorCode":"9","Message":"x"}})", false, "Username",
       "ENTER_CORRECT_LOGIN_DATA"},
      {"noor", "pw", R"({"Token":"t"})", false, "Username", "ENTER_CORRECT_LOGIN_DATA"},
      {"noor@example.com", "pw", R"({"MemberId":321,"Token":"t"})", false, "Email", nullptr},
  };
  GameManager::SetIsDevMode(true);  // the account sign-in button is a developer's
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.identifier) + " / " + c.password);
    // Clears what earlier cases sent, so the request counts below belong to this case alone.
    http.Reset();
    // Set on every pass, not only for the offline row, because the override would otherwise stay
    // in force for the rows after it.
    platform::Settings::Override("Network", c.offline ? "offline" : "wifi");
    Open(Lang::EN);
    if (c.reply) http.Reply("POST", "/v0.1/authentication/", Json(c.reply));
    http.Reply("GET", "/v0.1/members/321", Json(kMember));
    http.Reply("GET", "/v0.1/members/321/closet", Json(R"({"Id":321,"Items":[]})"));
    const int verified = IAPStore::verifySubscriptionsCalls;
    Press("LoginScreen(Clone)/LoginPanel/Buttons/KolvisaLogin");
    engine.Step(1);
    auto* panel = platform::Scene::Find("LoginScreen(Clone)/SignInPanel")->GetComponent<SignInPanel>();
    panel->EmailInput->SetValue(c.identifier);
    panel->Password->SetValue(c.password);
    Press("LoginScreen(Clone)/SignInPanel/Frame/LoginBtn");
    Settle();
    const std::vector<RecordedRequest> posts = Requests("POST");
    // The offline row is judged by its dialog only; nothing is claimed here about its requests.
    if (!c.reply && !c.offline) {
      EXPECT_TRUE(posts.empty());
    } else if (!c.offline) {
      ASSERT_EQ(posts.size(), 1U);
      const bool email = std::string(c.sentAs) == "Email";
      EXPECT_EQ(posts[0].target, std::string("/v0.1/authentication/?IsEmailAuthentication=") +
                                     (email ? "True" : "False") + "&IsKeepLoggedInToken=False&isGuest=False");
      // The expected body comes from the panel's own function, so this proves that the typed text
      // and the chosen kind reach the request unchanged, not what the JSON looks like.
      EXPECT_EQ(posts[0].body, SignInPanel::Body(email, c.identifier, c.password));
    }
    if (c.messageKey) {
      EXPECT_EQ(DialogMessage(), Text(c.messageKey));
      EXPECT_FALSE(UserPrefs::Error.has_value()) << "a retry reads its own number";
      EXPECT_EQ(panel->EmailInput->value(), c.identifier) << "what was typed stays";
    } else {
      EXPECT_EQ(manager->GetCurrentGameState(), GameState::GAMESELECTIONSCREEN);
      EXPECT_EQ(IAPStore::verifySubscriptionsCalls, verified + 1);
      // An account sign-in reads the member first and the closet second, whereas the guest roads
      // read only the member.
      ASSERT_EQ(Requests("GET").size(), 2U);
      EXPECT_EQ(Requests("GET")[0].target, kMemberTarget);
      EXPECT_EQ(Requests("GET")[1].target, "/v0.1/members/321/closet?forQuorin=true");
    }
    for (SceneObject* o : {root, platform::Scene::Find("DialogueUI/DialogueBox(Clone)")})
      if (o) platform::Destroy(o);
    engine.RunFrames(2);
  }
}

TEST_F(LoginScreenTest, AGoogleResultFromAnotherThreadRegistersANewAccountOrShowsTheRefusal) {
  struct Case {
    const char* name;
    const char* signUpReply;
    const char* expected;  // the dialog's text; null: the welcome road
  } cases[] = {
      {"registered", "321", nullptr},
      {"refused with a reason", R"({"Error":{"ErrorCode":"12","Message":"E-mail in use"}})", "E-mail in use"},
      {"refused without one", R"({"Error":{"ErrorCode":"99"}})", nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    http.Reset();
    Open(Lang::AR);
    // The provider road tries to log in first. This refusal means there is no such account yet and
    // leads to the sign-up, so both replies are needed and the POSTs come in that order.
    http.Reply("POST", "/v0.1/authentication/", Json(R"({"Error":{"ErrorCode":"1","Message":"none"}})"));
    http.Reply("POST", "/v0.1/members/", Json(c.signUpReply));
    http.Reply("GET", "/v0.1/members/321", Json(kMember));
    // The press has to come before the sign-in, since it is what puts the screen's handler on the
    // login event; a result raised earlier would not reach it.
    Press("LoginScreen(Clone)/LoginPanel/Buttons/GoogleBtn");
    std::thread provider([] { GoogleLoginManager::Instance()->SimulateSignIn("g-77", "Sa\"m\\"); });
    // The event is raised on the provider's thread and its handlers have run by the time the
    // thread ends. Joining first means that Settle starts with the result already delivered.
    provider.join();
    Settle();
    const std::vector<RecordedRequest> posts = Requests("POST");
    ASSERT_EQ(posts.size(), 2U);
    // The account is worked out again from the same id and name. This can match only because the
    // derived password depends on nothing that changes between calls.
    const LoginScreen::ProviderAccount account = LoginScreen::GoogleAccount("g-77", "Sa\"m\\");
    EXPECT_EQ(posts[0].body, LoginScreen::ProviderLoginBody(account));
    EXPECT_EQ(posts[1].target, "/v0.1/members/?Referred=false&IsAutoVerified=True");
    EXPECT_NE(posts[1].body.find(R"("LanguageId":"1")"), std::string::npos) << "even in Arabic";
    EXPECT_NE(posts[1].body.find(R"("ScreenName":"Sa\"m\\")"), std::string::npos) << posts[1].body;
    EXPECT_FALSE(console.Contains(account.password)) << "the derived password is never logged";
    // Two rows have a null expected text, so the row's name has to tell them apart: "registered"
    // reaches the home screen, while the refusal without a message falls back to LOGIN_ERROR.
    const bool registered = std::string(c.name) == "registered";
    if (registered) {
      EXPECT_EQ(manager->GetCurrentGameState(), GameState::GAMESELECTIONSCREEN);
      EXPECT_NE(platform::Scene::Find("DialogueUI/WelcomePopup(Clone)"), nullptr);
    } else {
      EXPECT_EQ(DialogMessage(), c.expected ? std::string(c.expected) : Text("LOGIN_ERROR"));
    }
    for (SceneObject* o : {root, platform::Scene::Find("DialogueUI/DialogueBox"),
                           platform::Scene::Find("DialogueUI/WelcomePopup(Clone)")})
      if (o) platform::Destroy(o);
    engine.RunFrames(2);
  }
}

TEST_F(LoginScreenTest, ProviderAccountsKeepTheFormsTheServiceKnows) {
  const LoginScreen::ProviderAccount google = LoginScreen::GoogleAccount("117", "Noor");
  EXPECT_EQ(google.email, "117@GOOGLE.user");
  // Pins the derivation to a literal. The password is recomputed at each sign-in, so any change to
  // how it is made would shut out accounts registered with the old one.
  EXPECT_EQ(google.password, "2ac2f2fd11db52081d54e91d4d87028411380727f41919b2bed20d2c29cf6295");
  // An absent name and an empty one count the same, and "Guest" is used only when both parts are
  // missing. Two parts are joined without a space.
  EXPECT_EQ(LoginScreen::AppleAccount("a1", std::nullopt, std::nullopt).displayName, "Guest");
  EXPECT_EQ(LoginScreen::AppleAccount("a1", "Noor", "Haddad").displayName, "NoorHaddad");
  EXPECT_EQ(LoginScreen::AppleAccount("a1", std::nullopt, "Haddad").displayName, "Haddad");
  EXPECT_EQ(LoginScreen::AppleAccount("a1", "", "").displayName, "Guest");
  EXPECT_EQ(LoginScreen::AppleAccount("a1", "", "").email, "a1@APPLE.user");
}

TEST_F(LoginScreenTest, TheDeveloperSwitchesShowInDeveloperModeOnlyAndTurnBackOnASecondPress) {
  Open(Lang::EN);
  EXPECT_FALSE(Shown("LoginScreen(Clone)/LoginPanel/DevSwitches/isDevBtn"));
  EXPECT_FALSE(Shown("LoginScreen(Clone)/LoginPanel/Buttons/KolvisaLogin"));
  EXPECT_FALSE(Shown("LoginScreen(Clone)/LoginPanel/Buttons/AppleBtn"));
  // The mode is changed between two screens: the first is destroyed completely, and the switches
  // are looked for on one opened after the change.
  platform::Destroy(root);
  engine.RunFrames(2);

  GameManager::SetIsDevMode(true);
  Open(Lang::EN);
  ASSERT_TRUE(Shown("LoginScreen(Clone)/LoginPanel/Buttons/KolvisaLogin"));
  // Finds the label anew on each call, so it reads the caption as it stands after the latest
  // press.
  auto caption = [] {
    return platform::Scene::Find("LoginScreen(Clone)/LoginPanel/DevSwitches/isDevBtn/isDevLbl")
        ->GetComponent<platform::Label>()
        ->Text();
  };
  // The starting value is not assumed. If it is 1, the first press gives 0 and "Is Live" and the
  // second gives 1 and "Is Dev"; from 0 the captions come the other way round.
  const int before = UserPrefs::isDev;
  Press("LoginScreen(Clone)/LoginPanel/DevSwitches/isDevBtn");
  EXPECT_EQ(UserPrefs::isDev, 1 - before);
  EXPECT_EQ(caption(), before == 1 ? "Is Live" : "Is Dev");
  // The new value is in the stored settings right after the press, without leaving the screen.
  EXPECT_EQ(platform::Prefs::GetInt("isDev"), 1 - before);
  Press("LoginScreen(Clone)/LoginPanel/DevSwitches/isDevBtn");
  EXPECT_EQ(UserPrefs::isDev, before);
  EXPECT_EQ(caption(), before == 1 ? "Is Dev" : "Is Live");
}

TEST_F(LoginScreenTest, LeavingWithoutAnAccountForgetsTheLanguage) {
  Open(Lang::EN);
  platform::Destroy(root);
  engine.RunFrames(2);
  // English was set on opening, so None can only come from the screen's removal; with None, the
  // next opening shows the language chooser again.
  EXPECT_EQ(UserPrefs::LangType, Lang::None);
}

}  // namespace

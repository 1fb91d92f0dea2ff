// The two-step password reset as a player meets it from the sign-in panel, against a loopback
// game service: the local checks, the PIN request and its refusals, the redemption with the
// address of the first step, and the outcomes that must never read as success.
#include "account/ForgotPassword.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "account/SignInPanel.h"
#include "core/GameManager.h"
#include "core/UserPrefs.h"
#include "platform/engine/Console.h"
#include "platform/engine/Resources.h"
#include "platform/engine/Scene.h"
#include "platform/engine/SceneObject.h"
#include "platform/net/Http.h"
#include "platform/render/ScreenCapture.h"
#include "platform/settings/Settings.h"
#include "platform/text/Localization.h"
#include "platform/widgets/Button.h"
#include "platform/widgets/Collider.h"
#include "platform/widgets/InputField.h"
#include "platform/widgets/Label.h"
#include "platform/widgets/Screen.h"
#include "platform/widgets/UIRoot.h"
#include "tests/account/LoginScreenFixture.h"
#include "tests/support/LoopbackHttpServer.h"
#include "tests/support/LoopbackRestSettings.h"
#include "tests/support/TestEngine.h"
#include "ui/dialogs/GenericDialogueBox.h"

namespace {

using platform::SceneObject;
using testing_support::LoopbackHttpServer;
using testing_support::RecordedRequest;
using testing_support::ScriptedReply;
using testing_support::TestEngine;

// Plays the reset screen through its widgets: fields are filled, buttons clicked, and the outcome
// read from the dialogs, the buttons' colliders and the requests a local server recorded. SetUp
// walks from the login screen through the sign-in panel to the reset screen. RequestPin then
// performs the first step, AnswerDialog closes the dialog it raises, and Redeem performs the
// second step. That order matters, since an open dialog blocks the screen and the second step
// reuses the address typed in the first.
constexpr char kRequestPath[] = "/v0.1/members/ForgotPassword/RequestPin";
constexpr char kRedeemPath[] = "/v0.1/members/ForgotPassword/RedeemPin";
constexpr char kEmail[] = "noor@example.com";
constexpr char kPanel[] = "LoginScreen(Clone)/SignInPanel";
constexpr char kReset[] = "LoginScreen(Clone)/SignInPanel/ResetPassword";

using login_screen_tests::Json;

class ForgotPasswordTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dialogRoot = &login_screen_tests::StartAccountScene(engine, http, manager);
    // The language is static and one test below switches it to Arabic, so each test starts from
    // English.
    UserPrefs::LangType = UserPrefs::LangTypeEnum::EN;
    GameManager::SetIsDevMode(true);  // the sign-in panel is reached through the developer's button
    SceneObject* login = platform::Resources::Instantiate("MenusPrefab/LoginScreen");
    ASSERT_NE(login, nullptr);
    engine.RunFrames(2);
    Press(*platform::Scene::Find("LoginScreen(Clone)/LoginPanel/Buttons/KolvisaLogin")
               ->GetComponent<platform::Button>());
    engine.Step(1);
    panel = platform::Scene::Find(kPanel)->GetComponent<SignInPanel>();
    ASSERT_NE(panel, nullptr);
    // The panel's button opens the screen over itself.
    panel->ForgotPwdBtnClicked();
    engine.RunFrames(2);
    SceneObject* reset = platform::Scene::Find(kReset);
    ASSERT_NE(reset, nullptr);
    screen = reset->GetComponent<ForgotPassword>();
    ASSERT_NE(screen, nullptr);
  }

  // Called after each press that could send a request, even where none is expected, so that a
  // request sent by mistake would be recorded before the checks.
  void Settle() { login_screen_tests::SettleRequests(engine); }

  void Press(platform::Button& button) {
    button.Click();
    engine.RunFrames(1);
  }

  // Keeps only POST requests, so that anything else the screens fetch does not disturb the counts.
  std::vector<RecordedRequest> Posts() const {
    std::vector<RecordedRequest> out;
    for (const RecordedRequest& r : http.Requests())
      if (r.method == "POST") out.push_back(r);
    return out;
  }

  static GenericDialogueBox* Dialog() { return platform::Scene::FindObjectOfType<GenericDialogueBox>(); }
  // Without a dialog or a message label the result is nullopt, which equals no text; a missing
  // dialog therefore fails a comparison instead of passing as an empty message.
  static std::optional<std::string> DialogMessage() {
    GenericDialogueBox* dialog = Dialog();
    if (!dialog || !dialog->Message) return std::nullopt;
    return dialog->Message->Text();
  }
  static std::string DialogTitle() {
    GenericDialogueBox* dialog = Dialog();
    return dialog && dialog->Title ? dialog->Title->Text() : std::string();
  }
  static std::string Text(std::string_view key) { return platform::Localization::Get(key); }

  // Answers the dialog on screen with its OK button, as a player would, and lets it slide out.
  void AnswerDialog() {
    engine.RunFrames(3);  // its buttons are bound two frames after creation
    GenericDialogueBox* dialog = Dialog();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->object().name(), "DialogueBox");
    platform::Button* ok = nullptr;
    // The button is chosen by name among those active in the hierarchy, so a hidden OK button is
    // not pressed.
    for (const auto& button : dialog->_buttons)
      if (button && button->object().activeInHierarchy() &&
          button->object().name() == GenericDialogueBox::ButtonName(GenericDialogueBox::ButtonType::OK))
        ok = button.get();
    ASSERT_NE(ok, nullptr);
    Press(*ok);
    engine.Step(0.6);
  }

  // A button can be visible and still blocked: screens are made inert by disabling colliders, so
  // both the collider and the active state count. A button under a hidden parent is not usable
  // either.
  static bool Usable(const platform::Ref<platform::Button>& button) {
    const auto* collider = button->object().GetComponent<platform::Collider>();
    return collider && collider->enabled() && button->object().activeInHierarchy();
  }

  // Closes the screen and opens it afresh from the sign-in panel, on its first step.
  void Reopen() {
    Press(*screen->CloseBtn);
    // These frames let the old screen go before the panel opens another, so that the lookup by
    // path below finds the new one.
    engine.RunFrames(2);
    panel->ForgotPwdBtnClicked();
    engine.RunFrames(2);
    SceneObject* reset = platform::Scene::Find(kReset);
    ASSERT_NE(reset, nullptr);
    // The pointer must be replaced because the component it held belonged to the closed screen.
    screen = reset->GetComponent<ForgotPassword>();
    ASSERT_NE(screen, nullptr);
  }

  // The first step sent with this reply.
  void RequestPin(const std::string& reply) {
    // The reply is scripted before the press, so it is in place when the request arrives.
    http.Reply("POST", kRequestPath, Json(reply));
    screen->EmailAddress->SetValue(kEmail);
    Press(*screen->ContinueBtn);
    Settle();
  }

  // Fills in only the fields of the second step. The address is deliberately not passed, as it has
  // to come from the first step.
  void Redeem(const std::string& pin, const std::string& password, const std::string& confirmation) {
    screen->TokenInput->SetValue(pin);
    screen->PasswordInput->SetValue(password);
    screen->ConfirmPasswordInput->SetValue(confirmation);
    Press(*screen->ChangeBtn);
    Settle();
  }

  TestEngine engine;
  platform::ConsoleCapture console;
  LoopbackHttpServer http;
  GameManager* manager = nullptr;
  SceneObject* dialogRoot = nullptr;
  SignInPanel* panel = nullptr;
  ForgotPassword* screen = nullptr;
};

TEST_F(ForgotPasswordTest, OpensOnTheFirstStepOverTheInertSignInPanel) {
  EXPECT_TRUE(screen->EnterGObject->activeInHierarchy());
  EXPECT_FALSE(screen->ResetGObject->activeInHierarchy());
  // The panel beneath is still present, but its login button must not react while the reset screen
  // covers it.
  EXPECT_FALSE(Usable(panel->LoginBtn));
  EXPECT_TRUE(Usable(screen->ContinueBtn));
  EXPECT_TRUE(Usable(screen->CloseBtn));
}

TEST_F(ForgotPasswordTest, AnEmptyOrInvalidAddressIsRefusedLocally) {
  // An empty field has a message of its own. The other three share one: no at sign, nothing after
  // the at sign, and a space inside the name.
  struct Case {
    const char* email;
    const char* key;
  } cases[] = {{"", "ENTER_EMAIL"},
               {"noor", "ENTER_USERNAME"},
               {"noor@", "ENTER_USERNAME"},
               {"no or@example.com", "ENTER_USERNAME"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.email);
    screen->EmailAddress->SetValue(c.email);
    Press(*screen->ContinueBtn);
    Settle();
    EXPECT_EQ(DialogTitle(), Text("ERROR"));
    EXPECT_EQ(DialogMessage(), Text(c.key));
    EXPECT_FALSE(Usable(screen->ContinueBtn)) << "the screen waits for the answer";
    AnswerDialog();
    EXPECT_TRUE(Usable(screen->ContinueBtn));
    EXPECT_TRUE(screen->EnterGObject->activeInHierarchy());
    // A refusal keeps the typed text, so the player can correct it.
    EXPECT_EQ(screen->EmailAddress->value(), c.email);
  }
  // Checked once after the loop: the server is not reset in between, so this covers all four
  // addresses.
  EXPECT_TRUE(Posts().empty());
  EXPECT_TRUE(console.Contains("GUI:LoginScreen:ForgotPassword:ResetPassword"));
}

TEST_F(ForgotPasswordTest, ThePinRequestSendsTheAddressAndSwitchesToTheSecondStepOnce) {
  UserPrefs::LangType = UserPrefs::LangTypeEnum::AR;  // the reset asks in the service's language
  UserPrefs::Error = ErrorBO{};                       // an earlier success must not count
  UserPrefs::Error->ErrorNo = 0;
  RequestPin(R"({"Status":0,"Message":"sent"})");
  const std::vector<RecordedRequest> posts = Posts();
  ASSERT_EQ(posts.size(), 1U);
  // The id is 0 here with Arabic set and also in the redemption test, which runs in English, so it
  // does not follow LangType.
  EXPECT_EQ(posts[0].target, std::string(kRequestPath) + "?LanguageId=0");
  EXPECT_EQ(posts[0].body, R"({"email":"noor@example.com"})");
  EXPECT_EQ(posts[0].Header("AuthorizationKey"), "");
  EXPECT_EQ(DialogTitle(), Text("INFO"));
  EXPECT_EQ(DialogMessage(), Text("TOKEN_REQUEST"));
  EXPECT_EQ(platform::Scene::FindWithTag("Loading"), nullptr) << "the loader is gone";
  // The steps are switched while the dialog is still open, not when it is answered.
  EXPECT_FALSE(screen->EnterGObject->activeInHierarchy());
  EXPECT_TRUE(screen->ResetGObject->activeInHierarchy());
  AnswerDialog();
  EXPECT_TRUE(Usable(screen->ChangeBtn));
}

TEST_F(ForgotPasswordTest, ARefusedOrUnansweredPinRequestKeepsTheFirstStep) {
  // A refusal with a status shows the service's own message. A body without a status and a missing
  // connection both fall back to the general connection text.
  struct Case {
    const char* name;
    const char* reply;  // null: offline
    std::string message;
  } cases[] = {
      {"the service refuses", R"({"Status":1,"Message":"No account uses this e-mail address."})",
       "No account uses this e-mail address."},
      {"an error body without a status", R"({"Message":"Server error"})",
       Text("FORGOT_PASSWORD_FAILED_CONNECT")},
      {"offline", nullptr, Text("FORGOT_PASSWORD_FAILED_CONNECT")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    http.Reset();
    // The override lasts beyond a round, so it is set in each one instead of only for the offline
    // case.
    platform::Settings::Override("Network", c.reply ? "wifi" : "offline");
    RequestPin(c.reply ? c.reply : "");
    EXPECT_EQ(DialogTitle(), Text("ERROR"));
    EXPECT_EQ(DialogMessage(), c.message);
    EXPECT_EQ(platform::Scene::FindWithTag("Loading"), nullptr) << "the loader is gone";
    AnswerDialog();
    EXPECT_TRUE(screen->EnterGObject->activeInHierarchy());
    EXPECT_FALSE(screen->ResetGObject->activeInHierarchy());
    EXPECT_TRUE(Usable(screen->ContinueBtn));
    EXPECT_EQ(screen->EmailAddress->value(), kEmail);
  }
}

TEST_F(ForgotPasswordTest, TheSecondStepChecksLocallyAndSendsSixCharactersWithTheFirstStepsAddress) {
  RequestPin(R"({"Status":0,"Message":"sent"})");
  AnswerDialog();
  ASSERT_FALSE(screen->EmailAddress->object().activeInHierarchy()) << "the address is hidden by now";
  // The PIN must be six UTF-16 units long: ABCDE has 5 and ABCDEFG 7, and both are refused. The
  // playing-card character takes two units, so with ABCDE it makes 2 + 5 = 7 and is refused too.
  // Its literal is split because A to E are hex digits and would otherwise be read as part of the
  // last \x escape. The passwords are compared with case, so pw and PW differ.
  struct Case {
    const char* pin;
    const char* password;
    const char* confirmation;
    const char* key;  // null: sent
  } cases[] = {
      {"", "pw", "pw", "SIGNUP_INCOMPLETE_FIELDS"},
      {"ABCDEF", "", "pw", "SIGNUP_INCOMPLETE_FIELDS"},
      {"ABCDEF", "pw", "", "SIGNUP_INCOMPLETE_FIELDS"},
      {"ABCDE", "pw", "pw", "ENTER_VALID_TOKEN"},
      {"ABCDEFG", "pw", "pw", "ENTER_VALID_TOKEN"},
      {"\xF0\x9F\x82\xA1"
       "ABCDE",
       "pw", "pw", "ENTER_VALID_TOKEN"},  // 6 characters, 7 UTF-16 units
      {"ABCDEF", "pw", "PW", "PASSWORD_NOT_MATCH"},
      {"abcdef", "n\"e\\w pw", "n\"e\\w pw", nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.pin);
    // Clears the recorded requests, so that Posts holds those of this round only.
    http.Reset();
    // The one row that is sent gets a refusal, so it too stays on the second step and all rows can
    // share the checks at the end.
    http.Reply("POST", kRedeemPath, Json(R"({"Status":5,"Message":"The PIN is not correct."})"));
    Redeem(c.pin, c.password, c.confirmation);
    const std::vector<RecordedRequest> posts = Posts();
    if (c.key) {
      EXPECT_TRUE(posts.empty());
      EXPECT_EQ(DialogTitle(), Text("ERROR"));
      EXPECT_EQ(DialogMessage(), Text(c.key));
    } else {
      ASSERT_EQ(posts.size(), 1U);
      EXPECT_EQ(posts[0].target, std::string(kRedeemPath) + "?LanguageId=0");
      // The address matches the first step although its field is hidden by now. The PIN keeps its
      // lower case, and the quote and the backslash in the password arrive escaped, so the body
      // stays valid JSON.
      EXPECT_EQ(posts[0].body,
                R"({"email":"noor@example.com","pinCode":"abcdef","newPassword":"n\"e\\w pw"})");
      EXPECT_EQ(posts[0].Header("AuthorizationKey"), "");
      // A refused redemption appears under the INFO title with the service's message, unlike a
      // refused PIN request, which uses ERROR.
      EXPECT_EQ(DialogTitle(), Text("INFO"));
      EXPECT_EQ(DialogMessage(), "The PIN is not correct.");
    }
    AnswerDialog();
    EXPECT_TRUE(screen->ResetGObject->activeInHierarchy());
    EXPECT_TRUE(Usable(screen->ChangeBtn));
    EXPECT_EQ(screen->TokenInput->value(), c.pin) << "what was typed stays";
  }
}

TEST_F(ForgotPasswordTest, ASetPasswordKeepsTheSecondStepAndTheSignInPanelIsUsableAtOnce) {
  RequestPin(R"({"Status":0,"Message":"sent"})");
  AnswerDialog();
  http.Reply("POST", kRedeemPath, Json(R"({"Status":0,"Message":"Your password was changed."})"));
  Redeem("K7Q2ZX", "new secret", "new secret");
  EXPECT_EQ(DialogTitle(), Text("INFO"));
  EXPECT_EQ(DialogMessage(), Text("PASSWORD_SUCCESS"));
  AnswerDialog();
  ASSERT_NE(platform::Scene::Find(kReset), nullptr) << "the screen stays until closed";
  EXPECT_TRUE(screen->ResetGObject->activeInHierarchy());
  // The login button works while the reset screen is still open; before a successful redemption it
  // is blocked.
  EXPECT_TRUE(Usable(panel->LoginBtn));
  EXPECT_TRUE(Usable(screen->CloseBtn));

  Press(*screen->CloseBtn);
  engine.RunFrames(2);
  EXPECT_EQ(platform::Scene::Find(kReset), nullptr);
  EXPECT_TRUE(Usable(panel->LoginBtn));
  EXPECT_TRUE(console.Contains("GUI:LoginScreen:ForgotPassword:CloseBtn"));

  // Nothing the player typed as a secret reaches the in-app log.
  const std::string log = UserPrefs::DataToEmail.Text();
  // Shows first that the requests did reach the log; without this, an empty log would pass the
  // search for secrets below.
  EXPECT_NE(log.find("ForgotPassword"), std::string::npos) << "the requests are logged, without bodies";
  for (const char* secret : {"K7Q2ZX", "new secret"}) {
    EXPECT_EQ(log.find(secret), std::string::npos) << secret;
    EXPECT_FALSE(console.Contains(secret)) << secret;
  }
}

// Leaving without a reset must free the panel as well, not only a successful redemption.
TEST_F(ForgotPasswordTest, ClosingEnablesTheSignInPanelAtOnce) {
  Press(*screen->CloseBtn);
  engine.RunFrames(2);
  EXPECT_EQ(platform::Scene::Find(kReset), nullptr);
  EXPECT_TRUE(Usable(panel->LoginBtn));
  EXPECT_TRUE(Posts().empty());
}

TEST_F(ForgotPasswordTest, ARedemptionThatIsNotAnsweredNeverReadsAsSuccess) {
  // None of these answers carries a Status of 0. The missing status is the important case, because
  // a default of zero would look like success.
  struct Case {
    const char* name;
    bool offline;
    ScriptedReply reply;
  } cases[] = {
      {"offline between the steps", true, Json("")},
      {"an error body without a status", false, Json(R"({"Message":"Server error"})")},
      {"an empty object", false, Json("{}")},
      {"a server failure", false, ScriptedReply{500, "Failed", "text/plain", {}, false}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    http.Reset();
    // The first round leaves the network offline, and the PIN request of the next round needs it
    // back.
    platform::Settings::Override("Network", "wifi");
    // A failed round ends on the second step, so the screen is opened again to start from the
    // first.
    Reopen();
    RequestPin(R"({"Status":0,"Message":"sent"})");
    AnswerDialog();
    ASSERT_TRUE(screen->ResetGObject->activeInHierarchy());
    // The connection is cut only now, after the first step has succeeded, so that the redemption
    // is what fails.
    platform::Settings::Override("Network", c.offline ? "offline" : "wifi");
    http.Reply("POST", kRedeemPath, c.reply);
    Redeem("ABCDEF", "pw", "pw");
    EXPECT_EQ(DialogTitle(), Text("ERROR"));
    EXPECT_EQ(DialogMessage(), Text("FORGOT_PASSWORD_FAILED_CONNECT"));
    // Not implied by the line above: it also catches the two keys resolving to the same text.
    EXPECT_NE(DialogMessage(), Text("PASSWORD_SUCCESS"));
    EXPECT_EQ(platform::Scene::FindWithTag("Loading"), nullptr) << "the loader is gone";
    AnswerDialog();
    EXPECT_TRUE(Usable(screen->ChangeBtn));
    EXPECT_FALSE(Usable(panel->LoginBtn)) << "only success frees the panel beneath";
  }
}

// The second step as the player sees it; the picture goes to KOLVISA_SCREENSHOT_DIR when set.
TEST_F(ForgotPasswordTest, TheSecondStepAsThePlayerSeesIt) {
  // The root's scale depends on the screen size, so it is updated after the change and before the
  // picture is taken.
  platform::Screen::SetSize(960, 540);
  dialogRoot->GetComponent<platform::UIRoot>()->UpdateScale();
  RequestPin(R"({"Status":0,"Message":"sent"})");
  AnswerDialog();
  screen->TokenInput->SetValue("K7Q2ZX");
  screen->PasswordInput->SetValue("secret");
  screen->ConfirmPasswordInput->SetValue("secret");
  engine.Step(0.2);
  const char* dir = std::getenv("KOLVISA_SCREENSHOT_DIR");
  // An unset or empty variable sends the picture to the test engine's own data directory.
  const std::filesystem::path file =
      (dir && *dir ? std::filesystem::path(dir) : engine.dataDir()) / "reset_password_second_step.png";
  std::string error;
  EXPECT_TRUE(platform::ScreenCapture::WritePng(file, &error)) << error;
  // A size above 1000 bytes guards against a file that was created but holds next to nothing.
  EXPECT_GT(std::filesystem::file_size(file), 1000U);
  // The screen size is static, so it is put back for the tests that run afterwards.
  platform::Screen::SetSize(platform::Screen::kDefaultWidth, platform::Screen::kDefaultHeight);
}

}  // namespace

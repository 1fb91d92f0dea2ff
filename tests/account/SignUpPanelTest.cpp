// Registering a game account on the login screen's panel, against a loopback game service: the
// fields checked in order with nothing sent for a refusal, the exact registration request, the
// welcome road with the referral report, and each refusal of the service told in its own words.
#include "account/SignUpPanel.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/engine/SceneObject.h"
#include "platform/storage/Prefs.h"
#include "platform/widgets/InputField.h"
#include "services/store/IAPStore.h"
#include "tests/account/LoginScreenFixture.h"

namespace {

using namespace login_screen_tests;  // NOLINT(google-build-using-namespace)

// Compared with the recorded target as a whole string, so the order of the query parameters and
// the mixed case of false and False both count. The canned reply in the tests is registered by the
// path alone.
constexpr char kRegistrationTarget[] = "/v0.1/members/?Referred=false&IsAutoVerified=False";

// Each test goes the same way: Fill opens the screen and types the fields, the test presses
// RegisterBtn, and Settle lets the answer arrive before anything is checked. Tests that loop over
// cases end each turn with Close.
class SignUpPanelTest : public LoginScreenTest {
 protected:
  void SetUp() override {
    LoginScreenTest::SetUp();
    GameManager::SetIsDevMode(true);  // the registration button is a developer's, like the sign-in
  }

  // The login screen opened, the registration panel slid in and its fields filled.
  SignUpPanel& Fill(Lang language, const std::string& user, const std::string& email,
                    const std::string& password, const std::string& confirm) {
    Open(language);
    Press("LoginScreen(Clone)/LoginPanel/Buttons/SignUpBtn");
    engine.Step(1);
    auto* panel = platform::Scene::Find("LoginScreen(Clone)/SignUpPanel")->GetComponent<SignUpPanel>();
    panel->UserName->SetValue(user);
    panel->Email->SetValue(email);
    panel->Password->SetValue(password);
    panel->ConfirmPassword->SetValue(confirm);
    return *panel;
  }

  // Takes down what a case left behind, whichever of the three objects exist. The loops call Fill
  // several times within one test and find objects by path, so an old dialogue would otherwise
  // answer for the next case.
  void Close() {
    for (SceneObject* o : {root, platform::Scene::Find("DialogueUI/DialogueBox"),
                           platform::Scene::Find("DialogueUI/WelcomePopup(Clone)")})
      if (o) platform::Destroy(o);
    // Destroyed objects get two frames to go before the next case looks anything up.
    engine.RunFrames(2);
    http.Reset();
  }

  // False for a button that does not exist as well as for one hidden by itself or by a parent.
  static bool DialogButtonShown(const std::string& name) {
    SceneObject* b = platform::Scene::Find("DialogueUI/DialogueBox/dialogueParent/" + name);
    return b && b->activeInHierarchy();
  }
};

// Each row gets past the earlier checks and stops at one. The second row has a bad address and
// also two different passwords, and expects the address message, which fixes the order of those
// two checks. The third differs only in the capital S, so passwords are compared by case. The last
// two refuse a space and a hyphen in the user name, while the underscore of noor_7 is accepted in
// the next test.
TEST_F(SignUpPanelTest, TheFieldsAreCheckedInOrderAndARefusalSendsNothing) {
  struct Case {
    const char* user;
    const char* email;
    const char* password;
    const char* confirm;
    const char* messageKey;
    const char* button;
  } cases[] = {
      {"noor", "noor@example.com", "secret", "", "SIGNUP_INCOMPLETE_FIELDS", "CLOSE"},
      {"noor", "not-an-email", "secret", "other", "ENTER_VALID_EMAIL", "OK"},
      {"noor", "noor@example.com", "Secret", "secret", "PASSWORD_NOT_MATCH", "CLOSE"},
      {"a b", "noor@example.com", "secret", "secret", "TXT_ENTER_VALID_USERNAME", "CLOSE"},
      {"a-b", "noor@example.com", "secret", "secret", "TXT_ENTER_VALID_USERNAME", "CLOSE"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.user) + " / " + c.email + " / " + c.password + " / " + c.confirm);
    Fill(Lang::EN, c.user, c.email, c.password, c.confirm);
    Press("LoginScreen(Clone)/SignUpPanel/Frame/RegisterBtn");
    Settle();
    EXPECT_EQ(DialogMessage(), Text(c.messageKey));
    EXPECT_TRUE(DialogButtonShown(c.button));
    EXPECT_TRUE(Requests("POST").empty());
    Close();
  }
}

TEST_F(SignUpPanelTest, ARegistrationSendsItsBodyAndTakesTheWelcomeRoadWithTheReferralReport) {
  // This stored link is what causes the second POST; the registration itself is the first.
  platform::Prefs::SetString("fb_deferredapplink", R"({"link":"https://kolvisa.example/r/7"})");
  // Holds a quote and a backslash so that the body check below also covers the escaping.
  const std::string password = R"(p"a\ss)";
  Fill(Lang::AR, "noor_7", "noor@example.com", password, password);
  // The service answers with the bare id of the new member, and 321 then appears in the paths of
  // the two requests that follow.
  http.Reply("POST", "/v0.1/members/", Json("321"));
  http.Reply("GET", "/v0.1/members/321", Json(kMember));
  http.Reply("POST", "/v0.1/members/321/updateReferralInfo", Json(R"({"Status":0})"));
  // The counter is static and may already stand above zero, so the test compares the difference.
  const int verified = IAPStore::verifySubscriptionsCalls;
  Press("LoginScreen(Clone)/SignUpPanel/Frame/RegisterBtn");
  // Checked before Settle, while the request is still under way; the refusal test checks that the
  // object is gone afterwards.
  EXPECT_TRUE(platform::Scene::Find("LoginScreen(Clone)/SignUpPanel/RegisteringAccount") != nullptr);
  Settle();

  const std::vector<RecordedRequest> posts = Requests("POST");
  ASSERT_GE(posts.size(), 1U);
  EXPECT_EQ(posts[0].target, kRegistrationTarget);
  // Compared as text, so field order and types matter: LanguageId and SourceAppId are quoted,
  // FacebookId and Gender are numbers. The password p"a\ss goes out as p\"a\\ss.
  EXPECT_EQ(posts[0].body,
            R"({"Email":"noor@example.com","LanguageId":"2","SourceAppId":"11","Password":"p\"a\\ss",)"
            R"("ScreenName":"noor_7","FacebookId":-1,"Gender":1,"ReceiveEmails":1})");
  EXPECT_EQ(posts[0].Header("AuthorizationKey"), "");
  EXPECT_EQ(IAPStore::verifySubscriptionsCalls, verified + 1);
  ASSERT_EQ(Requests("GET").size(), 1U);
  EXPECT_EQ(Requests("GET")[0].target, kMemberTarget);
  EXPECT_EQ(manager->GetCurrentGameState(), GameState::GAMESELECTIONSCREEN);
  EXPECT_NE(platform::Scene::Find("DialogueUI/WelcomePopup(Clone)"), nullptr);
  EXPECT_TRUE(console.Contains("GUI:Account_created"));
  ASSERT_EQ(posts.size(), 2U) << "the stored app link is reported once";
  EXPECT_EQ(posts[1].path, "/v0.1/members/321/updateReferralInfo");
  // The link is dropped from the preferences once reported, so a later registration finds nothing
  // to report.
  EXPECT_FALSE(platform::Prefs::HasKey("fb_deferredapplink"));
  EXPECT_FALSE(console.Contains(R"(p"a\ss)")) << "the password reaches no log";
}

// Codes 3, 8 and 9 have texts of the game's own. Code 12 has none here, so the service's Message
// is shown as it came. A reply that is not an error object, such as "Failed", ends in the general
// login error.
TEST_F(SignUpPanelTest, EachRefusalOfTheServiceShowsItsOwnTextAndKeepsTheFields) {
  struct Case {
    const char* reply;
    std::string expected;
  } cases[] = {
      {R"({"Error":{"ErrorCode":"3","Message":"x"}})", Text("TXT_ENTER_VALID_USERNAME")},
      {R"({"Error":{"ErrorCode":"8","Message":"x"}})", Text("SIGNUP_EMAIL_ALREADY_EXISTS")},
      {R"({"Error":{"ErrorCode":"9","Message":"x"}})", Text("SIGNUP_USERNAME_ALREADY_EXISTS")},
      {R"({"Error":{"ErrorCode":"12","Message":"Try another name"}})", "Try another name"},
      {"Failed", Text("LOGIN_ERROR")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.reply);
    SignUpPanel& panel = Fill(Lang::EN, "noor_7", "noor@example.com", "secret", "secret");
    http.Reply("POST", "/v0.1/members/", Json(c.reply));
    Press("LoginScreen(Clone)/SignUpPanel/Frame/RegisterBtn");
    Settle();
    EXPECT_EQ(DialogMessage(), c.expected);
    EXPECT_TRUE(DialogButtonShown("CLOSE"));
    EXPECT_EQ(platform::Scene::Find("LoginScreen(Clone)/SignUpPanel/RegisteringAccount"), nullptr);
    // The panel stays open with its input, so the player can correct one field and press again.
    EXPECT_EQ(panel.UserName->value(), "noor_7");
    EXPECT_NE(manager->GetCurrentGameState(), GameState::GAMESELECTIONSCREEN);
    Close();
  }
}

}  // namespace

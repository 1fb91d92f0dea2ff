// The Facebook manager without an SDK: the referral report of an account creation against a
// loopback game service, and a Facebook login that ends in the failure exit at once.
#include "account/FacebookManager.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <string>
#include <vector>

#include "core/GameManager.h"
#include "core/UserPrefs.h"
#include "platform/engine/Console.h"
#include "platform/engine/Resources.h"
#include "platform/engine/Scene.h"
#include "platform/engine/SceneObject.h"
#include "platform/storage/Prefs.h"
#include "platform/text/Localization.h"
#include "platform/widgets/Button.h"
#include "platform/widgets/Collider.h"
#include "platform/widgets/Label.h"
#include "platform/widgets/UIRoot.h"
#include "tests/support/LoopbackHttpServer.h"
#include "tests/support/LoopbackRestSettings.h"
#include "tests/support/TestEngine.h"
#include "ui/dialogs/GenericDialogueBox.h"

namespace {

using platform::Prefs;
using platform::SceneObject;
using testing_support::LoopbackHttpServer;
using testing_support::TestEngine;
using State = GameManager::GameState;

// Drives the manager through its stored referral link and its connect call, and reads the outcome
// from the preferences, the requests a local server recorded, the in-app log and the game state.
// The base fixture points the REST settings at that server before it fetches the manager; the
// derived one adds a game manager, a dialogue root and a blocked caller's screen. Frames are run
// between an action and the checks on work that finishes later, such as the request or the closing
// dialog.
constexpr char kLink[] =
    R"({"Origin":"FB","Detail":"{\"Url\":\"https://fb.test/app?c=spring\",\"PromoCode\":\"\"}"})";

// Searches the whole log text, not just what the last action added, so within a loop an entry from
// an earlier round matches as well.
bool Logged(const std::string& entry) {
  return UserPrefs::DataToEmail.Text().find(entry) != std::string::npos;
}

std::string Upper(std::string text) {
  // The lambda takes unsigned char because std::toupper is undefined for the negative values a
  // plain char can hold.
  std::transform(text.begin(), text.end(), text.begin(),
                 [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
  return text;
}

// Members are destroyed in reverse order, so the engine outlives the console capture and the
// server declared after it.
struct FacebookManagerTest : ::testing::Test {
  TestEngine engine;
  platform::ConsoleCapture console;
  LoopbackHttpServer http;
  FacebookManager* manager = nullptr;

  void SetUp() override {
    testing_support::UseLoopbackRestService(http.Url("/v0.1"));
    platform::Resources::SetRoot(TestEngine::GameResources());
    // The language is static state shared between tests, so it is set afresh here; the dialog
    // title is later compared with an English word.
    platform::Localization::Reset();
    ASSERT_TRUE(platform::Localization::SetLanguage("English"));
    manager = FacebookManager::Instance();
    ASSERT_NE(manager, nullptr);
  }

  // Filters by path, so that other requests to the same server do not count as reports.
  std::vector<testing_support::RecordedRequest> Referrals() const {
    std::vector<testing_support::RecordedRequest> found;
    for (const auto& r : http.Requests())
      if (r.path.find("updateReferralInfo") != std::string::npos) found.push_back(r);
    return found;
  }
};

TEST_F(FacebookManagerTest, AStoredLinkIsReportedOnceAndDeletedWhateverTheAnswer) {
  const struct {
    int status;
    std::string body;
  } cases[] = {{200, "true"}, {200, ""}, {400, "Bad referral"}};
  for (const auto& c : cases) {
    const std::string label = std::to_string(c.status) + " " + c.body;
    // The id becomes part of the request path: 4321 leads to
    // /v0.1/members/4321/updateReferralInfo, the address scripted below.
    UserPrefs::SetMemberId(4321);
    Prefs::SetString("fb_deferredapplink", kLink);
    testing_support::ScriptedReply reply;
    reply.status = c.status;
    reply.body = c.body;
    http.Reply("POST", "/v0.1/members/4321/updateReferralInfo", reply);
    // The server keeps the requests of earlier rounds, so only a count above this one proves that
    // the current round sent a report.
    const std::size_t before = Referrals().size();

    manager->SendFBCampaingDeepLink();
    // Not awaited: the caller goes on at once.
    EXPECT_TRUE(Prefs::HasKey("fb_deferredapplink")) << label;
    EXPECT_TRUE(Logged(std::string("[FACEBOOK] FBCampaingDeepLink result = ") + kLink)) << label;

    // The key's removal marks the end of the report, so the request and its logged response are
    // read only after it.
    ASSERT_TRUE(engine.RunUntil([&] { return !Prefs::HasKey("fb_deferredapplink"); }, 120)) << label;
    const auto sent = Referrals();
    ASSERT_GT(sent.size(), before) << label;
    EXPECT_EQ(sent.back().method, "POST");
    // The stored text goes out unchanged: Detail remains a string with escaped quotes inside and
    // is not turned into a nested object.
    EXPECT_EQ(sent.back().body, kLink) << label;
    EXPECT_EQ(sent.back().Header("AuthorizationKey"), "") << label;
    EXPECT_TRUE(Logged("[FACEBOOK] SEND_REFERRAL_INFO response ")) << label;
  }
}

TEST_F(FacebookManagerTest, AnEmptyOrMissingLinkSendsNoReport) {
  UserPrefs::SetMemberId(4321);
  // The first round leaves the key absent and the second stores an empty text; neither may lead to
  // a request.
  for (const bool stored : {false, true}) {
    if (stored) Prefs::SetString("fb_deferredapplink", "");
    manager->SendFBCampaingDeepLink();
    // The report is not awaited by its caller, so time has to pass before the absence of requests
    // means anything.
    engine.Step(1);
    engine.RunFrames(5);
  }
  EXPECT_TRUE(Logged("[FACEBOOK] FBCampaingDeepLink result = "));
  EXPECT_TRUE(http.Requests().empty());
}

struct FacebookConnectTest : FacebookManagerTest {
  GameManager* game = nullptr;
  SceneObject* dialogRoot = nullptr;
  SceneObject* screen = nullptr;
  platform::BoxCollider2D* button = nullptr;

  void SetUp() override {
    FacebookManagerTest::SetUp();
    game = &SceneObject::Create("GameManager").AddComponent<GameManager>();
    dialogRoot = &testing_support::CreateDialogueRoot();
    // The caller's screen, blocked while the login runs, with its loading overlay.
    screen = &SceneObject::Create("LoginScreen");
    screen->AddComponent<platform::UIRoot>();
    button = &SceneObject::Create("FacebookBtn", screen).AddComponent<platform::BoxCollider2D>();
    // The collider starts disabled, so finding it enabled later shows that the failure exit
    // unblocked the screen.
    GameManager::EnableColliders(screen, false);
    SceneObject::Create("Loading", screen).SetTag("Loading");
  }

  // Returns null when no box is open, which the end of each round relies on to see that the dialog
  // has gone.
  GenericDialogueBox* Dialog() const {
    SceneObject* box = dialogRoot->Find("DialogueBox");
    return box ? box->GetComponent<GenericDialogueBox>() : nullptr;
  }
};

TEST_F(FacebookConnectTest, ALoginFailsAtOnceWithTheDialogAndTheStateByWhereThePlayerIs) {
  // The state after the exit equals the one before in all three rows. They differ after OK: from
  // the game selection screen an associating player stays there, while one who was logging in is
  // taken to the login screen.
  const struct {
    State before;
    bool associate;
    State afterExit;
    State afterOk;
  } cases[] = {
      {State::LOGINSCREEN, false, State::LOGINSCREEN, State::LOGINSCREEN},
      {State::GAMESELECTIONSCREEN, true, State::GAMESELECTIONSCREEN, State::GAMESELECTIONSCREEN},
      {State::GAMESELECTIONSCREEN, false, State::GAMESELECTIONSCREEN, State::LOGINSCREEN},
  };
  for (const auto& c : cases) {
    const std::string label =
        std::to_string(static_cast<int>(c.before)) + (c.associate ? " associate" : " login");
    game->ChangeState(c.before);
    UserPrefs::AssociateFB = c.associate;
    GameManager::EnableColliders(screen, false);
    // The exit removes the overlay, so each later round needs a new one.
    if (!platform::Scene::FindWithTag("Loading")) SceneObject::Create("Loading", screen).SetTag("Loading");

    manager->ConnectViaFacbook();

    EXPECT_TRUE(Logged("Facebook error [5] received, exiting. Stacktrace:\n")) << label;
    EXPECT_TRUE(console.Contains("Facebook error [5] received")) << label;
    EXPECT_EQ(GameManager::CurrentGameState(), c.afterExit) << label;
    EXPECT_TRUE(button->enabled()) << label;
    // State and collider are checked before any frame runs, because they must change within the
    // call; the overlay and the dialog are checked after these frames.
    engine.RunFrames(3);
    EXPECT_EQ(platform::Scene::FindWithTag("Loading"), nullptr) << label;
    GenericDialogueBox* box = Dialog();
    ASSERT_NE(box, nullptr) << label;
    ASSERT_TRUE(box->Message && box->Title);
    EXPECT_EQ(box->Message->Text(), platform::Localization::Get("FB_NOT_CONNECT")) << label;
    EXPECT_EQ(Upper(box->Title->Text()), "FAILED") << label;
    SceneObject* ok = box->object().Find(
        "dialogueParent/" + std::string(GenericDialogueBox::ButtonName(GenericDialogueBox::ButtonType::OK)));
    ASSERT_NE(ok, nullptr) << label;

    // Something blocked the screen again meanwhile; OK gives it back.
    GameManager::EnableColliders(screen, false);
    // Sets the starting state again so that the state read after the click is the result of OK
    // alone.
    game->ChangeState(c.afterExit);
    ASSERT_TRUE(ok->GetComponent<platform::Button>()->Click()) << label;
    EXPECT_TRUE(button->enabled()) << label;
    EXPECT_EQ(GameManager::CurrentGameState(), c.afterOk) << label;
    engine.Step(2);
    engine.RunFrames(3);
    ASSERT_EQ(Dialog(), nullptr) << label;
  }
  EXPECT_TRUE(http.Requests().empty());
}

// Built on the base fixture, so there is no dialogue root. With no OK button to press, the call
// itself must change the state to the login screen.
TEST_F(FacebookManagerTest, WithoutAUIRootTheLoginStillLeavesForTheLoginScreen) {
  GameManager* game = &SceneObject::Create("GameManager").AddComponent<GameManager>();
  game->ChangeState(State::GAMESELECTIONSCREENROTATING);
  manager->ConnectViaFacbook();
  EXPECT_EQ(GameManager::CurrentGameState(), State::LOGINSCREEN);
  EXPECT_TRUE(console.Contains("[FacebookManager] no UI root; the failure dialog is not shown"));
}

}  // namespace

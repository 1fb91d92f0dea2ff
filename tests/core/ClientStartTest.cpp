// The client's start: the one start decision, screen switching by game state, the exit dialog of
// the back key and the session event on resume, with the managers on real scene objects and the
// screens loaded from layouts.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/GameManager.h"
#include "core/MenuManager.h"
#include "core/UserPrefs.h"
#include "platform/engine/Input.h"
#include "platform/engine/Resources.h"
#include "platform/engine/Scene.h"
#include "platform/storage/Prefs.h"
#include "tests/support/TestEngine.h"
#include "tests/support/links/FakeLinks.h"

namespace {

using testing_support::TestEngine;
using GameState = GameManager::GameState;

// Each test gets a new fixture object, so the recordings start empty. The fakes capture this and
// append to its members, and the tests then compare those recordings with what the managers did. A
// test sets stored values with Store if it needs them, calls Launch once, and then drives states,
// keys or the clock, running a frame before it checks the result.
class ClientStart : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::Resources::SetRoot(TestEngine::FixtureResources() / "Screens");
    // The name arrives as a view, so it is copied into a string that stays valid after the call.
    testing_support::Fake<testing_support::FakeServices>().designEvent = [this](std::string_view name) {
      events.emplace_back(name);
    };
    testing_support::Fake<testing_support::FakeServices>().sendLogin = [this](std::string_view account,
                                                                              std::string_view member) {
      // Account and member are joined into one string so that a case can state a login as a single
      // value, for example "facebook/7".
      logins.push_back(std::string(account) + "/" + std::string(member));
    };
    // Stands in for the reply parser: the stored language and the member's account type.
    testing_support::Fake<testing_support::FakeNetwork>().parseResponse = [](const std::string& reply,
                                                                             ParserType kindName) {
      // Only kinds 0 and 5 have an effect here; a reply of any other kind is ignored. Empty
      // replies are skipped because std::stoi throws on an empty string, and the static UserPrefs
      // value then keeps what it had.
      const int kind = static_cast<int>(kindName);
      if (kind == 0 && !reply.empty())
        UserPrefs::LangType = static_cast<UserPrefs::LangTypeEnum>(std::stoi(reply));
      if (kind == 5 && !reply.empty()) {
        UserPrefs::MemberInfo.accountType = static_cast<MemberBO::AccountType>(std::stoi(reply));
      }
    };
    testing_support::Fake<testing_support::FakeDialogs>().showExitDialog =
        [this](std::function<void()> onOk) {
          // The count tells how many dialogs were requested. The returned object is a real scene
          // object, so a test can close the dialog by destroying it.
          onOk_ = std::move(onOk);
          ++dialogs;
          return &platform::SceneObject::Create("DialogueBox");
        };
  }

  // Has to run before Launch, since the start decision is checked right after the launch frame.
  // MemberInfo is stored as just the account type in digits, such as "2", because the fake parser
  // reads the whole reply with std::stoi.
  void Store(int logInApproved, int memberId, int accountType, int language) {
    platform::Prefs::SetInt("LogInApproved", logInApproved);
    platform::Prefs::SetInt("MemberId", memberId);
    platform::Prefs::SetString("MemberInfo", std::to_string(accountType));
    platform::Prefs::SetInt("LangType", language);
    platform::Prefs::Save();
  }

  // Creates both managers and runs one frame, after which the tests expect the first screen and
  // the start events to be there. The returned reference is valid only as long as the GameManager
  // scene object exists.
  GameManager& Launch() {
    auto& manager = platform::SceneObject::Create("GameManager").AddComponent<GameManager>();
    platform::SceneObject::Create("MenuManager").AddComponent<MenuManager>();
    engine.RunFrames(1);
    return manager;
  }

  // Counts scene objects by tag instead of asking the managers, so a leftover or doubled screen
  // shows up as a wrong number.
  static std::size_t Screens(const char* marker) { return platform::Scene::FindAllWithTag(marker).size(); }

  TestEngine engine;
  std::vector<std::string> events;
  std::vector<std::string> logins;
  int dialogs = 0;
  std::function<void()> onOk_;
};

// The first four values are passed to Store in this order; the rest is the outcome expected after
// one frame.
struct StartCase {
  int logInApproved, memberId, accountType, language;
  GameState state;
  const char* marker;
  std::vector<std::string> events;
  std::vector<std::string> logins;
};

class StartDecision : public ClientStart, public ::testing::WithParamInterface<StartCase> {};

// The event and login lists are compared whole, so an extra, missing or reordered entry fails.
// Example: 1, 42, 1, 1 stores account type "1" and language 1, and must give the home screen,
// "APP:Started:AR" before the screen event, and the login "kolvisa_account/42". Either a zero
// approval or a zero member id is enough to end at the login screen, with no login sent.
TEST_P(StartDecision, FollowsTheStoredLogin) {
  const StartCase& c = GetParam();
  Store(c.logInApproved, c.memberId, c.accountType, c.language);
  GameManager& manager = Launch();
  EXPECT_EQ(manager.GetCurrentGameState(), c.state);
  EXPECT_EQ(Screens(c.marker), 1u);
  EXPECT_EQ(events, c.events);
  EXPECT_EQ(logins, c.logins);
  // Matters for the case with approval 1 and member id 0: the stored approval must not survive a
  // start that ends at the login screen.
  if (c.state == GameState::LOGINSCREEN) {
    EXPECT_EQ(UserPrefs::LogInApproved, 0);
  }
}

// (LogInApproved, MemberId, account type of the stored member, stored language)
INSTANTIATE_TEST_SUITE_P(
    StoredLogins, StartDecision,
    ::testing::Values(
        StartCase{
            0, 0, 6, -1, GameState::LOGINSCREEN, "LoginScreen", {"APP:Started:EN", "GUI:LoginScreen"}, {}},
        StartCase{
            1, 0, 1, 0, GameState::LOGINSCREEN, "LoginScreen", {"APP:Started:EN", "GUI:LoginScreen"}, {}},
        StartCase{
            0, 42, 1, 1, GameState::LOGINSCREEN, "LoginScreen", {"APP:Started:AR", "GUI:LoginScreen"}, {}},
        StartCase{1,
                  42,
                  1,
                  1,
                  GameState::GAMESELECTIONSCREEN,
                  "GameSelectionScreen",
                  {"APP:Started:AR", "GUI:GameSelectionScreen"},
                  {"kolvisa_account/42"}},
        StartCase{1,
                  7,
                  2,
                  0,
                  GameState::GAMESELECTIONSCREEN,
                  "GameSelectionScreen",
                  {"APP:Started:EN", "GUI:GameSelectionScreen"},
                  {"facebook/7"}},
        StartCase{1,
                  7,
                  5,
                  -1,
                  GameState::GAMESELECTIONSCREEN,
                  "GameSelectionScreen",
                  {"APP:Started:EN", "GUI:GameSelectionScreen"},
                  {"guest/7"}},
        StartCase{1,
                  9,
                  0,
                  0,
                  GameState::GAMESELECTIONSCREEN,
                  "GameSelectionScreen",
                  {"APP:Started:EN", "GUI:GameSelectionScreen"},
                  {"Unknown/9"}},
        StartCase{1,
                  9,
                  7,
                  0,
                  GameState::GAMESELECTIONSCREEN,
                  "GameSelectionScreen",
                  {"APP:Started:EN", "GUI:GameSelectionScreen"},
                  {"Unknown/9"}}));

TEST_F(ClientStart, LeavesExactlyOneScreenOfEachMarkerAfterAnySequenceOfStates) {
  GameManager& manager = Launch();
  const char* markers[] = {"LoginScreen", "GameSelectionScreen", "NewGameSettingScreen", "GamePlayScreen"};
  // The immediate repeat of the home screen checks that entering the current state again does not
  // leave two copies. Later entries reach the same states from different predecessors.
  const GameState sequence[] = {GameState::GAMESELECTIONSCREEN,
                                GameState::GAMESELECTIONSCREEN,
                                GameState::GAMESELECTIONSCREENROTATING,
                                GameState::GAME_SELECTION_LEAGUE,
                                GameState::GAMEPLAYSCCREEN,
                                GameState::NEWGAMESETTING,
                                GameState::LOGINSCREEN,
                                GameState::GAMESELECTIONSCREENROTATING,
                                GameState::GAMEPLAYSCCREEN,
                                GameState::GAMESELECTIONSCREEN};
  for (GameState state : sequence) {
    manager.ChangeState(state);
    engine.RunFrames(1);
    // The expected marker comes from MenuManager's own mapping. States in the sequence need a
    // non-null marker, because comparing a std::string with a null pointer is undefined.
    const char* expected = MenuManager::ScreenOf(state).marker;
    for (const char* marker : markers) {
      EXPECT_EQ(Screens(marker), std::string(marker) == expected ? 1u : 0u)
          << GameStateName(state) << " " << marker;
    }
  }
  manager.ChangeState(GameState::GAMESELECTIONSCREENROTATING);
  engine.RunFrames(1);
  EXPECT_NE(platform::Scene::Find("ArenaScreen"), nullptr);
  EXPECT_EQ(events.back(), "GUI:GameSelectionScreen/RotatingScreen");
  // The count is taken after the rotating screen's event, so any event sent on entering the league
  // state would raise it.
  const std::size_t sent = events.size();
  manager.ChangeState(GameState::GAME_SELECTION_LEAGUE);
  engine.RunFrames(1);
  EXPECT_EQ(events.size(), sent) << "the league screen sends no screen event";
}

// Each pass puts an unmarked state between the home screen and the table. Leaving that state must
// not remove the home screen, which is still in the scene.
TEST_F(ClientStart, LeavingAStateWithoutAMarkerDestroysNothing) {
  GameManager& manager = Launch();
  for (GameState unmarked : {GameState::GAMESEATSCREEN, GameState::LOADING, GameState::ROOMSELECTIONSCREEN}) {
    manager.ChangeState(GameState::GAMESELECTIONSCREEN);
    engine.RunFrames(1);
    ASSERT_EQ(Screens("GameSelectionScreen"), 1u);
    // Entered without leaving the home screen, then left for the table.
    manager.SetCurrentGameState(unmarked);
    engine.RunFrames(1);
    manager.ChangeState(GameState::GAMEPLAYSCCREEN);
    engine.RunFrames(1);
    EXPECT_EQ(Screens("GamePlayScreen"), 1u);
    EXPECT_GE(Screens("GameSelectionScreen"), 1u) << GameStateName(unmarked);
    // Both kinds of screen are cleared, and a frame is run, so that the next pass can again assert
    // exactly one home screen.
    for (auto* screen : platform::Scene::FindAllWithTag("GameSelectionScreen"))
      platform::Scene::Destroy(screen);
    for (auto* screen : platform::Scene::FindAllWithTag("GamePlayScreen")) platform::Scene::Destroy(screen);
    engine.RunFrames(1);
  }
}

TEST_F(ClientStart, BackKeyOpensOneExitDialogOnlyOnTheHomeScreen) {
  GameManager& manager = Launch();  // the login screen
  platform::Input::PressKey(platform::KeyCode::Escape);
  engine.RunFrames(1);
  EXPECT_EQ(dialogs, 0);

  manager.ChangeState(GameState::GAMESELECTIONSCREEN);
  engine.RunFrames(1);
  // The second press comes while the first dialog is still open, so two presses must give a count
  // of 1.
  for (int press = 0; press < 2; ++press) {
    platform::Input::PressKey(platform::KeyCode::Escape);
    engine.RunFrames(1);
  }
  EXPECT_EQ(dialogs, 1);
  // Destroying the object is all that tells the manager the dialog is gone; the next press must
  // then open a new one, which brings the count to 2.
  platform::Scene::Destroy(manager.quitDialog());  // closed with CANCEL
  engine.RunFrames(1);
  platform::Input::PressKey(platform::KeyCode::Escape);
  engine.RunFrames(1);
  EXPECT_EQ(dialogs, 2);

  manager.ChangeState(GameState::GAMEPLAYSCCREEN);
  engine.RunFrames(1);
  platform::Scene::Destroy(manager.quitDialog());
  platform::Input::PressKey(platform::KeyCode::Escape);
  engine.RunFrames(1);
  EXPECT_EQ(dialogs, 2) << "no exit dialog at the table";
}

// The interval runs from the last event sent, not from the last resume. The resume after 10
// minutes sends nothing and must not restart the wait: 10 + 11 = 21 minutes then gives the second
// event, whereas a restarted wait would have seen only 11.
TEST_F(ClientStart, SendsASessionEventOnResumeAtMostEveryTwentyMinutes) {
  Launch();
  auto sessions = [this] {
    // Searching backwards from position 0 can match only at the start of the string, so this
    // counts session events of any kind and skips the start and screen events.
    return std::count_if(events.begin(), events.end(),
                         [](const std::string& e) { return e.rfind("APP:SessionStarted:", 0) == 0; });
  };
  // The expected value is the running total of session events, not the number added by the step.
  struct Step {
    double minutesAway;
    long expected;
  };
  // First resume of the run, then 10 minutes later, then 21 minutes after the last event.
  for (const Step& step : {Step{0, 1}, Step{10, 1}, Step{11, 2}}) {
    engine.Pause();
    // The clock moves while the client is paused, so the time counts as time away; minutes are
    // converted to seconds.
    engine.AdvanceClock(step.minutesAway * 60);
    engine.Resume();
    engine.Step(1);
    EXPECT_EQ(sessions(), step.expected) << step.minutesAway;
  }
  EXPECT_EQ(events.back(), "APP:SessionStarted:Regular");
}

TEST_F(ClientStart, NamesTheSessionByTheMembersSubscription) {
  Launch();
  struct Case {
    bool subscription, vip;
    const char* name;
  };
  // The first case sets both flags, which shows that the subscription takes precedence over VIP.
  for (const Case& c :
       {Case{true, true, "APP:SessionStarted:Subscriber"}, Case{false, true, "APP:SessionStarted:VIP"},
        Case{false, false, "APP:SessionStarted:Regular"}}) {
    UserPrefs::MemberInfo.PremiumSubscriptionActive = c.subscription;
    UserPrefs::MemberInfo.isPremium = c.vip;
    engine.Pause();
    // 21 minutes exceeds the interval between session events, so every pass sends one. As
    // neighbouring cases expect different names, an event that was not sent would leave the
    // previous name last and fail the check.
    engine.AdvanceClock(21 * 60);
    engine.Resume();
    engine.Step(1);
    EXPECT_EQ(events.back(), c.name);
  }
}

}  // namespace

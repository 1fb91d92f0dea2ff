// The splash screen: the catalogue request and the start decision it makes at once, and the
// developer switch.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/GameManager.h"
#include "core/SplashScreen.h"
#include "core/UserPrefs.h"
#include "core/protocol/Constants.h"
#include "platform/engine/Resources.h"
#include "platform/engine/SceneObject.h"
#include "platform/storage/Prefs.h"
#include "platform/widgets/Button.h"
#include "platform/widgets/Label.h"
#include "tests/support/TestEngine.h"
#include "tests/support/links/FakeLinks.h"

namespace {

using GameState = GameManager::GameState;
using platform::SceneObject;
using testing_support::TestEngine;

// The fixture runs the splash screen against fake links. SetUp installs handlers that record
// design events, logins and request addresses in the fixture's vectors, then lets a game manager
// finish its own start. A test sets the stored login in UserPrefs first and then calls Open,
// because the screen decides within the one frame Open runs. After that it compares the recorded
// lists and the manager's state.
class SplashScreenTest : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::Resources::SetRoot(TestEngine::GameResources());
    Constants::SetSERVICE_URL("http://127.0.0.1:1/");
    // The three handlers capture the fixture and write into its vectors, so none may run after the
    // fixture is gone.
    testing_support::Fake<testing_support::FakeServices>().designEvent = [this](std::string_view name) {
      events.emplace_back(name);
    };
    testing_support::Fake<testing_support::FakeServices>().sendLogin = [this](std::string_view account,
                                                                              std::string_view member) {
      logins.push_back(std::string(account) + "/" + std::string(member));
    };
    testing_support::Fake<testing_support::FakeNetwork>().request = [this](Endpoint, const std::string& url,
                                                                           const std::string&) {
      urls.push_back(url);
      return Nothing();
    };
    manager = &SceneObject::Create("GameManager").AddComponent<GameManager>();
    engine.RunFrames(2);  // the game manager's own start decision: the login screen
    // Only the events are cleared after the manager's start, so the exact list comparisons count
    // what the splash screen raised.
    events.clear();
  }

  // The co_return makes this a coroutine that ends at once, so a faked request finishes without
  // any reply being handed over.
  static platform::Routine Nothing() { co_return; }

  SplashScreen& Open() {
    SceneObject* splash = platform::Resources::Instantiate("MenusPrefab/SplashScreen");
    EXPECT_NE(splash, nullptr);
    engine.RunFrames(1);
    return *splash->GetComponent<SplashScreen>();
  }

  std::string DevLabel(SplashScreen& splash) {
    return splash.isDev->object().Find("isDevLbl")->GetComponent<platform::Label>()->Text();
  }

  TestEngine engine;
  GameManager* manager = nullptr;
  std::vector<std::string> events;
  std::vector<std::string> logins;
  std::vector<std::string> urls;
};

TEST_F(SplashScreenTest, StoredLoginFetchesTheCatalogueAndGoesHomeWithTheLoginEvent) {
  UserPrefs::LogInApproved = 1;
  UserPrefs::SetMemberId(42);
  // Account type 4 together with member 42 gives the login entry "guest/42" expected below.
  UserPrefs::MemberInfo.accountType = static_cast<MemberBO::AccountType>(4);

  Open();

  // Comparing whole lists also proves the count: exactly one request, one event and one login.
  EXPECT_EQ(urls,
            std::vector<std::string>{"http://127.0.0.1:1/gameTypes/getKolvisaGames?platform=quorin-new"});
  EXPECT_EQ(events, std::vector<std::string>{"GUI:SplashScreen:LetsPlayBtn"});
  EXPECT_EQ(logins, std::vector<std::string>{"guest/42"});
  EXPECT_EQ(manager->GetCurrentGameState(), GameState::GAMESELECTIONSCREEN);
}

TEST_F(SplashScreenTest, WithoutAnApprovedLoginTheLoginScreenShowsAndTheApprovalIsCleared) {
  UserPrefs::LogInApproved = 1;  // approved, but no member
  SplashScreen& splash = Open();
  EXPECT_EQ(UserPrefs::LogInApproved, 0);
  EXPECT_TRUE(logins.empty());
  EXPECT_EQ(manager->GetCurrentGameState(), GameState::LOGINSCREEN);

  // The manager is moved off the login screen first, so only the button click can bring it back
  // there.
  manager->ChangeState(GameState::GAMESELECTIONSCREEN);
  splash.LetsPlayBtn->onClick.Raise();
  EXPECT_EQ(manager->GetCurrentGameState(), GameState::LOGINSCREEN);
}

TEST_F(SplashScreenTest, DeveloperSwitchFlipsTheHostsSignsOutAndStoresTheSwitch) {
  SplashScreen& splash = Open();
  EXPECT_EQ(DevLabel(splash), "Is Live");
  UserPrefs::LogInApproved = 1;
  UserPrefs::SetMemberId(42);
  platform::Prefs::SetString("MemberInfo", "{}");
  // Events from opening the screen are dropped, leaving one entry for each of the two clicks.
  events.clear();

  splash.isDev->onClick.Raise();
  EXPECT_EQ(UserPrefs::isDev, 1);
  EXPECT_EQ(DevLabel(splash), "Is Dev");
  EXPECT_EQ(platform::Prefs::GetInt("isDev"), 1);
  EXPECT_EQ(UserPrefs::LogInApproved, 0);
  EXPECT_EQ(UserPrefs::MemberId(), 0);
  EXPECT_FALSE(platform::Prefs::HasKey("MemberInfo"));
  EXPECT_EQ(manager->GetCurrentSoundState(), GameManager::SoundState::BUTTONCLICKSOUND);

  splash.isDev->onClick.Raise();
  EXPECT_EQ(UserPrefs::isDev, 0);
  EXPECT_EQ(DevLabel(splash), "Is Live");
  // The fallback of 5 tells a stored 0 apart from a missing key.
  EXPECT_EQ(platform::Prefs::GetInt("isDev", 5), 0);
  EXPECT_EQ(UserPrefs::MemberId(), 0);
  EXPECT_EQ(events, (std::vector<std::string>{"GUI:SplashScreen:isDevBtn", "GUI:SplashScreen:isDevBtn"}));
}

}  // namespace

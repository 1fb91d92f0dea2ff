// Sign-out: what the session store, the stored settings and the help desk keep and lose, and the
// screen it ends on.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "core/GameManager.h"
#include "core/UserPrefs.h"
#include "platform/engine/SceneObject.h"
#include "platform/settings/Settings.h"
#include "platform/storage/Paths.h"
#include "platform/storage/Prefs.h"
#include "platform/vendor/HelpDesk.h"
#include "platform/vendor/Vendor.h"
#include "tests/support/TestEngine.h"
#include "tests/support/links/FakeLinks.h"

namespace {

using testing_support::TestEngine;

TEST(GameManagerLogout, ForgetsTheMemberAndItsStoredKeysKeepsTheSwitchesAndShowsTheLogin) {
  TestEngine engine;
  // The help desk's settings come before the manager is created, so that they are in place for the
  // login further down.
  platform::Settings::Override("HelpDeskDomain", "desk.example.com");
  platform::Settings::Override("HelpDeskAppId", "kolvisa_test");
  platform::Settings::Override("HelpDeskApiKey", "test-key");
  auto& manager = platform::SceneObject::Create("GameManager").AddComponent<GameManager>();
  // The frames let the new component start before the test fills the session store, so start-up
  // work cannot overwrite the values below.
  engine.RunFrames(2);

  // Each value is moved away from what it should be after sign-out; a field that was already in
  // its reset state would prove nothing. Sound is the opposite case: a switch set here that has to
  // survive.
  UserPrefs::LogInApproved = 1;
  UserPrefs::SetMemberId(42);
  UserPrefs::MemberInfo.Id = 42;
  UserPrefs::MemberInfo.ScreenName = "Sam";
  UserPrefs::MemberInfo.IsBanned = true;
  UserPrefs::FriendCollection.FriendDataContract.emplace(1);
  UserPrefs::GameData.VIPArenaOpened = true;
  UserPrefs::MasterLeague.emplace();
  UserPrefs::LeaderBoardUser.emplace();
  UserPrefs::DailyRewardShownForUser = true;
  UserPrefs::Sound = 0;
  // The text "x" is no real record. Only the presence of the keys matters, as Logout must delete
  // them and not merely empty them.
  for (const char* key : {"MemberId", "MemberInfo", "FriendsInfo", "ClosetInfo", "NotificationIDs"})
    platform::Prefs::SetString(key, "x");
  platform::Prefs::SetInt("isDev", 1);
  // The picture is stored under the member's id, so Logout can find it only while the id 42 is
  // still known, before it is set to 0.
  const auto picture = platform::Paths::PersistentData() / "42";
  // The temporary stream closes at the end of the statement, so the file is complete on disk
  // before the sign-out.
  std::ofstream(picture) << "png";
  GameManager::HelpDeskLogin();
  // Without a signed-in help desk user here, the check for no user at the end would pass for the
  // wrong reason.
  ASSERT_TRUE(platform::Vendor<platform::HelpDesk>::Get()->State().user);
  GameManager::addDataToString("before sign-out", false);

  manager.Logout();

  EXPECT_EQ(UserPrefs::MemberId(), 0);
  EXPECT_EQ(UserPrefs::LogInApproved, 0);
  EXPECT_TRUE(UserPrefs::ReLogged);
  EXPECT_EQ(UserPrefs::MemberInfo.Id, 0);
  EXPECT_FALSE(UserPrefs::MemberInfo.IsBanned);
  EXPECT_FALSE(UserPrefs::FriendCollection.FriendDataContract);
  EXPECT_FALSE(UserPrefs::GameData.VIPArenaOpened);
  EXPECT_FALSE(UserPrefs::MasterLeague);
  EXPECT_FALSE(UserPrefs::LeaderBoardUser);
  EXPECT_FALSE(UserPrefs::DailyRewardShownForUser);
  for (const char* key : {"MemberId", "MemberInfo", "FriendsInfo", "ClosetInfo", "NotificationIDs"})
    EXPECT_FALSE(platform::Prefs::HasKey(key)) << key;
  // Sign-out writes -1 for "no language chosen", and the game starts over with the choice open.
  EXPECT_EQ(platform::Prefs::GetInt("LangType"), -1);
  // The fallback 5 tells a stored 0 from a missing key: LogInApproved is written as 0, not
  // deleted.
  EXPECT_EQ(platform::Prefs::GetInt("LogInApproved", 5), 0);
  EXPECT_EQ(platform::Prefs::GetInt("isDev"), 1);
  EXPECT_EQ(UserPrefs::Sound, 0);
  EXPECT_FALSE(std::filesystem::exists(picture));
  EXPECT_NE(UserPrefs::DataToEmail.Text().find("before sign-out"), std::string::npos);
  EXPECT_FALSE(platform::Vendor<platform::HelpDesk>::Get()->State().user);
  EXPECT_EQ(manager.GetCurrentGameState(), GameManager::GameState::LOGINSCREEN);
}

// The unchosen language that sign-out stores outlives later saves of the same run (the login
// screen's switches save too), read back from the store's file each time, until a language is
// chosen or a member signs in again.
TEST(GameManagerLogout, TheUnchosenLanguageStaysStoredUntilOneIsChosenOrAMemberSignsIn) {
  TestEngine engine;
  auto& manager = platform::SceneObject::Create("GameManager").AddComponent<GameManager>();
  engine.RunFrames(2);
  // Reload drops the values in memory, so only what reached the file counts. The fallback 5 is
  // none of the values expected below and would expose a missing key.
  const auto stored = [] {
    platform::Prefs::Reload();
    return platform::Prefs::GetInt("LangType", 5);
  };
  // Stands in for a sign-in by setting the fields directly, with no server involved. Saving is
  // left to the caller.
  const auto signIn = [](int id) {
    UserPrefs::LogInApproved = 1;
    UserPrefs::SetMemberId(id);
    UserPrefs::MemberInfo.Id = id;
  };
  signIn(42);
  // The stored numbers are 1 for AR and 0 for EN.
  UserPrefs::ChangeLanguage(UserPrefs::LangTypeEnum::AR);
  UserPrefs::Save();
  ASSERT_EQ(stored(), 1);

  manager.Logout();
  EXPECT_EQ(stored(), -1);
  // The language in memory is still AR, so a Save that simply wrote it out would store 1. It has
  // to hold back the language while storing the other settings, which the Sound check confirms.
  UserPrefs::Sound = 0;
  UserPrefs::Save();
  EXPECT_EQ(stored(), -1) << "a later save keeps the language unchosen";
  EXPECT_EQ(platform::Prefs::GetInt("Sound", 5), 0);
  EXPECT_EQ(UserPrefs::LangType, UserPrefs::LangTypeEnum::AR) << "the screens stay in the language shown";

  UserPrefs::ChangeLanguage(UserPrefs::LangTypeEnum::EN);
  UserPrefs::Save();
  EXPECT_EQ(stored(), 0) << "a language chosen after the sign-out";

  // No member has signed in since the first sign-out; a second one must still put the language
  // back to unchosen.
  manager.Logout();
  UserPrefs::Save();
  ASSERT_EQ(stored(), -1);
  // Signing in lifts the hold without a call to ChangeLanguage. The language shown is still EN, so
  // the next Save stores 0.
  signIn(43);
  UserPrefs::Save();
  EXPECT_EQ(stored(), 0) << "a member signed in again keeps the language shown";
}

TEST(GameManagerLogout, EndsTheServicesSessionAfterTheGameSocket) {
  TestEngine engine;
  auto& network = testing_support::Fake<testing_support::FakeNetwork>();
  std::vector<std::string> calls;
  network.signOutGameSocket = [&] { calls.push_back("game socket"); };
  // The check sits inside the hook because it is about the moment of the call: by the time Logout
  // returns, the id would be 0 in either order.
  network.signOutServices = [&] {
    calls.push_back("services");
    EXPECT_EQ(UserPrefs::MemberId(), 0) << "the member is forgotten first";
  };
  auto& manager = platform::SceneObject::Create("GameManager").AddComponent<GameManager>();
  engine.RunFrames(2);
  UserPrefs::LogInApproved = 1;
  UserPrefs::SetMemberId(42);

  manager.Logout();

  // Comparing the whole list catches a wrong order as well as a missing or repeated call.
  EXPECT_EQ(calls, (std::vector<std::string>{"game socket", "services"}));
}

}  // namespace

namespace {

TEST(GameManagerLogout, EndsThePromotionsTheGameSocketTheChatAndTheServicesSessionInTurn) {
  TestEngine engine;
  auto& network = testing_support::Fake<testing_support::FakeNetwork>();
  auto& social = testing_support::Fake<testing_support::FakeSocial>();
  std::vector<std::string> calls;
  // The hooks test the state while Logout is under way: the member's records are reset and
  // ReLogged is set before the first service is told.
  network.clearPromoDeals = [&] {
    calls.push_back("promotions");
    EXPECT_TRUE(UserPrefs::ReLogged);
    EXPECT_FALSE(UserPrefs::MemberInfo.IsBanned) << "the member's records are fresh first";
  };
  // The chat has no hook that adds to calls, so its place is fixed by its counter: 0 when the game
  // socket signs out, 1 when the services do.
  network.signOutGameSocket = [&] {
    calls.push_back("game socket");
    EXPECT_EQ(social.chatLogoutCalls, 0);
  };
  network.signOutServices = [&] {
    calls.push_back("services");
    EXPECT_EQ(social.chatLogoutCalls, 1) << "the chat channel signs out before the services";
  };
  auto& manager = platform::SceneObject::Create("GameManager").AddComponent<GameManager>();
  engine.RunFrames(2);
  GameManager::GameState stateDuringServices = GameManager::GameState::NONE;
  // Wraps the hook set above, now that the manager exists to be asked for its state. The old hook
  // is captured by value; a reference would lead to the new function, which would then call itself
  // without end.
  network.signOutServices = [&, inner = network.signOutServices] {
    inner();
    stateDuringServices = manager.GetCurrentGameState();
  };
  // Starts from a screen other than the login, so that the state seen during the services'
  // sign-out shows whether the change has already happened.
  manager.ChangeState(GameManager::GameState::GAMESELECTIONSCREEN);
  UserPrefs::LogInApproved = 1;
  UserPrefs::SetMemberId(42);
  UserPrefs::MemberInfo.IsBanned = true;

  manager.Logout();

  EXPECT_EQ(calls, (std::vector<std::string>{"promotions", "game socket", "services"}));
  EXPECT_EQ(social.chatLogoutCalls, 1);
  EXPECT_EQ(stateDuringServices, GameManager::GameState::GAMESELECTIONSCREEN)
      << "the login screen comes last";
  EXPECT_EQ(manager.GetCurrentGameState(), GameManager::GameState::LOGINSCREEN);
}

}  // namespace

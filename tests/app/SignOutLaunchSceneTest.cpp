// Sign-out in the launch scene with the client's real links and a game socket open to a loopback
// server: exactly the member's stored keys go, the socket is closed with its reason, the services
// token and the promotion list are gone, the login screen shows, and the next launch starts there.
#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include "app/Links.h"
#include "core/GameManager.h"
#include "core/UserPrefs.h"
#include "net/parse/ParseManager.h"
#include "net/services/ServicesManager.h"
#include "net/socket/ClientManager.h"
#include "platform/engine/Console.h"
#include "platform/engine/Layers.h"
#include "platform/engine/Resources.h"
#include "platform/engine/SceneObject.h"
#include "platform/storage/Prefs.h"
#include "platform/widgets/UIRoot.h"
#include "tests/support/LoopbackHttpServer.h"
#include "tests/support/LoopbackRestSettings.h"
#include "tests/support/LoopbackTcpServer.h"
#include "tests/support/TestEngine.h"
#include "tests/support/vendor/ServiceReports.h"

namespace {

using platform::Prefs;
using platform::SceneObject;
using testing_support::TestEngine;

// What sign-out removes from the preference store, and only these.
const std::set<std::string> kMemberKeys = {"MemberId",          "MemberInfo", "FriendsInfo",
                                           "isGuest",           "ClosetInfo", "NotificationIDs",
                                           "NotificationsInfo", "AssociateId"};

std::set<std::string> StoredKeys() {
  const std::vector<std::string> keys = Prefs::Keys();
  return {keys.begin(), keys.end()};
}

TEST(SignOutLaunchScene, ForgetsTheMemberClosesTheGameSocketAndTheServicesSessionAndStartsNextOnTheLogin) {
  platform::ConsoleCapture console;
  TestEngine engine;
  testing_support::RecordedServices services;
  testing_support::LoopbackHttpServer rest;
  testing_support::LoopbackTcpServer gameServer;
  platform::Resources::SetRoot(KOLVISA_RESOURCES);
  testing_support::UseLoopbackRestService(rest.Url("/v0.1"));
  app::InstallLinks();
  ASSERT_TRUE(platform::Resources::LoadScene("Launch"));
  SceneObject& overlayRoot = SceneObject::Create("LoadingUI");
  overlayRoot.SetLayer(platform::Layers::DialogueUI);
  overlayRoot.AddComponent<platform::UIRoot>();
  engine.RunFrames(2);
  GameManager* manager = GameManager::Instance();
  ASSERT_NE(manager, nullptr);

  // A signed-in member on the home screen with a stored session, a promotion list, a services
  // token and an open game socket.
  UserPrefs::LogInApproved = 1;
  UserPrefs::SetMemberId(42);
  UserPrefs::MemberInfo.Id = 42;
  // Before the home screen connects: a refused attempt elsewhere would report its disconnect late.
  ClientManager::HostAddress() = "127.0.0.1";
  ClientManager::port() = gameServer.port();
  manager->ChangeState(GameManager::GameState::GAMESELECTIONSCREEN);
  engine.RunFrames(2);
  for (const std::string& key : kMemberKeys) Prefs::SetString(key, "x");
  Prefs::SetInt("LangType", 0);
  Prefs::SetInt("isDev", 1);
  Prefs::SetString("ServiceToken", "tok-before");
  ServicesManager::LoginToken = "tok-before";
  ParseManager::PROMO_DEALS.emplace();
  ClientManager* client = ClientManager::instance.load();
  ASSERT_NE(client, nullptr);
  client->ConnectSocket();
  ASSERT_TRUE(gameServer.Accept());
  ASSERT_TRUE(engine.RunUntil([&] { return client->isConnected.load(); }, 5));
  // The lobby's welcome, so the reconnection logic does not close an unwelcomed socket first.
  ASSERT_TRUE(gameServer.Write("-10,900,42,0,1;"));
  ASSERT_TRUE(engine.RunUntil([&] { return client->_handShakeDone.load(); }, 5));
  engine.RunFrames(1);
  const std::set<std::string> before = StoredKeys();

  manager->Logout();
  // Checked at once: a promotion answer to the home screen's earlier request may still arrive.
  EXPECT_FALSE(ParseManager::PROMO_DEALS);
  engine.RunFrames(2);

  const std::set<std::string> after = StoredKeys();
  std::set<std::string> removed;
  std::set_difference(before.begin(), before.end(), after.begin(), after.end(),
                      std::inserter(removed, removed.begin()));
  EXPECT_EQ(removed, kMemberKeys);
  EXPECT_EQ(Prefs::GetInt("LangType"), -1);
  EXPECT_EQ(Prefs::GetInt("LogInApproved", 5), 0);
  EXPECT_EQ(Prefs::GetInt("isDev"), 1);
  EXPECT_EQ(UserPrefs::MemberId(), 0);

  EXPECT_FALSE(client->isConnected.load());
  // What the client sent before is read first; then the server sees the socket closed.
  bool closed = false;
  for (int reads = 0; reads < 20 && !closed; ++reads)
    closed = gameServer.Read(1, std::chrono::seconds(2)).empty();
  EXPECT_TRUE(closed);
  EXPECT_TRUE(console.Contains("Connection lost. Reason: Signing out"));
  std::vector<std::string> reasons;
  for (const auto& report : testing_support::PostedReports(*services.logService))
    reasons.push_back(report.endConnectionReason);
  for (const auto& report : client->PendingConnectionLogs()) reasons.push_back(report->endConnectionReason);
  EXPECT_EQ(reasons, std::vector<std::string>{"Signing out"})
      << "the connection report is closed with the reason";

  EXPECT_TRUE(ServicesManager::LoginToken.empty());
  EXPECT_EQ(Prefs::GetString("ServiceToken"), "");
  EXPECT_EQ(manager->GetCurrentGameState(), GameManager::GameState::LOGINSCREEN);

  // The next launch reads the store back from the disk and starts signed out, with no language.
  ASSERT_TRUE(Prefs::Save());
  Prefs::Reload();
  UserPrefs::LogInApproved = 1;
  UserPrefs::InitDefaultValues();
  UserPrefs::Load();
  EXPECT_EQ(UserPrefs::LogInApproved, 0);
  EXPECT_EQ(UserPrefs::MemberId(), 0);
  EXPECT_FALSE(manager->MakeStartDecision());
  EXPECT_EQ(manager->GetCurrentGameState(), GameManager::GameState::LOGINSCREEN);
  EXPECT_EQ(UserPrefs::LangType, UserPrefs::LangTypeEnum::None);
}

}  // namespace

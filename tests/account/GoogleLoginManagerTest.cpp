// The Google sign-in stand-in: a login starts nothing and says why, and the stand-in's answer
// reaches the login screen's handler from another thread with the user already set.
#include "account/GoogleLoginManager.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>

#include "platform/engine/Console.h"
#include "tests/support/TestEngine.h"

namespace {

using testing_support::TestEngine;

TEST(GoogleLoginManagerTest, LoginRaisesNothingAndSaysWhyOnTheConsole) {
  TestEngine engine;
  platform::ConsoleCapture console;
  GoogleLoginManager* manager = GoogleLoginManager::Instance();
  ASSERT_NE(manager, nullptr);
  EXPECT_EQ(GoogleLoginManager::Instance(), manager);
  int raised = 0;
  manager->OnLogin.Add([&] { ++raised; });

  manager->Login();
  engine.RunFrames(3);

  EXPECT_EQ(raised, 0);
  EXPECT_TRUE(console.Contains("[GoogleLoginManager] Google sign-in is not available on this device"));
  EXPECT_TRUE(manager->Id.empty());
  EXPECT_TRUE(manager->DisplayName.empty());
}

TEST(GoogleLoginManagerTest, ASignInOnAWorkerThreadReachesAHandlerThatLeavesAfterTheFirst) {
  TestEngine engine;
  GoogleLoginManager* manager = GoogleLoginManager::Instance();
  ASSERT_NE(manager, nullptr);
  // As the login screen does: every earlier listener removed, its own added, which leaves the
  // event when it runs, so a second sign-in reaches nobody.
  int stale = 0;
  manager->OnLogin.Add([&] { ++stale; });
  manager->OnLogin.Clear();
  std::string seenId;
  std::string seenName;
  int raised = 0;
  platform::EventToken token = 0;
  token = manager->OnLogin.Add([&] {
    ++raised;
    seenId = manager->Id;
    seenName = manager->DisplayName;
    manager->OnLogin.Remove(token);
  });

  std::thread worker([manager] {
    manager->SimulateSignIn("108234", "Rana Haddad");
    manager->SimulateSignIn("555", "Second Press");
  });
  worker.join();

  EXPECT_EQ(stale, 0);
  EXPECT_EQ(raised, 1);
  EXPECT_EQ(seenId, "108234");
  EXPECT_EQ(seenName, "Rana Haddad");
  EXPECT_FALSE(manager->OnLogin.HasSubscribers());
}

}  // namespace

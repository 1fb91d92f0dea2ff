// The Sign in with Apple stand-in: unsupported here, so a login neither fails nor raises; the
// stand-in's answer raises OnLogin with the credential set, with or without a shared name.
#include "account/AppleLoginManager.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "platform/engine/Console.h"
#include "tests/support/TestEngine.h"

namespace {

using testing_support::TestEngine;
using Credential = AppleLoginManager::AppleIdCredential;

// Drives the login manager singleton two ways: Login on this platform must end without raising
// OnLogin or filling LoginData, while SimulateSignIn must raise it. Both tests subscribe before
// acting, then check what the handler recorded.
TEST(AppleLoginManagerTest, LoginOnADeviceWithoutAppleSignInRaisesNothingAndSaysWhy) {
  TestEngine engine;
  platform::ConsoleCapture console;
  AppleLoginManager* manager = AppleLoginManager::Instance();
  ASSERT_NE(manager, nullptr);
  int raised = 0;
  manager->OnLogin.Add([&] { ++raised; });

  manager->Login();
  // Frames pass before the check so that an event raised later than the call itself would be
  // counted too.
  engine.RunFrames(3);

  EXPECT_EQ(raised, 0);
  EXPECT_FALSE(manager->LoginData.has_value());
  EXPECT_TRUE(console.Contains("[AppleLoginManager] Sign in with Apple is not supported on this device"));
}

TEST(AppleLoginManagerTest, ASignInSetsTheCredentialBeforeOnLoginWithOrWithoutAName) {
  TestEngine engine;
  AppleLoginManager* manager = AppleLoginManager::Instance();
  ASSERT_NE(manager, nullptr);
  const Credential cases[] = {{"001234.abcdef.0987", "Lina", "Saleh"},
                              {"001999.fedcba.1111", std::nullopt, std::nullopt}};
  for (const Credential& c : cases) {
    std::optional<Credential> seen;
    // The handler copies LoginData while the event is being raised, so a credential set only
    // afterwards would leave seen empty. The token is removed each round because the handler
    // refers to that round's local variable.
    const platform::EventToken token = manager->OnLogin.Add([&] { seen = manager->LoginData; });
    manager->SimulateSignIn(c);
    manager->OnLogin.Remove(token);
    ASSERT_TRUE(seen.has_value()) << c.User;
    EXPECT_EQ(seen->User, c.User);
    EXPECT_EQ(seen->GivenName, c.GivenName) << c.User;
    EXPECT_EQ(seen->FamilyName, c.FamilyName) << c.User;
  }
}

}  // namespace

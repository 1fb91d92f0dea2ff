// The chat channel's sign-out, called at quit and at sign-out.
#include "social/ChatChannelManager.h"

#include <gtest/gtest.h>

#include "core/UserPrefs.h"
#include "platform/engine/Console.h"
#include "platform/engine/Scene.h"
#include "platform/storage/Prefs.h"
#include "tests/support/TestEngine.h"

namespace {

// Two sign-outs in a row on a fresh engine must leave no trace: no console line, no text in
// DataToEmail, no stored preference key and no ChatChannelManager created in the scene.
TEST(ChatChannelManager, LogoutLeavesEverythingAsItWas) {
  testing_support::TestEngine engine;
  platform::ConsoleCapture console;
  ChatChannelManager::Logout();
  ChatChannelManager::Logout();
  EXPECT_TRUE(console.Lines().empty());
  EXPECT_EQ(UserPrefs::DataToEmail.Text(), "");
  EXPECT_TRUE(platform::Prefs::Keys().empty());
  EXPECT_EQ(platform::Scene::FindObjectOfType<ChatChannelManager>(), nullptr);
}

}  // namespace

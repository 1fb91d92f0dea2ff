// The two older create-game screens built from their real layouts: the background screen leads to
// the new-game setting screen, whose create button asks the loopback game server for a new game on
// every press and covers the screen with a loading overlay each time, socket or none.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "core/GameManager.h"
#include "core/UserPrefs.h"
#include "modes/BackgroundSelectionScreen.h"
#include "modes/NewGameSettingScreen.h"
#include "net/socket/ClientManager.h"
#include "platform/engine/Console.h"
#include "platform/engine/Resources.h"
#include "platform/engine/SceneObject.h"
#include "platform/widgets/Button.h"
#include "tests/support/GameTexts.h"
#include "tests/support/LoopbackGameServer.h"
#include "tests/support/SocketScene.h"
#include "tests/support/TestEngine.h"

namespace {

using platform::SceneObject;
using testing_support::LoopbackGameServer;
using testing_support::TestEngine;

// Drives the two screens on a test engine and judges them by three things: the shared
// UserPrefs::GameSettings, the overlays hung on the screen, and the frames that reach a loopback
// server. A test that needs a connection makes it before it opens the screen. Settings and
// overlays can be read straight after Click, but a frame has to cross a socket and is waited for
// with RunUntil. The constant is the whole text of the frame that CreateFrames counts.
constexpr const char* kCreateGame = "-10,550";

struct CreateGameScreensTest : ::testing::Test {
  TestEngine engine;
  platform::ConsoleCapture console;

  void SetUp() override {
    platform::Resources::SetRoot(TestEngine::GameResources());
    ASSERT_TRUE(testing_support::UseGameTextsInEnglish());
  }

  // Gives the new layout two frames before its component is read. The button binding is checked
  // here because the tests press CreateGameBtn directly.
  NewGameSettingScreen& OpenNewGameScreen() {
    SceneObject* screen = platform::Resources::Instantiate("MenusPrefab/NewGameSettingScreen");
    EXPECT_NE(screen, nullptr);
    engine.RunFrames(2);
    auto* component = screen->GetComponent<NewGameSettingScreen>();
    EXPECT_NE(component, nullptr);
    EXPECT_TRUE(component->CreateGameBtn);
    return *component;
  }

  // Looks at direct children only. Each comparison adds 1 or 0, so two presses that each hang an
  // overlay give 2.
  static int LoadingOverlays(const SceneObject& screen) {
    int overlays = 0;
    for (SceneObject* child : screen.children()) overlays += child->tag() == "Loading";
    return overlays;
  }

  static int CreateFrames(const LoopbackGameServer& server) {
    // Kept in one local so that begin and end come from the same vector. A frame counts only if
    // its whole text matches.
    const std::vector<std::string> frames = server.Frames();
    return static_cast<int>(std::count(frames.begin(), frames.end(), std::string(kCreateGame)));
  }
};

TEST_F(CreateGameScreensTest, TheBackgroundButtonOpensTheNewGameSettingWithTheOneBackground) {
  auto& manager = SceneObject::Create("GameManager").AddComponent<GameManager>();
  engine.RunFrames(1);
  // Starts at 0 so that the 1 read after the press can only have been written since.
  UserPrefs::GameSettings.BackgroundId = 0;
  SceneObject* screen = platform::Resources::Instantiate("MenusPrefab/BackgroundSelectionScreen");
  ASSERT_NE(screen, nullptr);
  engine.RunFrames(2);
  auto* background = screen->GetComponent<BackgroundSelectionScreen>();
  ASSERT_NE(background, nullptr);
  EXPECT_TRUE(background->UserNameLbl && background->RankLbl && background->ScoreLbl);

  ASSERT_TRUE(background->BackgroundBtn->Click());
  EXPECT_EQ(manager.GetCurrentGameState(), GameManager::GameState::NEWGAMESETTING);
  EXPECT_EQ(UserPrefs::GameSettings.BackgroundId, 1);
}

TEST_F(CreateGameScreensTest, EachCreatePressSendsTheRequestAndAddsAnOverlay) {
  LoopbackGameServer server;
  ClientManager* client = testing_support::ConnectSocketClient(engine, server);
  ASSERT_NE(client, nullptr);
  // Both values differ from the 21 and 0 expected below, which proves that the press overwrites
  // them.
  UserPrefs::GameSettings.WinScore = 31;
  UserPrefs::GameSettings.PlaySpeed = 2;
  NewGameSettingScreen& screen = OpenNewGameScreen();

  ASSERT_TRUE(screen.CreateGameBtn->Click());
  EXPECT_EQ(UserPrefs::GameSettings.WinScore, 21);
  EXPECT_EQ(UserPrefs::GameSettings.PlaySpeed, 0);
  EXPECT_EQ(LoadingOverlays(screen.object()), 1);
  // The first request must have arrived before the second press, so that each press is matched
  // with its own frame.
  ASSERT_TRUE(engine.RunUntil([&] { return CreateFrames(server) == 1; }, 5));

  ASSERT_TRUE(screen.CreateGameBtn->Click());
  EXPECT_EQ(LoadingOverlays(screen.object()), 2);
  ASSERT_TRUE(engine.RunUntil([&] { return CreateFrames(server) == 2; }, 5));
  // Leaves time for a repeated or extra request to show up before the totals are read.
  engine.RunFrames(3);
  EXPECT_EQ(CreateFrames(server), 2);
  EXPECT_EQ(server.Frames().size(), 2u) << "nothing else is asked for";
  EXPECT_FALSE(console.Contains(platform::LogLevel::Error, "NewGameSettingScreen"));
}

TEST_F(CreateGameScreensTest, WithTheSocketClosedTheRequestIsDroppedAndTheOverlayStays) {
  LoopbackGameServer server;
  ClientManager* client = testing_support::ConnectSocketClient(engine, server);
  ASSERT_NE(client, nullptr);
  client->CloseSocket();
  engine.RunFrames(2);
  NewGameSettingScreen& screen = OpenNewGameScreen();

  ASSERT_TRUE(screen.CreateGameBtn->Click());
  // Nothing can be waited for when no frame is expected, so a few frames pass before the count of
  // 0 is read.
  engine.RunFrames(5);
  EXPECT_EQ(CreateFrames(server), 0);
  EXPECT_EQ(LoadingOverlays(screen.object()), 1);
  EXPECT_EQ(UserPrefs::GameSettings.WinScore, 21);
  for (const auto& line : console.Lines()) EXPECT_NE(line.level, platform::LogLevel::Error) << line.text;
}

TEST_F(CreateGameScreensTest, WithoutAnySocketClientThePressSaysSoAndStillCoversTheScreen) {
  // No client is connected in this test, unlike the closed socket above, and that is what the
  // warning tells apart.
  NewGameSettingScreen& screen = OpenNewGameScreen();
  ASSERT_TRUE(screen.CreateGameBtn->Click());
  EXPECT_EQ(LoadingOverlays(screen.object()), 1);
  EXPECT_TRUE(console.Contains(platform::LogLevel::Warning, "no game socket"));
}

}  // namespace

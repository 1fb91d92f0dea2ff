// From the casual screen to a table: "31" and Play in the first casual room change the game state
// to the table screen, whose join frame reaches the loopback game server; with the casual list
// emptied meanwhile, Play starts nothing. The table screen is the real layout; the screen
// switcher's part (building the state's screen) is played by the test.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/GameManager.h"
#include "core/UserPrefs.h"
#include "modes/FFAScreen.h"
#include "net/socket/ClientManager.h"
#include "platform/engine/Resources.h"
#include "platform/engine/Scene.h"
#include "platform/engine/SceneObject.h"
#include "platform/settings/Settings.h"
#include "platform/widgets/Button.h"
#include "platform/widgets/UIRoot.h"
#include "table/KolvisaUILayer.h"
#include "table/Lobby.h"
#include "tests/support/LoopbackGameServer.h"
#include "tests/support/SocketScene.h"
#include "tests/support/TestEngine.h"
#include "tests/support/links/FakeLinks.h"
#include "tests/table_room/RoomJoinScene.h"

namespace {

using platform::SceneObject;
using testing_support::TestEngine;
using State = GameManager::GameState;

class FFAScreenJoinTest : public testing_support::RoomJoinScene {
 protected:
  FFAScreenJoinTest() {
    UserPrefs::MemberInfo.GrapeLeaves = 100000;
    // Above the fast-matching level: an ordinary join.
    UserPrefs::MemberInfo.Level = 10;
  }

  FFAScreen* OpenCasualScreen() {
    manager->SetCurrentGameState(State::GAMESELECTIONSCREEN);
    SceneObject& home = SceneObject::Create("GameSelectionScreen");
    home.AddComponent<platform::UIRoot>();
    SceneObject* made = platform::Resources::Instantiate(FFAScreen::kLayout, &home);
    if (!made) return nullptr;
    engine.RunFrames(2);
    return made->GetComponent<FFAScreen>();
  }

  std::vector<std::string> JoinFrames() const { return FramesStartingWith({"-10,800,"}); }
};

TEST_F(FFAScreenJoinTest, ThirtyOneInTheFirstCasualRoomJoinsItsTable) {
  GameDataBO room;
  room.KolvisaGameTypeSettingsId = 21;
  room.EntryGL = 100;
  room.WinGL = 180;
  room.ThemeID = 1;
  room.gameMode = GameSettingsBO::GAME_MODE::CASUAL;
  UserPrefs::GameData.FFA = std::vector<GameDataBO>{room};

  FFAScreen* screen = OpenCasualScreen();
  ASSERT_NE(screen, nullptr);
  ASSERT_TRUE(screen->btn31->Click());
  ASSERT_TRUE(screen->PlayBtn->Click());
  ASSERT_TRUE(engine.RunUntil([&] { return !JoinFrames().empty(); }, 3));
  ASSERT_NE(table, nullptr);
  EXPECT_EQ(JoinFrames()[0], "-10,800,42,1,31,0,4321,1,1,3,0");
  EXPECT_EQ(JoinFrames().size(), 1u) << "one join per play";
}

TEST_F(FFAScreenJoinTest, AnEmptiedCasualListStartsNothing) {
  GameDataBO room;
  room.EntryGL = 100;
  UserPrefs::GameData.FFA = std::vector<GameDataBO>{room};
  FFAScreen* screen = OpenCasualScreen();
  ASSERT_NE(screen, nullptr);
  UserPrefs::GameData.FFA = std::vector<GameDataBO>{};
  ASSERT_TRUE(screen->PlayBtn->Click());
  engine.RunFrames(30);
  EXPECT_EQ(table, nullptr);
  EXPECT_TRUE(JoinFrames().empty());
  EXPECT_EQ(manager->GetCurrentGameState(), State::GAMESELECTIONSCREEN);
}

}  // namespace

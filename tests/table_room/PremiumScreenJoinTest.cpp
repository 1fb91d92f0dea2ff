// From the VIP rooms' screen to a table: Play on a room under "31" changes the game state to the
// table screen, whose join frame reaches the loopback game server with the VIP game type, the win
// score and the room's setting id. The table screen is the real layout; the screen switcher's part
// (building the state's screen) is played by the scene.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/GameManager.h"
#include "core/UserPrefs.h"
#include "modes/PremiumScreen.h"
#include "platform/engine/Resources.h"
#include "platform/engine/Scene.h"
#include "platform/engine/SceneObject.h"
#include "platform/widgets/Button.h"
#include "platform/widgets/Toggle.h"
#include "platform/widgets/UIRoot.h"
#include "tests/table_room/RoomJoinScene.h"

namespace {

using platform::SceneObject;
using State = GameManager::GameState;

GameDataBO VipRoom(int settingId, int picture) {
  GameDataBO room;
  room.KolvisaGameTypeSettingsId = settingId;
  room.ThemeURLHi = picture;
  room.EntryGL = 5000;
  room.WinGL = 9000;
  room.MinQuorinLevel = 1;
  return room;
}

class PremiumScreenJoinTest : public testing_support::RoomJoinScene {};

TEST_F(PremiumScreenJoinTest, PlayOnTheVipRoomUnder31SendsTheVipJoin) {
  UserPrefs::GameData.Premium = std::vector<GameDataBO>{VipRoom(11, 20), VipRoom(12, 25)};
  UserPrefs::MemberInfo.isPremium = true;
  UserPrefs::MemberInfo.Level = 5;
  UserPrefs::MemberInfo.GrapeLeaves = 100000;
  manager->SetCurrentGameState(State::GAMESELECTIONSCREEN);
  SceneObject& home = SceneObject::Create("GameSelectionScreen");
  home.AddComponent<platform::UIRoot>();
  SceneObject* made = platform::Resources::Instantiate(PremiumScreen::kLayout, &home);
  ASSERT_NE(made, nullptr);
  auto* screen = made->GetComponent<PremiumScreen>();
  engine.RunFrames(2);

  ASSERT_TRUE(screen->RightScrollButton->Click());
  ASSERT_TRUE(engine.RunUntil([&] { return !screen->isSlidingByCoroutine; }, 2));
  ASSERT_EQ(UserPrefs::GameSettings.GameTypeSetting, 12);
  ASSERT_TRUE(screen->btn31->Click());
  ASSERT_TRUE(screen->PlayBtn->Click());
  ASSERT_TRUE(engine.RunUntil([&] { return !FramesStartingWith({"-10,805,"}).empty(); }, 3));

  EXPECT_NE(table, nullptr);
  EXPECT_EQ(platform::Scene::FindWithTag(PremiumScreen::kTag), nullptr);
  // The server keeps each frame without its closing "*": "-10,805,42,1,31,0,4321,1,1,12,0*" went out.
  EXPECT_EQ(FramesStartingWith({"-10,805,"}), std::vector<std::string>{"-10,805,42,1,31,0,4321,1,1,12,0"});
}

}  // namespace

// From the room carousel to a table: a tap on the centred casual room, and later on a VIP room
// under the "31" tab, changes the game state to the table screen, whose join frames reach the
// loopback game server with each room's setting id and win score. The table screen is the real
// layout; the screen switcher's part (building the state's screen) is played by the test.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <sstream>
#include <string>
#include <vector>

#include "core/GameManager.h"
#include "core/UserPrefs.h"
#include "modes/CarouselMotion.h"
#include "modes/LevelSelectorScreen.h"
#include "net/socket/ClientManager.h"
#include "platform/engine/Input.h"
#include "platform/engine/Resources.h"
#include "platform/engine/Scene.h"
#include "platform/engine/SceneObject.h"
#include "platform/settings/Settings.h"
#include "platform/widgets/Button.h"
#include "platform/widgets/UIInput.h"
#include "platform/widgets/UIRoot.h"
#include "platform/widgets/gestures/Gesture.h"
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
using Mode = GameSettingsBO::GAME_MODE;
using State = GameManager::GameState;

GameDataBO Room(int id, int coins, Mode mode) {
  GameDataBO room;
  room.KolvisaGameTypeSettingsId = id;
  room.EntryGL = coins;
  room.WinGL = coins * 2;
  room.gameMode = mode;
  room.ThemeURLHi = 2;
  room.RoomType = "room_" + std::to_string(id);
  return room;
}

std::vector<std::string> Fields(const std::string& frame) {
  std::vector<std::string> fields;
  std::stringstream in(frame);
  for (std::string field; std::getline(in, field, ',');) fields.push_back(field);
  return fields;
}

class RoomCarouselJoinTest : public testing_support::RoomJoinScene {
 protected:
  RoomCarouselJoinTest() {
    home = &SceneObject::Create("GameSelectionScreen");
    home->AddComponent<platform::UIRoot>();
  }

  LevelSelectorScreen* OpenCarousel() {
    manager->SetCurrentGameState(State::GAMESELECTIONSCREEN);
    SceneObject* made = platform::Resources::Instantiate(LevelSelectorScreen::kLayout, home);
    if (!made) return nullptr;
    auto* carousel = made->GetComponent<LevelSelectorScreen>();
    engine.RunUntil([&] { return carousel->motion()->screenInited; }, 5);
    engine.RunFrames(2);
    return carousel;
  }

  // A finger down and up on the centred card, through the UI input and the card's own gesture.
  void TapCentredCard(LevelSelectorScreen& carousel) {
    const auto& card = carousel.gameEntries[static_cast<std::size_t>(carousel.selectedRoomIndex())];
    const auto at = platform::UIInput::ScreenPointOf(card->RoomGesture->object());
    ASSERT_TRUE(at.has_value());
    platform::Input::TouchDown(0, *at);
    engine.RunFrames(1);
    platform::Input::TouchUp(0, *at);
    engine.RunFrames(2);
  }

  std::vector<std::string> JoinFrames() const { return FramesStartingWith({"-10,800,", "-10,805,"}); }

  SceneObject* home = nullptr;
};

TEST_F(RoomCarouselJoinTest, TheCentredCasualRoomAndThenAVipRoomOn31JoinTheirTables) {
  UserPrefs::GameData.FFA =
      std::vector<GameDataBO>{Room(21, 100, Mode::CASUAL), Room(22, 1000, Mode::CASUAL)};
  UserPrefs::GameData.Premium = std::vector<GameDataBO>{Room(31, 5000, Mode::VIP)};
  UserPrefs::MemberInfo.Level = 10;
  UserPrefs::MemberInfo.GrapeLeaves = 100000;
  // A subscriber without the VIP flag: the carousel opens on the dearest casual room, and may
  // still play the VIP room.
  UserPrefs::MemberInfo.PremiumSubscriptionActive = true;

  LevelSelectorScreen* carousel = OpenCarousel();
  ASSERT_NE(carousel, nullptr);
  ASSERT_EQ(
      carousel->gameData[static_cast<std::size_t>(carousel->selectedRoomIndex())].KolvisaGameTypeSettingsId,
      22);
  TapCentredCard(*carousel);
  ASSERT_TRUE(engine.RunUntil([&] { return JoinFrames().size() >= 1; }, 3));
  ASSERT_NE(table, nullptr);
  EXPECT_EQ(LevelSelectorScreen::Instance, nullptr);
  std::vector<std::string> casual = Fields(JoinFrames()[0]);
  ASSERT_GE(casual.size(), 10u);
  EXPECT_EQ(casual[1], "800");
  EXPECT_EQ(casual[2], "42");
  EXPECT_EQ(casual[4], "2") << "the Single tab";
  EXPECT_EQ(casual[9], "22");

  platform::Scene::Destroy(table);
  table = nullptr;
  UserPrefs::GameSettings.GameId = 0;
  engine.RunFrames(2);

  carousel = OpenCarousel();
  ASSERT_NE(carousel, nullptr);
  ASSERT_TRUE(carousel->Btn31->Click());
  ASSERT_TRUE(carousel->RightBtn->Click());
  engine.RunUntil([&] { return !carousel->motion()->isSlidingByCoroutine && !carousel->blockChange; }, 2);
  ASSERT_EQ(
      carousel->gameData[static_cast<std::size_t>(carousel->selectedRoomIndex())].KolvisaGameTypeSettingsId,
      31);
  TapCentredCard(*carousel);
  ASSERT_TRUE(engine.RunUntil([&] { return JoinFrames().size() >= 2; }, 3));
  std::vector<std::string> vip = Fields(JoinFrames()[1]);
  ASSERT_GE(vip.size(), 10u);
  EXPECT_EQ(vip[1], "805");
  EXPECT_EQ(vip[4], "31");
  EXPECT_EQ(vip[9], "31");
  EXPECT_TRUE(UserPrefs::GameSettings.isPremium);
  EXPECT_EQ(UserPrefs::GameSettings.gameTypeName, "31");
  EXPECT_EQ(JoinFrames().size(), 2u) << "one join per play";
}

}  // namespace

// The invitation to the open friendly room as the loopback game server reads it: its date is the
// device's local time and its JSON keeps the frame's fields by writing no comma.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "core/UserPrefs.h"
#include "modes/FriendInvitePopup.h"
#include "platform/engine/Clock.h"
#include "tests/support/SocketScene.h"
#include "tests/support/TestEngine.h"

namespace {

using namespace std::chrono_literals;
using platform::Clock;

TEST(FriendInvitationFrameTest, TheServerGetsTheRoomAndAScreenNameThatCannotSplitTheFrame) {
  testing_support::TestEngine engine;
  Clock::Pin(std::chrono::sys_days(std::chrono::year{2026} / 3 / 10) + 21h + 4min + 5s, 3h);
  testing_support::LoopbackGameServer server;
  ClientManager* client = testing_support::ConnectSocketClient(engine, server);
  ASSERT_NE(client, nullptr);
  UserPrefs::MemberInfo.Id = 42;
  UserPrefs::MemberInfo.ScreenName = "Ho,st";
  UserPrefs::LiveGame().GameId = 5001;
  UserPrefs::GameSettings.EntryFeeCoins = 0;
  UserPrefs::GameSettings.ThemeID = 4;
  UserPrefs::GameSettings.GameTypeSetting = 25;

  FriendInvitePopup::SendInvitation(77);
  const std::string expected =
      "-10,504,77,03/11/2026 00:04:05,7,5001,42,Ho st,{\"gameid\":50012Xx@xX2\"EntryFee\":02Xx@xX2"
      "\"WinPrize\":02Xx@xX2\"privateGame\":true2Xx@xX2\"ThemeID\":42Xx@xX2\"GameTypeSetting\":25}";
  ASSERT_TRUE(engine.RunUntil([&] { return !server.Frames().empty(); }, 5));
  EXPECT_EQ(server.Frames(), std::vector<std::string>{expected});
}

}  // namespace

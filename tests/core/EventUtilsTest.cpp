// The gameplay analytics event: its name for friendly and other games, sent through the hooks the
// application installs for the services and screens links.
#include "core/EventUtils.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/UserPrefs.h"
#include "platform/engine/Console.h"
#include "tests/support/TestEngine.h"
#include "tests/support/links/FakeLinks.h"

namespace {

using testing_support::TestEngine;
using GAME_MODE = GameSettingsBO::GAME_MODE;

// Checks how the name of a gameplay event is put together and where the event goes. Install puts
// recording hooks into the fakes, so a registered event ends up in sent_ and a converted room type
// in converted_. The tests describe the current game through the static UserPrefs, call
// RegisterGameplayEvent and compare the two records. The last test leaves Install out to see what
// happens without a sink.
class GameplayEvent : public ::testing::Test {
 protected:
  // Calling this again replaces the earlier hooks, so a test can change the voice flag between
  // cases. Only "room_beginner" gets another name; other room types come back as they went in.
  void Install(bool voice) {
    testing_support::Fake<testing_support::FakeServices>().designEvent = [this](std::string_view name) {
      sent_.emplace_back(name);
    };
    testing_support::Fake<testing_support::FakeServices>().convertRoomTypeToRoomName =
        [this](std::string_view roomType) {
          converted_.emplace_back(roomType);
          return roomType == "room_beginner" ? std::string("Beginner Room") : std::string(roomType);
        };
    testing_support::Fake<testing_support::FakeScreens>().voiceChatEnabled = [voice] { return voice; };
  }

  TestEngine engine_;
  std::vector<std::string> sent_;
  std::vector<std::string> converted_;
};

TEST_F(GameplayEvent, NamesAFriendlyGameByWinScoreAndVoiceChat) {
  struct Case {
    int winScore;
    bool voice;
    const char* name;
  };
  // A win score of 2 is written as "single", other scores as their number.
  for (const Case& c : {Case{2, true, "GAMEPLAY_NEW:start:FriendsRoom_single_Voice:True"},
                        Case{31, false, "GAMEPLAY_NEW:start:FriendsRoom_31_Voice:False"},
                        Case{21, true, "GAMEPLAY_NEW:start:FriendsRoom_21_Voice:True"}}) {
    // The cases share one fixture, so the record of the case before has to go first.
    sent_.clear();
    Install(c.voice);
    UserPrefs::GameSettings.gameMode = GAME_MODE::FRIENDS;
    UserPrefs::GameSettings.WinScore = c.winScore;
    UserPrefs::GameSettings.gameTypeName = "FriendlyScreen";
    // The 21 case passes a suffix that its expected name lacks: a friendly game drops the third
    // argument.
    EventUtils::RegisterGameplayEvent("start", c.winScore == 21 ? ":ignored" : "");
    EXPECT_EQ(sent_, std::vector<std::string>{c.name});
  }
  EXPECT_TRUE(converted_.empty());
}

TEST_F(GameplayEvent, NamesOtherGamesByTheirConvertedRoomAndKind) {
  Install(true);
  GameDataBO room;
  // The id equals GameTypeSetting below, which is how a casual game finds this room and its type.
  room.KolvisaGameTypeSettingsId = 10;
  room.RoomType = "room_beginner";
  UserPrefs::GameData.FFA = {room};
  GameSettingsBO& game = UserPrefs::GameSettings;
  game.gameMode = GAME_MODE::CASUAL;
  game.GameTypeSetting = 10;
  game.gameTypeName = "Beginner";
  EventUtils::RegisterGameplayEvent("win", ":x2");

  // The room and GameTypeSetting 10 are still in place, yet the league game converts "PLAY_GAME":
  // it does not take its room from the list.
  game.gameMode = GAME_MODE::LEAGUE;
  game.gameTypeName = "League";
  EventUtils::RegisterGameplayEvent("lose", "");

  EXPECT_EQ(sent_, (std::vector<std::string>{"GAMEPLAY_NEW:win:Beginner Room-Beginner:x2",
                                             "GAMEPLAY_NEW:lose:PLAY_GAME-League"}));
  EXPECT_EQ(converted_, (std::vector<std::string>{"room_beginner", "PLAY_GAME"}));
}

TEST_F(GameplayEvent, DropsTheEventWithAConsoleLineUntilASinkIsInstalled) {
  platform::ConsoleCapture console;
  UserPrefs::GameSettings.gameMode = GAME_MODE::FRIENDS;
  UserPrefs::GameSettings.WinScore = 2;
  EventUtils::RegisterGameplayEvent("start", "");
  // With no voice hook installed by this test, the name says Voice:False.
  EXPECT_TRUE(console.Contains(
      platform::LogLevel::Warning,
      "no DesignEvent installed; dropped GAMEPLAY_NEW:start:FriendsRoom_single_Voice:False"));

  UserPrefs::GameSettings.gameMode = GAME_MODE::ROTATING;
  UserPrefs::GameSettings.gameType = GameSettingsBO::GAMETYPE::ROTATING_GAME;
  UserPrefs::GameSettings.gameTypeName = "Gold";
  // The name can be built without sending it. A rotating game uses its game type as the room, and
  // the suffix follows with no separator added.
  EXPECT_EQ(EventUtils::GameplayEventName("end", "_1"), "GAMEPLAY_NEW:end:ROTATING_GAME-Gold_1");
}

}  // namespace

#include "core/EventUtils.h"

#include "core/CoreLinks.h"
#include "core/UserPrefs.h"

std::string EventUtils::GameplayEventName(std::string_view evt, std::string_view extra) {
  const GameSettingsBO& game = UserPrefs::GameSettings;
  std::string name = "GAMEPLAY_NEW:" + std::string(evt);
  if (game.gameMode == GameSettingsBO::GAME_MODE::FRIENDS) {
    const bool voice = CoreLinks::VoiceChatEnabled && CoreLinks::VoiceChatEnabled();
    name += ":FriendsRoom_" + (game.WinScore == 2 ? std::string("single") : std::to_string(game.WinScore)) +
            "_Voice:" + (voice ? "True" : "False");
    return name;
  }
  std::string room = game.GetGameTypeWithRoom();
  if (CoreLinks::ConvertRoomTypeToRoomName) room = CoreLinks::ConvertRoomTypeToRoomName(room);
  name += ":" + room + "-" + game.gameTypeName + std::string(extra);
  return name;
}

void EventUtils::RegisterGameplayEvent(std::string_view evt, std::string_view extra) {
  CoreLinks::SendDesignEvent(GameplayEventName(evt, extra));
}

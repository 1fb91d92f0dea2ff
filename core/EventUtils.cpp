/*
 * Builds the name of a gameplay event from the current game settings and sends it as a design
 * event. Friendly games are named by win score and voice chat, other games by room and game type.
 */
#include "core/EventUtils.h"

#include "core/UserPrefs.h"
#include "core/links/Link.h"
#include "core/links/ScreensLink.h"
#include "core/links/ServicesLink.h"

std::string EventUtils::GameplayEventName(std::string_view evt, std::string_view extra) {
  const GameSettingsBO& game = UserPrefs::GameSettings;
  std::string name = "GAMEPLAY_NEW:" + std::string(evt);
  if (game.gameMode == GameSettingsBO::GAME_MODE::FRIENDS) {
    const bool voice =
        Link<ScreensLink>::Ask("VoiceChatEnabled", "the voice-chat state", false,
                               [](ScreensLink& screens) { return screens.VoiceChatEnabled(); });
    // Event "Start" with a win score of 2 and voice off gives
    // "GAMEPLAY_NEW:Start:FriendsRoom_single_Voice:False"; a win score of 3 gives "FriendsRoom_3".
    name += ":FriendsRoom_" + (game.WinScore == 2 ? std::string("single") : std::to_string(game.WinScore)) +
            "_Voice:" + (voice ? "True" : "False");
    return name;
  }
  std::string room = game.GetGameTypeWithRoom();
  // The unconverted room is passed along too, to stand in when no service converts it.
  room = Link<ServicesLink>::Ask(
      "ConvertRoomTypeToRoomName", "the room name of " + room, room,
      [&](ServicesLink& services) { return services.ConvertRoomTypeToRoomName(room); });
  name += ":" + room + "-" + game.gameTypeName + std::string(extra);
  return name;
}

void EventUtils::RegisterGameplayEvent(std::string_view evt, std::string_view extra) {
  SendDesignEvent(GameplayEventName(evt, extra));
}

#include "core/EventUtils.h"

#include <utility>

#include "core/UserPrefs.h"
#include "platform/engine/Console.h"
#include "platform/engine/StaticReset.h"

namespace {

const bool kResetsForEachTest =
    platform::StaticReset::Register("EventUtils hooks", [] { EventUtils::Install({}); });

}  // namespace

void EventUtils::Install(Hooks hooks) {
  hooks_ = std::move(hooks);
}

std::string EventUtils::GameplayEventName(std::string_view evt, std::string_view extra) {
  const GameSettingsBO& game = UserPrefs::GameSettings;
  std::string name = "GAMEPLAY_NEW:" + std::string(evt);
  if (game.gameMode == GameSettingsBO::GAME_MODE::FRIENDS) {
    const bool voice = hooks_.VoiceChatEnabled && hooks_.VoiceChatEnabled();
    name += ":FriendsRoom_" + (game.WinScore == 2 ? std::string("single") : std::to_string(game.WinScore)) +
            "_Voice:" + (voice ? "True" : "False");
    return name;
  }
  std::string room = game.GetGameTypeWithRoom();
  if (hooks_.ConvertRoomTypeToRoomName) room = hooks_.ConvertRoomTypeToRoomName(room);
  name += ":" + room + "-" + game.gameTypeName + std::string(extra);
  return name;
}

void EventUtils::RegisterGameplayEvent(std::string_view evt, std::string_view extra) {
  const std::string name = GameplayEventName(evt, extra);
  if (!hooks_.DesignEvent) {
    platform::Console::Warning("EventUtils: no analytics sink installed; dropped " + name);
    return;
  }
  hooks_.DesignEvent(name);
}

// The gameplay analytics event: one design event named after the game in UserPrefs::GameSettings.
#pragma once

#include <functional>
#include <string>
#include <string_view>

class EventUtils {
 public:
  // What the event needs from folders built after core. The application installs them at
  // start-up; until then events are dropped with a console line.
  struct Hooks {
    // Sends one analytics design event (GAManager::DesignEvent).
    std::function<void(std::string_view name)> DesignEvent;
    // The analytics room name of a room kind (AppEventsManager::ConvertRoomTypeToRoomName);
    // without it the room kind is used as it is.
    std::function<std::string(std::string_view roomType)> ConvertRoomTypeToRoomName;
    // Whether voice chat is on in the friendly room (FriendlyScreen::VOICE_CHAT_ENABLED); without
    // it voice chat counts as off.
    std::function<bool()> VoiceChatEnabled;
  };

  static void Install(Hooks hooks);
  static const Hooks& Installed() { return hooks_; }

  // "GAMEPLAY_NEW:" + evt + ":" + room + "-" + gameTypeName + extra; in a friendly game
  // "GAMEPLAY_NEW:" + evt + ":FriendsRoom_" + win score ("single" for 2) + "_Voice:" + True/False,
  // without `extra`.
  static void RegisterGameplayEvent(std::string_view evt, std::string_view extra);
  // The name RegisterGameplayEvent sends for the current game.
  static std::string GameplayEventName(std::string_view evt, std::string_view extra);

 private:
  static inline Hooks hooks_;
};

// The gameplay analytics event: one design event named after the game in UserPrefs::GameSettings,
// sent, converted and asked about voice chat through the services and screens links.
#pragma once

#include <string>
#include <string_view>

class EventUtils {
 public:
  // "GAMEPLAY_NEW:" + evt + ":" + room + "-" + gameTypeName + extra; in a friendly game
  // "GAMEPLAY_NEW:" + evt + ":FriendsRoom_" + win score ("single" for 2) + "_Voice:" + True/False,
  // without `extra`.
  static void RegisterGameplayEvent(std::string_view evt, std::string_view extra);
  // The name RegisterGameplayEvent sends for the current game.
  static std::string GameplayEventName(std::string_view evt, std::string_view extra);
};

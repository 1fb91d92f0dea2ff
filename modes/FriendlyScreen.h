// The friendly room. This holds the state other screens read; the room itself has no screen yet.
#pragma once

#include <array>
#include <string_view>

#include "platform/engine/StaticReset.h"

class FriendlyScreen {
 public:
  // The open room's object: a copy of the layout "MenusPrefab/FriendlyScreen".
  static constexpr std::string_view kLayoutObject = "FriendlyScreen(Clone)";
  // True while voice chat is on for the current friendly room.
  static inline bool VOICE_CHAT_ENABLED = false;
  FRESH_PER_TEST(VOICE_CHAT_ENABLED);
  // The seats' member ids of the game the host just finished (-1 for an empty seat), and whether
  // the room offers to invite those players again.
  static inline std::array<int, 4> LastGameIds{-1, -1, -1, -1};
  FRESH_PER_TEST(LastGameIds);
  static inline bool inviteFrindsFromLastGame = false;
  FRESH_PER_TEST(inviteFrindsFromLastGame);
  // The open room; null while none is open.
  static inline FriendlyScreen* INSTANCE = nullptr;
  FRESH_PER_TEST(INSTANCE);

  // The win target the host chose, as the table announced it; 0 before any.
  int chosenWinTarget = 0;

  // The host changed the game length.
  void OnSetGameType(int winTarget) { chosenWinTarget = winTarget; }
};

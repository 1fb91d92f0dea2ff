// The friendly room. This holds the state other screens read; the room itself has no screen yet.
#pragma once

#include "platform/engine/StaticReset.h"

class FriendlyScreen {
 public:
  // True while voice chat is on for the current friendly room.
  static inline bool VOICE_CHAT_ENABLED = false;
  FRESH_PER_TEST(VOICE_CHAT_ENABLED);
};

// The after-game rewarded-video offer's chance, here so that code below the shop (the developer
// log mail) can set what the offer reads.
#pragma once

#include "platform/engine/StaticReset.h"

struct AfterGameRVOffer {
  // The chance, 0 to 1, that the offer is requested after a game.
  static inline float chanceToShow = 0.7f;
  FRESH_PER_TEST(chanceToShow);
};

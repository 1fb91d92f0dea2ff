// The after-game rewarded-video offer. A least form: it holds the offer's chance only; the offer
// dialog, its countdown and its video are not built.
#pragma once

#include "core/records/AfterGameRVOffer.h"

class AfterGameRV {
 public:
  // The chance that the offer is requested: the developer log mail sets it to 1 for the run.
  static inline float& chanceToShow = AfterGameRVOffer::chanceToShow;
};

// The suit a 3D suit card of the trump pick stands for.
#pragma once

#include <string>

#include "platform/engine/Component.h"

class KolvisaSelect_CardData : public platform::Component {
 public:
  // 1 hearts, 2 clubs, 3 spades, 4 diamonds.
  int mySuit = 0;

  // The letter the trump frame carries for a suit number; empty for any other number, which
  // sends nothing.
  static std::string SuitLetter(int suit);
};

/*
 * Registers a card's suit number as a layout field and turns such a number into its letter without
 * needing a card.
 */
#include "table/KolvisaSelect_CardData.h"

#include "platform/engine/Registry.h"

REGISTER_COMPONENT(KolvisaSelect_CardData, mySuit);

std::string KolvisaSelect_CardData::SuitLetter(int suit) {
  switch (suit) {
    case 1:
      return "H";
    case 2:
      return "C";
    case 3:
      return "S";
    case 4:
      return "D";
    default:
      return {};
  }
}

/*
 * Compares packs by Amount without subtracting, so extreme amounts cannot overflow.
 */
#include "core/records/ShopRecords.h"

int CategoriesItemBO::CompareTo(const CategoriesItemBO* comparePart) const {
  if (comparePart == nullptr) return 1;
  return (comparePart->Amount > Amount) - (comparePart->Amount < Amount);
}

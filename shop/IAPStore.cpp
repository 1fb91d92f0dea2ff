/*
 * Gives the store's name as the fixed text "PlayStore", whatever its state.
 */
#include "shop/IAPStore.h"

std::string IAPStore::StoreName() const {
  return "PlayStore";
}

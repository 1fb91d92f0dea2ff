#include "services/store/IAPStore.h"

std::string IAPStore::StoreName() const {
  return "PlayStore";
}

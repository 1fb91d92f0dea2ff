#include "services/store/IAPStore.h"

#include "platform/engine/Console.h"

std::string IAPStore::StoreName() const {
  return "PlayStore";
}

void IAPStore::BuyStoreItem(const std::string& productId) {
  platform::Console::Warning("[IAPStore] the platform store is not ready; \"" + productId +
                             "\" was not bought");
}

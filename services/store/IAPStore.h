// The platform store of the phone. There is no platform store in this client yet: it names
// itself, and a purchase says in a dialog and in the console that the store is not ready.
#pragma once

#include <string>

#include "services/store/IStore.h"

class IAPStore : public IStore {
 public:
  std::string StoreName() const override;
  void BuyStoreItem(const std::string& productId) override;
};

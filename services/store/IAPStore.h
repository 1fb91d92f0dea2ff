// The platform store of the phone. Only names itself so far: it does not sell anything yet, so a
// purchase ends with a console line.
#pragma once

#include <string>

#include "services/store/IStore.h"

class IAPStore : public IStore {
 public:
  std::string StoreName() const override;
  void BuyStoreItem(const std::string& productId) override;
};

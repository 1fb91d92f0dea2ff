// The platform store of the phone. There is no platform store in this client yet: it names
// itself, a purchase says in a dialog and in the console that the store is not ready, and a
// subscription check is counted and named in the console.
#pragma once

#include <string>

#include "platform/engine/StaticReset.h"
#include "services/store/IStore.h"

class IAPStore : public IStore {
 public:
  std::string StoreName() const override;
  void BuyStoreItem(const std::string& productId) override;
  void VerifySubscriptions() override;

  // Subscription checks asked of any platform store in this run.
  static inline int verifySubscriptionsCalls = 0;
  FRESH_PER_TEST(verifySubscriptionsCalls);
};

// The in-app purchase store as the rest of the client sees it.
#pragma once

#include <string>

class IStore {
 public:
  virtual ~IStore() = default;
  // The name the REST client sends as its "store" header.
  virtual std::string StoreName() const = 0;
  // Starts the platform store's purchase of the product; a store that cannot sell it says so.
  virtual void BuyStoreItem(const std::string& productId) = 0;
  // Starts the check of the member's subscriptions and returns at once; a store that sells no
  // subscriptions has nothing to check.
  virtual void VerifySubscriptions() {}
};

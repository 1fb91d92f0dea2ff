/*
 * Holds the current store in one static pointer, which GetStore fills on first use.
 */
#include "services/store/IAPStoreFactory.h"

#include "platform/engine/StaticReset.h"
#include "services/store/IAPStore.h"

namespace {

const bool kResetsForEachTest =
    platform::StaticReset::Register("IAPStoreFactory", [] { IAPStoreFactory::currentStore.reset(); });

}  // namespace

IStore& IAPStoreFactory::Create() {
  (void)kResetsForEachTest;
  // The assignment destroys the previous store, so references handed out earlier are invalid
  // afterwards.
  currentStore = std::make_unique<IAPStore>();
  return *currentStore;
}

IStore& IAPStoreFactory::GetStore() {
  if (!currentStore) return Create();
  return *currentStore;
}

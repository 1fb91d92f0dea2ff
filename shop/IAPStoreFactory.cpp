/*
 * Create replaces the one shared store and destroys its predecessor, so a reference from an
 * earlier call must not be kept.
 */
#include "shop/IAPStoreFactory.h"

#include "platform/engine/StaticReset.h"
#include "shop/IAPStore.h"

namespace {

const bool kResetsForEachTest =
    platform::StaticReset::Register("IAPStoreFactory", [] { IAPStoreFactory::currentStore.reset(); });

}  // namespace

IStore& IAPStoreFactory::Create() {
  (void)kResetsForEachTest;
  currentStore = std::make_unique<IAPStore>();
  return *currentStore;
}

// Makes the store of this device; the store made last is the current one.
#pragma once

#include <memory>

#include "services/store/IStore.h"

class IAPStoreFactory {
 public:
  IAPStoreFactory() = delete;

  // Empty until Create runs.
  static inline std::unique_ptr<IStore> currentStore;

  // Makes the platform store and makes it current.
  static IStore& Create();
  // The current store, made by Create when there is none; callers ask afresh every time rather
  // than keep it, since a later Create replaces it.
  static IStore& GetStore();
};

// The in-app purchase store as the rest of the client sees it.
#pragma once

#include <string>

class IStore {
 public:
  virtual ~IStore() = default;
  // The name the REST client sends as its "store" header.
  virtual std::string StoreName() const = 0;
};

// Requests to the game's REST service by endpoint, for the folders that cannot reach the REST client
// itself: the method, the reply kind and the flags come from the endpoint, the address from the
// base address and the endpoint's path filled with the arguments. The REST client sends them
// (NetworkLink::Request); the routine ends when the reply was parsed.
#pragma once

#include <string>
#include <utility>

#include "core/protocol/Constants.h"
#include "platform/engine/Routine.h"

class Rest {
 public:
  Rest() = delete;

  template <typename... Args>
  static platform::Routine Request(const Endpoint& endpoint, const Args&... args) {
    return Send(endpoint, Constants::Address(endpoint.path, args...), std::string());
  }
  // A POST or PUT with its body.
  template <typename... Args>
  static platform::Routine RequestWithBody(const Endpoint& endpoint, const std::string& body,
                                           const Args&... args) {
    return Send(endpoint, Constants::Address(endpoint.path, args...), body);
  }

 private:
  // Without a REST client installed: a console line, and a routine that ends at once.
  static platform::Routine Send(Endpoint endpoint, std::string url, std::string body);
};

#include "core/protocol/Rest.h"

#include "core/CoreLinks.h"

namespace {
platform::Routine Nothing() {
  co_return;
}
}  // namespace

platform::Routine Rest::Send(Endpoint endpoint, std::string url, std::string body) {
  if (!CoreLinks::Request) {
    CoreLinks::Log("Request", "the request " + std::string(endpoint.path));
    return Nothing();
  }
  return CoreLinks::Request(endpoint, std::move(url), std::move(body));
}

/*
 * Passes requests on to the installed NetworkLink, or reports them as dropped.
 */
#include "core/protocol/Rest.h"

#include "core/links/Link.h"
#include "core/links/NetworkLink.h"

namespace {
// The co_return makes this a coroutine, so callers still get a Routine to wait on.
platform::Routine Nothing() {
  co_return;
}
}  // namespace

platform::Routine Rest::Send(Endpoint endpoint, std::string url, std::string body) {
  if (NetworkLink* network = Link<NetworkLink>::Get())
    return network->Request(endpoint, std::move(url), std::move(body));
  Link<NetworkLink>::Drop("Request", "the request " + std::string(endpoint.path));
  return Nothing();
}

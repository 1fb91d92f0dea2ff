#include "devserver/RestServer.h"

namespace devserver {

struct RestServer::Impl {};

RestServer::RestServer(const Options&, Members&, Presence&, Log&) : impl_(std::make_unique<Impl>()) {}
RestServer::~RestServer() = default;
bool RestServer::Start() {
  return true;
}
void RestServer::Stop() {}
int RestServer::port() const {
  return 0;
}

}  // namespace devserver

/*
 * Builds the four servers over one set of options, members, presence and log, then starts them one
 * after another. A failure at any step takes down whatever was built and leaves the reason in
 * `error`. The port getters ask the live servers, so ports and addresses mean something only
 * between a successful Start and the next Stop; outside that the port is 0.
 */
#include "devserver/DevServer.h"

#include <cmath>
#include <utility>

#include "devserver/GameServer.h"
#include "devserver/RestServer.h"
#include "devserver/ServiceTokens.h"
#include "devserver/ServicesServer.h"
#include "devserver/ServicesSocket.h"
#include "devserver/Text.h"

namespace devserver {

// options_ is declared first and so filled first; the later members read it because the parameter
// has been moved from. The token life is rounded to whole milliseconds: 1.5 seconds becomes 1500.
DevServer::DevServer(Options options)
    : options_(std::move(options)),
      log_(options_.quiet),
      members_(options_.vip),
      tokens_(std::make_unique<ServiceTokens>(options_.servicesClock ? options_.servicesClock : &NowMs,
                                              std::llround(options_.tokenSeconds * 1000))) {}

DevServer::~DevServer() {
  Stop();
}

bool DevServer::Start(std::string* error) {
  if (std::string problem = CheckOptions(options_); !problem.empty()) {
    *error = problem;
    return false;
  }
  rest_ = std::make_unique<RestServer>(options_, members_, presence_, log_);
  game_ = std::make_unique<GameServer>(options_, members_, presence_, log_);
  services_ = std::make_unique<ServicesServer>(options_, *tokens_, presence_, log_);
  socket_ = std::make_unique<ServicesSocket>(options_, *tokens_, log_);
  if (!rest_->Start()) {
    *error = "cannot listen for REST on 127.0.0.1:" + std::to_string(options_.restPort);
    // Stop also reaches the servers whose Start has not run yet, so each server's Stop must cope
    // with that.
    Stop();
    return false;
  }
  if (!game_->Start()) {
    *error = "cannot listen for the game socket on 127.0.0.1:" + std::to_string(options_.gamePort);
    Stop();
    return false;
  }
  if (!services_->Start()) {
    *error = "cannot listen for the services on 127.0.0.1:" + std::to_string(options_.servicesPort);
    Stop();
    return false;
  }
  if (!socket_->Start()) {
    *error = "cannot listen for the services websocket on 127.0.0.1:" + std::to_string(options_.socketPort);
    Stop();
    return false;
  }
  return true;
}

// Runs in the reverse of the starting order, and stops every server before destroying one. The
// pointers are null afterwards, so the destructor may follow an explicit Stop.
void DevServer::Stop() {
  if (socket_) socket_->Stop();
  if (services_) services_->Stop();
  if (game_) game_->Stop();
  if (rest_) rest_->Stop();
  socket_.reset();
  services_.reset();
  game_.reset();
  rest_.reset();
}

int DevServer::restPort() const {
  return rest_ ? rest_->port() : 0;
}
int DevServer::gamePort() const {
  return game_ ? game_->port() : 0;
}

int DevServer::servicesPort() const {
  return services_ ? services_->port() : 0;
}

int DevServer::socketPort() const {
  return socket_ ? socket_->port() : 0;
}

std::string DevServer::WebSocketUrl() const {
  return "ws://127.0.0.1:" + std::to_string(socketPort());
}

std::string DevServer::ServicesUrl() const {
  return "http://127.0.0.1:" + std::to_string(servicesPort());
}

std::string DevServer::ServiceUrl() const {
  return "http://127.0.0.1:" + std::to_string(restPort()) + "/v0.1/";
}

}  // namespace devserver

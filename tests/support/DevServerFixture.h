// The development back end started in-process on free loopback ports, for tests that need a whole
// server's answers: REST replies, a welcomed game socket and tables that play. Tests that need a
// scripted peer keep using the small loopback servers beside this file.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "devserver/DevServer.h"

namespace testing_support {

class DevServerFixture {
 public:
  // Quiet, dealing from a fixed seed, one-hand games, and a seat that drops is played at once.
  static devserver::Options TestOptions() {
    devserver::Options options;
    options.signingKey = "0123456789abcdef0123456789abcdef0123456789abcdef0123456789abcdef";
    options.tablePassword = "2468";
    options.loginSignKey = "Kq7Zt2Lm9Xw4Rb8Nc3Vd6Hs1";
    options.servicesPassword = "services-pass";
    options.quiet = true;
    options.seeded = true;
    options.seed = 1;
    options.winScore = 2;
    options.awayTurnSeconds = 0;
    return options;
  }

  explicit DevServerFixture(devserver::Options options = TestOptions())
      : server_(std::make_unique<devserver::DevServer>(std::move(options))) {
    std::string error;
    started_ = server_->Start(&error);
    EXPECT_TRUE(started_) << error;
  }
  ~DevServerFixture() {
    if (exported_)
      for (const char* name : kVariables) unsetenv(name);
    if (exportedRemoteConfig_) unsetenv(kRemoteConfigVariable);
  }
  DevServerFixture(const DevServerFixture&) = delete;
  DevServerFixture& operator=(const DevServerFixture&) = delete;

  bool started() const { return started_; }
  devserver::DevServer& server() { return *server_; }

  // Points a client started from this process at the server, through the environment variables
  // of its settings; they are removed again with the fixture.
  void ExportForClient() {
    const devserver::Options& options = server_->options();
    const std::string values[] = {server_->ServiceUrl(),
                                  "127.0.0.1",
                                  std::to_string(server_->gamePort()),
                                  options.signingKey,
                                  options.tablePassword,
                                  server_->ServicesUrl(),
                                  server_->ServicesUrl(),
                                  server_->WebSocketUrl(),
                                  options.loginSignKey,
                                  options.servicesPassword};
    static_assert(std::size(values) == std::size(kVariables));
    for (std::size_t i = 0; i < std::size(kVariables); ++i) setenv(kVariables[i], values[i].c_str(), 1);
    exported_ = true;
    // A server given a remote configuration serves it, unless the caller points elsewhere.
    const char* remoteConfig = std::getenv(kRemoteConfigVariable);
    if (!options.remoteConfigFile.empty() && !(remoteConfig && *remoteConfig)) {
      const std::string url = "http://127.0.0.1:" + std::to_string(server_->restPort()) + "/remote-config";
      setenv(kRemoteConfigVariable, url.c_str(), 1);
      exportedRemoteConfig_ = true;
    }
  }

 private:
  static constexpr const char* kVariables[] = {
      "KOLVISA_SERVICE_URL",         "KOLVISA_GAME_HOST",      "KOLVISA_GAME_PORT",
      "KOLVISA_REST_SIGNING_KEY",    "KOLVISA_TABLE_PASSWORD", "KOLVISA_SERVICES_AUTH_URL",
      "KOLVISA_FRIENDS_SERVICE_URL", "KOLVISA_WEB_SOCKET_URL", "KOLVISA_SERVICES_LOGIN_SIGN_KEY",
      "KOLVISA_SERVICES_PASSWORD"};
  static constexpr const char* kRemoteConfigVariable = "KOLVISA_REMOTE_CONFIG_URL";
  std::unique_ptr<devserver::DevServer> server_;
  bool started_ = false;
  bool exported_ = false;
  bool exportedRemoteConfig_ = false;
};

}  // namespace testing_support

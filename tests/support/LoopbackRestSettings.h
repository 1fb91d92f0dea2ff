// The settings a test needs for the REST client to sign its requests and reach a loopback service,
// and the game socket's outside links made silent.
#pragma once

#include <string>
#include <string_view>

#include "core/records/ConnectionDataLog.h"
#include "net/rest/NetworkManager.h"
#include "net/socket/SocketLinks.h"
#include "platform/settings/Settings.h"

namespace testing_support {

inline void UseLoopbackRestService(const std::string& baseUrl) {
  platform::Settings::Override("RestSigningKey",
                               "0123456789abcdef0123456789abcdef0123456789abcdef0123456789abcdef");
  platform::Settings::Override("RestAuthorizationKeyPrefixSecret", "Qwertyu42");
  platform::Settings::Override("RestRequestHashSecret", "Salt0123456789abcd");
  platform::Settings::Override("ServiceUrl", baseUrl);
  NetworkManager::StoreName = [] { return std::string("PlayStore"); };
  SocketLinks::WarningEvent = [](std::string_view) {};
  SocketLinks::RemoteLog = [](std::string_view) {};
  SocketLinks::PostConnectionLog = [](const ConnectionDataLog&) {};
}

}  // namespace testing_support

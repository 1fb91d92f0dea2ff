// The settings a test needs for the REST client to sign its requests and reach a loopback service,
// and the device's store, which names itself in every request.
#pragma once

#include <string>
#include <string_view>

#include "platform/settings/Settings.h"
#include "services/store/IAPStoreFactory.h"

namespace testing_support {

inline void UseLoopbackRestService(const std::string& baseUrl) {
  platform::Settings::Override("RestSigningKey",
                               "0123456789abcdef0123456789abcdef0123456789abcdef0123456789abcdef");
  platform::Settings::Override("RestAuthorizationKeyPrefixSecret", "Qwertyu42");
  platform::Settings::Override("RestRequestHashSecret", "Salt0123456789abcd");
  platform::Settings::Override("ServiceUrl", baseUrl);
  IAPStoreFactory::Create();
}

}  // namespace testing_support

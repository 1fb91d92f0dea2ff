// The settings a test needs for the diagnostics uploads to reach loopback services: the blob
// store under `blobBase` with a test account and its Base64 key, and the log service at
// `logBase` with its token.
#pragma once

#include <string>

#include "platform/settings/Settings.h"

namespace testing_support {

inline void UseLoopbackDiagnostics(const std::string& blobBase, const std::string& blobKey,
                                   const std::string& logBase, const std::string& logToken) {
  platform::Settings::Override("BlobStorageUrl", blobBase);
  platform::Settings::Override("BlobStorageAccount", "kolvisatest");
  platform::Settings::Override("BlobStorageAccountKey", blobKey);
  platform::Settings::Override("LogCollectionUrl", logBase);
  platform::Settings::Override("LogCollectionToken", logToken);
}

}  // namespace testing_support

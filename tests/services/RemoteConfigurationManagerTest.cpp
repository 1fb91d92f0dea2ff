// Remote configuration before any fetch, and the consent popup's offer.
#include "services/RemoteConfigurationManager.h"

#include <gtest/gtest.h>

#include "platform/engine/Console.h"
#include "platform/storage/Prefs.h"
#include "tests/support/TestEngine.h"

namespace {

using platform::ConsoleCapture;
using platform::Prefs;
using testing_support::TestEngine;

TEST(RemoteConfigurationManager, StartsUninitialisedWithoutAConsentRecord) {
  TestEngine engine;
  EXPECT_FALSE(RemoteConfigurationManager::isInitialized);
  EXPECT_FALSE(RemoteConfigurationManager::GDPR_POPUP_CONFIG.has_value());
}

TEST(GDPRConfig, TheConsentPopupIsDueWhenEnabledAndItsVersionIsNotAccepted) {
  struct Case {
    bool enabled;
    int version;
    const char* acceptedKey;  // nullptr: nothing accepted
    int acceptedValue;
    bool due;
  };
  for (const Case& c :
       {Case{true, 3, nullptr, 0, true}, Case{false, 3, nullptr, 0, false},
        Case{true, 3, "ACCEPTED_GDPR_VERSION_3", 1, false}, Case{true, 4, "ACCEPTED_GDPR_VERSION_3", 1, true},
        Case{true, 3, "ACCEPTED_GDPR_VERSION_3", 0, true}}) {
    TestEngine engine;
    if (c.acceptedKey) Prefs::SetInt(c.acceptedKey, c.acceptedValue);
    GDPRConfig config;
    config.enabled = c.enabled;
    config.version = c.version;
    ConsoleCapture console;

    EXPECT_EQ(config.CanShowDialog(), c.due) << c.enabled << " " << c.version;
    config.CheckIfCanShowDialog();
    EXPECT_EQ(console.Contains("consent popup of version " + std::to_string(c.version)), c.due);
    EXPECT_EQ(Prefs::HasKey("ACCEPTED_GDPR_VERSION_" + std::to_string(c.version)),
              c.acceptedKey && c.version == 3)
        << "the offer stores nothing";
  }
}

}  // namespace

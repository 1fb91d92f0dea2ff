// The connection probe follows the device's network as the platform reports it, asked afresh on
// every call.
#include "net/services/NetworkConnectivity.h"

#include <gtest/gtest.h>

#include "platform/settings/Settings.h"
#include "tests/support/TestEngine.h"

namespace {

using Status = NetworkConnectivity::Status;

// The cases share one engine, so an answer remembered from the previous row would fail the next
// one.
TEST(NetworkConnectivityTest, ReportsTheKindOfNetworkTheDeviceHas) {
  testing_support::TestEngine engine;
  struct Case {
    const char* network;
    Status status;
    bool online;
  };
  for (const Case& c : {Case{"wifi", Status::WiFi, true}, Case{"mobile", Status::ThreeG, true},
                        Case{"offline", Status::NoConnection, false}}) {
    SCOPED_TRACE(c.network);
    // The override comes before both calls because each of them reads the network again; "mobile",
    // for instance, must give ThreeG and count as online.
    platform::Settings::Override("Network", c.network);
    EXPECT_EQ(NetworkConnectivity::CheckStatus(), c.status);
    EXPECT_EQ(NetworkConnectivity::IsOnline(), c.online);
  }
  // Pins the enum's numbers as well as its names, so reordering the values fails here.
  EXPECT_EQ(static_cast<int>(Status::NoConnection), 0);
  EXPECT_EQ(static_cast<int>(Status::WiFi), 1);
  EXPECT_EQ(static_cast<int>(Status::ThreeG), 2);
}

}  // namespace

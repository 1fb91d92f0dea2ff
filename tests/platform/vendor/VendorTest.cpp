// The way game code reaches vendor services: local implementations by default, doubles swapped in
// for a scope, callbacks on the vendor thread; and the clipboard and connectivity as the first
// services.
#include "platform/vendor/Vendor.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "platform/engine/Console.h"
#include "platform/net/Connectivity.h"
#include "platform/settings/Settings.h"
#include "platform/vendor/Clipboard.h"
#include "platform/vendor/VendorThread.h"
#include "tests/support/TestEngine.h"
#include "tests/support/vendor/RecordingClipboard.h"

namespace {

using platform::Clipboard;
using platform::Vendor;

// The text must come back unchanged while the log reveals no more than its size.
TEST(Vendor, TheLocalClipboardKeepsTextAndLogsOnlyItsLength) {
  testing_support::TestEngine engine;
  platform::ConsoleCapture console;
  Vendor<Clipboard>::Get()->SetText(R"({"title":"secret plan"})");
  EXPECT_EQ(Vendor<Clipboard>::Get()->GetText(), R"({"title":"secret plan"})");
  // The braces, the quotes and the colon count too: 1 + 7 + 1 + 13 + 1 = 23 bytes.
  EXPECT_TRUE(console.Contains("[Clipboard] set 23 bytes"));
  EXPECT_FALSE(console.Contains("secret plan"));
}

TEST(Vendor, ADoubleServesForItsScopeAndTheLocalOneComesBack) {
  testing_support::TestEngine engine;
  Vendor<Clipboard>::Get()->SetText("local");
  {
    // From here to the closing brace Get returns the double; leaving the scope puts the earlier
    // implementation back.
    platform::ScopedVendor<Clipboard> fake(std::make_shared<testing_support::RecordingClipboard>());
    Vendor<Clipboard>::Get()->SetText("copied");
    // The downcast is valid because the object handed to the ScopedVendor two lines up is a
    // RecordingClipboard.
    auto& recording = static_cast<testing_support::RecordingClipboard&>(*fake);
    EXPECT_EQ(recording.text, "copied");
    EXPECT_EQ(recording.Calls("SetText").at(0).args, std::vector<std::string>{"copied"});
  }
  // "copied" went to the double alone, and the local clipboard is the same one as before, with its
  // text intact.
  EXPECT_EQ(Vendor<Clipboard>::Get()->GetText(), "local");
}

TEST(Vendor, EveryTestStartsWithAFreshLocalImplementation) {
  {
    // The inner block ends the first engine before the second is built, as happens between two
    // tests.
    testing_support::TestEngine engine;
    // Unlike ScopedVendor, Set has no scope that undoes it, so the double must be dropped when one
    // engine gives way to the next.
    Vendor<Clipboard>::Set(std::make_shared<testing_support::RecordingClipboard>());
    Vendor<Clipboard>::Get()->SetText("left behind");
  }
  testing_support::TestEngine engine;
  EXPECT_EQ(Vendor<Clipboard>::Get()->GetText(), "");
}

TEST(Vendor, CallbacksRunOnTheVendorThreadInOrder) {
  testing_support::TestEngine engine;
  // A plain vector is enough: the callbacks append to it one after another on the vendor thread,
  // and this thread reads it after WaitIdle.
  std::vector<int> order;
  std::atomic<bool> offMain{true};
  const auto main = std::this_thread::get_id();
  for (int i = 0; i < 5; ++i) {
    // The index is captured by value because the callback may run after the loop has moved on; the
    // results are captured by reference and must outlive the callbacks.
    platform::VendorThread::Post([&order, &offMain, main, i] {
      order.push_back(i);
      if (!platform::VendorThread::IsCurrent() || std::this_thread::get_id() == main) offMain = false;
    });
  }
  // Reading the order before the queue has drained would race with callbacks that are still
  // appending.
  ASSERT_TRUE(platform::VendorThread::WaitIdle());
  EXPECT_EQ(order, (std::vector<int>{0, 1, 2, 3, 4}));
  EXPECT_TRUE(offMain);
  EXPECT_FALSE(platform::VendorThread::IsCurrent());
}

TEST(Connectivity, TheNetworkSettingGivesTheReachability) {
  testing_support::TestEngine engine;
  using platform::NetworkReachability;
  struct Case {
    const char* setting;
    NetworkReachability expected;
  };
  // Each pass replaces the previous override, so Reachability has to follow the setting as it
  // stands and not keep its first answer.
  for (const Case& c : {Case{"wifi", NetworkReachability::ReachableViaLocalAreaNetwork},
                        Case{"mobile", NetworkReachability::ReachableViaCarrierDataNetwork},
                        Case{"offline", NetworkReachability::NotReachable}}) {
    platform::Settings::Override("Network", c.setting);
    EXPECT_EQ(platform::Connectivity::Reachability(), c.expected) << c.setting;
  }
  platform::ConsoleCapture console;
  // An unknown value does not cut the game off: it counts as reachable, and the message names the
  // accepted values.
  platform::Settings::Override("Network", "satellite");
  EXPECT_TRUE(platform::Connectivity::Reachable());
  EXPECT_TRUE(console.Contains("Network should be wifi, mobile or offline"));
}

}  // namespace

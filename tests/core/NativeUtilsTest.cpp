// The native bridge's three calls, with their arguments in the utility class's order.
#include "core/NativeUtils.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/vendor/NativeBridge.h"
#include "platform/vendor/Vendor.h"
#include "tests/support/TestEngine.h"
#include "tests/support/vendor/RecordingNativeBridge.h"

namespace {

using testing_support::RecordedCall;

// Puts a recording bridge in place of the platform's, calls three NativeUtils functions once and
// compares the complete record.
TEST(NativeUtils, EachCallReachesTheBridgeByNameWithItsArgumentsInOrder) {
  testing_support::TestEngine engine;
  auto bridge = std::make_shared<testing_support::RecordingNativeBridge>();
  platform::ScopedVendor<platform::NativeBridge> swap(bridge);

  NativeUtils::CallEmail("Logs", "GUID 1234", "dev@example.com", "the whole log");
  NativeUtils::CallSMS("Join my table", "+15550100");
  NativeUtils::GetPhoto("GameManager", "OnPhotoPicked");

  // Comparing the whole vector also catches a missing call, an extra one or a changed order. The
  // arguments within a call all differ, so two swapped strings would show up as well.
  EXPECT_EQ(bridge->Calls(), (std::vector<RecordedCall>{
                                 {"SendEmail", {"Logs", "GUID 1234", "dev@example.com", "the whole log"}},
                                 {"SendSms", {"Join my table", "+15550100"}},
                                 {"ImagePicker", {"GameManager", "OnPhotoPicked"}},
                             }));
}

}  // namespace

// The system browser: http and https addresses recorded (never shown here), every other kind of
// address refused; and the recording double in its place.
#include "platform/vendor/Browser.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/engine/Console.h"
#include "platform/vendor/Vendor.h"
#include "tests/support/TestEngine.h"
#include "tests/support/vendor/RecordingBrowser.h"

namespace {

using platform::Browser;
using platform::Vendor;

// Addresses are passed to Vendor<Browser>::Get()->OpenUrl, whose result says whether the address
// was accepted, not that a page was shown. The local implementation keeps accepted addresses in
// Browser::LocalRecord(), and the console gives the outcome of each call. The address check comes
// before whichever implementation is installed, so the tests with a double look at the double's
// own lists and expect the local record to stay empty.
TEST(Browser, HttpAndHttpsAddressesAreRecordedAndNeverClaimedShown) {
  testing_support::TestEngine engine;
  platform::ConsoleCapture console;
  // Valid forms that a strict parser might turn away: an upper-case scheme, a port, an IPv6 host
  // in brackets and a bare IPv4 host.
  const std::vector<std::string> addresses{"https://example.com/help", "HTTP://Example.com:8080/a/b",
                                           "https://[::1]:8443/x", "http://127.0.0.1/"};
  for (const auto& address : addresses) EXPECT_TRUE(Vendor<Browser>::Get()->OpenUrl(address)) << address;
  EXPECT_EQ(Browser::LocalRecord(), addresses);
  EXPECT_EQ(console.Count("(no browser on this machine: not shown)"), 4);
}

TEST(Browser, TheLogLeavesOutTheQueryAndFragmentWhichMayCarryTokens) {
  testing_support::TestEngine engine;
  platform::ConsoleCapture console;
  ASSERT_TRUE(Vendor<Browser>::Get()->OpenUrl("https://example.com/offer?token=abc123#top"));
  // The log keeps the '?' and puts "..." for what follows, so one can still see that a query was
  // there.
  EXPECT_TRUE(console.Contains("[Browser] recorded https://example.com/offer?... "));
  EXPECT_FALSE(console.Contains("abc123"));
  // Only the log is shortened; the address that was opened keeps its token and fragment.
  EXPECT_EQ(Browser::LocalRecord().at(0), "https://example.com/offer?token=abc123#top");
}

TEST(Browser, OtherSchemesAndMalformedAddressesAreRefusedWithAReason) {
  testing_support::TestEngine engine;
  struct Case {
    const char* address;
    const char* reason;
  };
  for (const Case& c : {
           Case{"javascript:alert(1)", "the scheme \"javascript\": only http and https"},
           Case{"file:///etc/passwd", "the scheme \"file\""},
           Case{"intent://scan/#Intent;scheme=zxing;end", "the scheme \"intent\""},
           Case{"market://details?id=com.example", "the scheme \"market\""},
           Case{"JavaScript:void(0)", "the scheme \"javascript\""},
           Case{"https://user:pw@example.com/", "with a user name or password"},
           Case{"https:example.com", "without a host"},
           Case{"http://", "without a valid host"},
           Case{"https://:443/", "without a valid host"},
           Case{"https://example.com:port/", "without a valid host"},
           Case{"https://exa mple.com/", "spaces or control characters"},
           Case{"https://example.com/\r\nSet-Cookie:x", "spaces or control characters"},
           Case{"//example.com/x", "without a scheme"},
           Case{"", "an empty address"},
       }) {
    platform::ConsoleCapture console;
    EXPECT_FALSE(Vendor<Browser>::Get()->OpenUrl(c.address)) << c.address;
    EXPECT_TRUE(console.Contains("[Browser] refused ")) << c.address;
    EXPECT_TRUE(console.Contains(c.reason)) << c.address;
    // The refusal is logged as well, so it must not repeat the password from the address it turns
    // down.
    EXPECT_FALSE(console.Contains("pw@")) << c.address;
  }
  // One engine serves all the rows, so a single accepted address would show up here.
  EXPECT_TRUE(Browser::LocalRecord().empty());
}

TEST(Browser, TheRecordingDoubleTakesTheAddressesInItsScope) {
  testing_support::TestEngine engine;
  // The test keeps its own pointer, so the calls can still be read after the scope has put the
  // previous implementation back.
  auto recording = std::make_shared<testing_support::RecordingBrowser>();
  {
    platform::ScopedVendor<Browser> scoped(recording);
    EXPECT_TRUE(Vendor<Browser>::Get()->OpenUrl("https://example.com/a"));
    // With accept off, the double still counts the call but does not add the address to opened,
    // hence 2 calls and 1 address below.
    recording->accept = false;
    EXPECT_FALSE(Vendor<Browser>::Get()->OpenUrl("https://example.com/b"));
  }
  EXPECT_EQ(recording->Calls("OpenUrl").size(), 2u);
  EXPECT_EQ(recording->opened, std::vector<std::string>{"https://example.com/a"});
  EXPECT_TRUE(Browser::LocalRecord().empty());
}

TEST(Browser, EveryImplementationGetsTheCheckSoADoubleNeverSeesARefusedAddress) {
  testing_support::TestEngine engine;
  auto recording = std::make_shared<testing_support::RecordingBrowser>();
  platform::ScopedVendor<Browser> scoped(recording);
  platform::ConsoleCapture console;
  for (const char* address :
       {"javascript:alert(1)", "file:///etc/passwd", "https://user:pw@example.com/", ""})
    EXPECT_FALSE(Vendor<Browser>::Get()->OpenUrl(address)) << address;
  // The refusals are logged although the double is installed, and it records no call at all for
  // them.
  EXPECT_EQ(console.Count("[Browser] refused "), 4);
  EXPECT_TRUE(recording->Calls().empty());
  // A good address does reach the double, which shows that the empty call list above was not due
  // to a failed swap.
  EXPECT_TRUE(Vendor<Browser>::Get()->OpenUrl("https://example.com/ok"));
  EXPECT_EQ(recording->opened, std::vector<std::string>{"https://example.com/ok"});
}

}  // namespace

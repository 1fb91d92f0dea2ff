// This machine's share sheet: it keeps what it was given, in order, and never reports a share it
// could not make.
#include "platform/vendor/ShareSheet.h"

#include <gtest/gtest.h>

#include <vector>

#include "platform/engine/Console.h"
#include "platform/vendor/Vendor.h"
#include "tests/support/TestEngine.h"

namespace {

using platform::ShareRequest;
using platform::ShareResult;
using platform::ShareSheet;
using platform::Vendor;

// Both requests must land in the record in call order, and each callback must say that nothing was
// shared.
TEST(ShareSheet, TheLocalSheetRecordsEachRequestAndReportsNothingShared) {
  testing_support::TestEngine engine;
  // The capture has to exist before the first Share, or the count at the end would miss a line.
  platform::ConsoleCapture console;
  std::vector<ShareResult> results;
  for (const char* link : {"https://a.example/referral?referrerId=1", "https://b.example/x"})
    Vendor<ShareSheet>::Get()->Share(ShareRequest{"Subject", "Text", link},
                                     [&](const ShareResult& r) { results.push_back(r); });
  const std::vector<ShareRequest> given = ShareSheet::LocalRecord();
  // A wrong size stops the test here, before an index below could reach past the end of the
  // vector.
  ASSERT_EQ(given.size(), 2u);
  EXPECT_EQ(given[0].subject, "Subject");
  EXPECT_EQ(given[0].text, "Text");
  EXPECT_EQ(given[0].link, "https://a.example/referral?referrerId=1");
  EXPECT_EQ(given[1].link, "https://b.example/x");
  ASSERT_EQ(results.size(), 2u);
  EXPECT_FALSE(results[0].shared);
  EXPECT_TRUE(results[0].target.empty());
  // Two requests give two messages, so the notice is repeated for each share and not logged once
  // per run.
  EXPECT_EQ(console.Count("(no share sheet on this machine: not shared)"), 2);
}

TEST(ShareSheet, EachTestStartsWithAnEmptyRecord) {
  testing_support::TestEngine engine;
  EXPECT_TRUE(ShareSheet::LocalRecord().empty());
  // An empty request with a null callback is still recorded, so a caller that needs no answer may
  // pass nullptr.
  Vendor<ShareSheet>::Get()->Share(ShareRequest{}, nullptr);
  EXPECT_EQ(ShareSheet::LocalRecord().size(), 1u);
}

}  // namespace

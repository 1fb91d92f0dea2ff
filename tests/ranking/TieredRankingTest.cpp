// The tiers' badge sprites: tier 0 the first badge, then one badge per two tiers.
#include "ranking/TieredRanking.h"

#include <gtest/gtest.h>

#include "platform/engine/Console.h"
#include "tests/support/TestEngine.h"

namespace {

// For tiers above 0 the badge number is 1 + (tier + 1) / 2 in integer division: tiers 3 and 4 both
// give 3, and tier 9 gives 6. The console must stay empty, so a lookup inside the table reports
// nothing.
TEST(TieredRanking, EachTierShowsItsBadge) {
  testing_support::TestEngine engine;
  platform::ConsoleCapture console;
  const char* const expected[] = {"RankBadge1", "RankBadge2", "RankBadge2", "RankBadge3", "RankBadge3",
                                  "RankBadge4", "RankBadge4", "RankBadge5", "RankBadge5", "RankBadge6"};
  for (int tier = 0; tier <= 9; ++tier)
    EXPECT_EQ(TieredRanking::GetBadgeImageName(tier), expected[tier]) << tier;
  EXPECT_TRUE(console.Lines().empty());
}

TEST(TieredRanking, ATierOutsideTheTableTakesTheNearestBadgeAndSaysSo) {
  testing_support::TestEngine engine;
  struct Case {
    int tier;
    const char* badge;
  };
  for (const Case c : {Case{-1, "RankBadge1"}, Case{10, "RankBadge6"}, Case{12, "RankBadge6"},
                       Case{2147483647, "RankBadge6"}}) {
    // A capture for each case, so a message from an earlier tier cannot satisfy the check for this
    // one.
    platform::ConsoleCapture console;
    EXPECT_EQ(TieredRanking::GetBadgeImageName(c.tier), c.badge) << c.tier;
    EXPECT_TRUE(console.Contains("no badge for tier " + std::to_string(c.tier))) << c.tier;
  }
}

}  // namespace

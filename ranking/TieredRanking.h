// The tiered ranking's period mode and its badges: tiers 0 to 9 share six badge sprites.
#pragma once

#include <array>
#include <string>
#include <string_view>

#include "platform/engine/StaticReset.h"

class TieredRanking {
 public:
  // How long one tier-league period lasts: a day or a week.
  enum class RankingMode { DAILY = 0, WEEKLY = 1 };
  // WEEKLY until the remote configuration's stored or fetched mode replaces it.
  static inline RankingMode RANKING_MODE = RankingMode::WEEKLY;
  FRESH_PER_TEST(RANKING_MODE);

  static constexpr std::array<std::string_view, 6> RANKING_IMG_NAME{"RankBadge1", "RankBadge2", "RankBadge3",
                                                                    "RankBadge4", "RankBadge5", "RankBadge6"};

  // The badge sprite's base name of `tier`: tier 0 the first, then one badge per two tiers. A tier
  // outside 0 to 9 (a server slip) is logged and takes the nearest badge.
  static std::string GetBadgeImageName(int tier);
};

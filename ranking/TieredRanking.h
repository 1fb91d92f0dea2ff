// The weekly tiered ranking's badges: tiers 0 to 9 share six badge sprites.
#pragma once

#include <array>
#include <string>
#include <string_view>

class TieredRanking {
 public:
  static constexpr std::array<std::string_view, 6> RANKING_IMG_NAME{"RankBadge1", "RankBadge2", "RankBadge3",
                                                                    "RankBadge4", "RankBadge5", "RankBadge6"};

  // The badge sprite's base name of `tier`: tier 0 the first, then one badge per two tiers. A tier
  // outside 0 to 9 (a server slip) is logged and takes the nearest badge.
  static std::string GetBadgeImageName(int tier);
};

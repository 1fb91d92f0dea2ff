// What the widgets and the core ask of the ranking built above them: the league badges.
#pragma once

#include <string>
#include <string_view>

class RankingLink {
 public:
  static constexpr std::string_view kName = "RankingLink";
  virtual ~RankingLink() = default;

  // TieredRanking::GetBadgeImageName: the badge sprite of a league tier.
  virtual std::string GetBadgeImageName(int tier) = 0;
};

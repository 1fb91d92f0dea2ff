// What the core and the interface ask of the leagues and rankings built above them.
#pragma once

#include <string>
#include <string_view>

class RankingLink {
 public:
  static constexpr std::string_view kName = "RankingLink";
  virtual ~RankingLink() = default;

  // TieredRanking::GetBadgeImageName: the badge sprite's base name of a tier.
  virtual std::string GetBadgeImageName(int tier) = 0;
};

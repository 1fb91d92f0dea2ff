// What the widgets, the core and the services ask of the ranking built above them: the league
// badges, the period's mode and end, and a refresh of the rankings.
#pragma once

#include <string>
#include <string_view>

class RankingLink {
 public:
  static constexpr std::string_view kName = "RankingLink";
  virtual ~RankingLink() = default;

  // TieredRanking::GetBadgeImageName: the badge sprite of a league tier.
  virtual std::string GetBadgeImageName(int tier) = 0;
  // TieredRanking::RANKING_MODE: true for WEEKLY, false for DAILY.
  virtual void SetRankingWeekly(bool weekly) = 0;
  virtual bool RankingWeekly() = 0;
  // LeaderboardController::RANK_END_TIME.
  virtual void SetRankEndTime(std::string endTime) = 0;
  // LeaderboardController::UpdateAll without a callback; nothing without a live controller.
  virtual void UpdateAll() = 0;
};

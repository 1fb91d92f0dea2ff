#include <string>

#include <nlohmann/json.hpp>

#include "net/parse/ParseManager.h"
#include "net/parse/ReplyReading.h"
#include "platform/engine/Console.h"

void ParseManager::ParseTieredRankingAwards(MemberBO& member, const nlohmann::json& object) {
  namespace rr = reply_reading;
  const nlohmann::json* list = rr::Find(object, "TopTieredRankAchievements");
  if (!list || list->is_null()) return;
  if (!list->is_array()) {
    // The member and friend readers around this one keep the rest of their record.
    platform::Console::Warning(std::string("[ParseManager] TopTieredRankAchievements is a ") +
                               list->type_name() + ", not a list; the previous awards stay");
    return;
  }
  // Built aside, so a date that fails leaves the member's previous awards in place.
  ::TopTieredRankAchievement awards;
  awards.History.reserve(list->size());
  for (const nlohmann::json& element : *list) {
    if (!element.is_object()) {
      platform::Console::Warning(std::string("[ParseManager] skipped a tiered award that is a ") +
                                 element.type_name() + ", not an object");
      continue;
    }
    TopTieredRankAchievementData award;
    rr::LenientInt(&element, "MemberId", award.MemberId);
    award.Type = rr::LenientText(&element, "Type");
    award.Period = rr::LenientText(&element, "Period");
    rr::LenientInt(&element, "Position", award.Position);
    rr::LenientInt(&element, "Tier", award.Tier);
    rr::DateIfPresent(element, "Reference", award.Reference);
    awards.History.push_back(std::move(award));
  }
  member.TopTieredRankAchievement = std::move(awards);
}

void ParseManager::WallOfFame(const std::string&) {}
void ParseManager::LeaderBoardDataParserUser(const std::string&) {}
void ParseManager::LeaderBoard(const std::string&, LeaderBoardType) {}

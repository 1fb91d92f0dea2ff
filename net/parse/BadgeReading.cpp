/*
 * Turns the "TopRankAchievements" list of a reply into badge records and picks from them the
 * global and the local badge of the current period. Both entry points build a fresh
 * ::TopRankAchievement through ReadBadge and MatchCurrentPeriod and move it into the member as the
 * last step, so a list that throws part-way leaves the member's earlier badges in place. The
 * member reader is strict and keeps a history; the friend reader skips bad entries and sorts by
 * date before matching.
 */
#include "net/parse/BadgeReading.h"

#include <algorithm>
#include <chrono>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>

#include <nlohmann/json.hpp>

#include "core/GameManager.h"
#include "net/parse/ReplyReading.h"
#include "platform/engine/Console.h"

namespace rr = reply_reading;
using nlohmann::json;

namespace badge_reading {

int DayOfYear(platform::DateTime when) {
  // Flooring drops the time of day, so every moment of one day gives the same number: 1 January
  // gives 0 and 1 February at 13:00 gives 31. After February a leap year is one ahead: 1 March is
  // 59 or 60.
  const auto day = std::chrono::floor<std::chrono::days>(when);
  const std::chrono::year_month_day date{day};
  return static_cast<int>((day - std::chrono::sys_days{date.year() / std::chrono::January / 1}).count());
}

TopRankAchievementData ReadBadge(const json& element) {
  TopRankAchievementData badge;
  rr::LenientInt(&element, "MemberId", badge.MemberId);
  badge.Type = rr::LenientText(&element, "Type");
  badge.Period = rr::LenientText(&element, "Period");
  rr::LenientInt(&element, "Position", badge.Position);
  rr::LenientFlag(&element, "Global", badge.Global);
  badge.Country = rr::LenientText(&element, "Country");
  rr::DateIfPresent(element, "Reference", badge.Reference);
  return badge;
}

void MatchCurrentPeriod(const std::vector<TopRankAchievementData>& badges, ::TopRankAchievement& into) {
  const int currentDay = DayOfYear(GameManager::CurrentBadgeReference());
  // Both slots are cleared first, so a badge of an earlier match cannot outlive a list that has
  // none for today.
  into.GlobalAchievement.reset();
  into.LocalAchievement.reset();
  for (const TopRankAchievementData& badge : badges) {
    if (DayOfYear(badge.Reference) != currentDay) continue;
    std::optional<TopRankAchievementData>& slot =
        badge.Global ? into.GlobalAchievement : into.LocalAchievement;
    // The first match keeps the slot, so the order of the list decides between several badges of
    // the same day.
    if (!slot) slot = badge;
  }
}

void ReadMemberBadges(const json& answer, MemberBO& member) {
  const json* value = rr::Find(answer, "TopRankAchievements");
  if (!value || value->is_null()) return;
  const json& list = rr::AsList(*value, "\"TopRankAchievements\"");
  ::TopRankAchievement badges;
  badges.History.reserve(list.size());
  for (const json& element : list) badges.History.push_back(ReadBadge(rr::AsObject(element, "a badge")));
  // The history is read while the same object is written; that works because the match touches the
  // two slots and not History.
  MatchCurrentPeriod(badges.History, badges);
  member.TopRankAchievement = std::move(badges);
}

void ReadFriendBadges(const json& item, MemberBO& member) {
  const json* value = rr::Find(item, "TopRankAchievements");
  if (!value || value->is_null()) return;
  if (!value->is_array()) {
    platform::Console::Warning(std::string("[ParseManager] a friend's TopRankAchievements is a ") +
                               value->type_name() + ", not a list; the friend's badges stay");
    return;
  }
  std::vector<TopRankAchievementData> listed;
  listed.reserve(value->size());
  for (const json& element : *value) {
    if (!element.is_object()) {
      platform::Console::Warning(std::string("[ParseManager] skipped a friend's badge that is a ") +
                                 element.type_name() + ", not an object");
      continue;
    }
    try {
      listed.push_back(ReadBadge(element));
    } catch (const std::invalid_argument& e) {
      // A date beyond 64 bits is an overflow and ends the reading as overflows do.
      platform::Console::Warning(std::string("[ParseManager] skipped a friend's badge: ") + e.what());
    }
  }
  // With the oldest first, the match below settles on the badge with the earliest Reference, for
  // example last year's before this year's on the same day number.
  std::stable_sort(listed.begin(), listed.end(),
                   [](const TopRankAchievementData& a, const TopRankAchievementData& b) {
                     return a.Reference < b.Reference;
                   });
  ::TopRankAchievement badges;
  MatchCurrentPeriod(listed, badges);
  // This also runs for an empty list or one whose entries were all skipped, and the friend then
  // has no badge.
  member.TopRankAchievement = std::move(badges);
}

}  // namespace badge_reading

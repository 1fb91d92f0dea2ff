// The leaderboard badges of a member or friend answer ("TopRankAchievements"), shared by the
// member and friend readers of the reply parser. A badge is of the current period when its
// "Reference" falls on the day of the year of GameManager::CurrentBadgeReference; the year is not
// compared, as the service's weekly references are matched that way.
#pragma once

#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "core/records/MemberRecords.h"

namespace badge_reading {

// Days since the first of January of the moment's year (UTC).
int DayOfYear(platform::DateTime when);

// One badge, every key read leniently: a missing or empty number leaves the default, a number
// that does not read gives 0. A "Reference" that is no server date throws.
TopRankAchievementData ReadBadge(const nlohmann::json& element);

// `into`'s GlobalAchievement and LocalAchievement: the first global and the first local badge of
// `badges`, in the order given, of the current period; either is absent without one.
void MatchCurrentPeriod(const std::vector<TopRankAchievementData>& badges, ::TopRankAchievement& into);

// The member answers': every badge in reply order as the History, then matched. A null list
// leaves the member's badges; a list or element of another kind throws ReplyFormatError.
void ReadMemberBadges(const nlohmann::json& answer, MemberBO& member);

// The friends list's: ordered by Reference (oldest first, equal ones as listed), matched, and no
// History. A null value leaves the member's badges; a value that is no list and an element that
// is no object or has no readable date are skipped with a console line.
void ReadFriendBadges(const nlohmann::json& item, MemberBO& member);

}  // namespace badge_reading

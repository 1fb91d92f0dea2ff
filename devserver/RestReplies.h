// The bodies of the REST answers, written in the shapes the client reads: numbers as JSON numbers
// where it parses an integer from the value's text, flags as "True"/"False", dates as
// "/Date(ms+0000)/" and "IsPremium" as the number 0 or 1.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "devserver/Presence.h"

namespace devserver {

struct ClosetEntry;
struct Member;

std::string ServerDate(std::int64_t unixMs);

std::string MemberRecord(const Member& member);
// The friends of any member: the server's online friend, then its offline one, as given.
std::string FriendList(const std::vector<Member>& friends, std::int64_t nowMs);
// The rooms and the three arena days, dated from `nowMs`.
std::string RoomCatalogue(std::int64_t nowMs);
// {"Lives":..,"Purchased":..,"MaxExtra":..}: a member's lives in an arena event.
std::string ArenaLivesRecord(int lives, int purchased, int maxExtra);
std::string LevelTable();
// The version list with one row for the client's device type whose version is the client's own,
// so it never offers an update.
std::string VersionList(std::string_view appVersion, std::int64_t nowMs);
// One entry per room under the name the client looks its rooms up by ("FFA1", "VIP2", ...), and
// the casual total under "FFA".
std::string OnlineCounts(const std::map<int, RoomCount>& rooms);
// The store's categories, and the products of one of them (an empty list for one it does not know).
std::string CategoryList(std::int64_t nowMs);
std::string ProductList(int categoryId, std::int64_t nowMs);
// The member's closet: {"Id":member id,"Items":[...]}, one item per entry, used-up ones included.
std::string ClosetRecord(const Member& member, std::int64_t nowMs);
std::string TimeSync(std::int64_t t1, std::int64_t t2);
// {"Error":{"ErrorCode":code,"Message":message}}: the error answer the client recognises.
std::string ErrorObject(std::string_view code, std::string_view message);

}  // namespace devserver

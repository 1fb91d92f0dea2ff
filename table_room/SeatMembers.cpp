/*
 * Gives both avatar screens the same lookups into the live table and the same way to load a
 * member. The table lookups answer with none or 0 when there is no table. Loading returns no
 * value: the seat picks the reply kind, the request carries it and the reply fills the seat's
 * record, so a caller waits for the routine and then reads that record.
 */
#include "table_room/SeatMembers.h"

#include <algorithm>
#include <array>
#include <cstddef>

#include "core/UserPrefs.h"
#include "core/protocol/Constants.h"
#include "core/records/GameRecords.h"
#include "core/records/MemberRecords.h"
#include "net/rest/NetworkManager.h"

namespace seat_members {

// The kinds stand in seat order, so the seat serves as the index: seat 2 gives SEAT_2_INFO.
std::optional<ParserType> ParserTypeForSeat(int absoluteSeat) {
  static constexpr std::array<ParserType, 4> kKinds{ParserType::SEAT_0_INF0, ParserType::SEAT_1_INFO,
                                                    ParserType::SEAT_2_INFO, ParserType::SEAT_3_INFO};
  if (absoluteSeat < 0 || absoluteSeat > 3) return std::nullopt;
  return kKinds[static_cast<std::size_t>(absoluteSeat)];
}

// Hands out a copy, which stays valid when the announced list changes during a caller's wait.
std::optional<MinMemberDataBO> Announced(int playerId) {
  if (!UserPrefs::CurrentGame) return std::nullopt;
  const auto& announced = UserPrefs::CurrentGame->MinimumMemebersDetail;
  const auto found = std::find_if(announced.begin(), announced.end(),
                                  [playerId](const MinMemberDataBO& m) { return m.memberID == playerId; });
  if (found == announced.end()) return std::nullopt;
  return *found;
}

int PlayerOnSeat(int absoluteSeat) {
  if (!UserPrefs::CurrentGame || absoluteSeat < 0 || absoluteSeat > 3) return 0;
  return UserPrefs::CurrentGame->PlayerState.GetPlayersIds()[static_cast<std::size_t>(absoluteSeat)];
}

// Fields not named here keep their former values in both records.
void ApplyKivra(MemberBO& member, MinMemberDataBO& minimal) {
  member.Location = "Jupiter";
  member.Level = 999;
  member.Id = kKivraId;
  member.ScreenName = "Kivra";
  minimal.displayName = "Kivra";
  minimal.imageURL = "";
  minimal.level = 999;
  minimal.isVIP = true;
  minimal.memberID = kKivraId;
}

platform::Routine FetchSeatMember(int playerId, int absoluteSeat) {
  const std::optional<ParserType> kind = ParserTypeForSeat(absoluteSeat);
  if (!kind) co_return;
  co_await NetworkManager::Request(Constants::GET_MEMBER_BY_ID.As(*kind), playerId, "True", "True", "Private",
                                   "True", "False");
}

}  // namespace seat_members

// What the table's avatars and the waiting room's avatars share about the members on the seats:
// the reply kind that writes a fetched member into a seat's record, the member as the table
// announced him, the computer player's fixed profile and the fetch itself.
#pragma once

#include <optional>

#include "core/protocol/ReplyKinds.h"
#include "platform/engine/Routine.h"

struct MemberBO;
struct MinMemberDataBO;

namespace seat_members {

// The built-in computer player.
inline constexpr int kKivraId = 404;

// SEAT_0_INF0 to SEAT_3_INFO for absolute seats 0 to 3; none for any other seat.
std::optional<ParserType> ParserTypeForSeat(int absoluteSeat);

// The first member of the live table's announced list with this id; none without a live table, an
// empty list or no such entry.
std::optional<MinMemberDataBO> Announced(int playerId);

// The member on an absolute seat of the live table (PlayerState); 0 for an empty seat, a seat
// outside 0 to 3 or no live table.
int PlayerOnSeat(int absoluteSeat);

// The computer player's fixed profile written into both records (the picture is the caller's).
void ApplyKivra(MemberBO& member, MinMemberDataBO& minimal);

// The member's record fetched under the seat's reply kind, which writes it field by field into the
// seat's record in place; the routine ends once the reply was parsed or the request failed. A
// seat outside 0 to 3 fetches nothing.
platform::Routine FetchSeatMember(int playerId, int absoluteSeat);

}  // namespace seat_members

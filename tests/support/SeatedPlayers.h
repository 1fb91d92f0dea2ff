// A live table with the player on one seat among Ana, Ben, Cleo and Dan, the members of seats 0 to
// 3, and the local seats turned as the table decoder turns them.
#pragma once

#include <cstddef>

#include "core/UserPrefs.h"
#include "core/records/GameRecords.h"

namespace testing_support {

inline void SeatPlayerAmongFour(int seat) {
  CurrentGameBO& game = UserPrefs::LiveGame();
  game.PlayerSit = true;
  game.PlayerSeat = seat;
  for (int i = 0; i < 4; ++i)
    game.CurrentMembersDetail.localSeats[static_cast<std::size_t>(i)] = (i - seat + 4) % 4;
  game.CurrentMembersDetail.Seat0MemberInfo.ScreenName = "Ana";
  game.CurrentMembersDetail.Seat1MemberInfo.ScreenName = "Ben";
  game.CurrentMembersDetail.Seat2MemberInfo.ScreenName = "Cleo";
  game.CurrentMembersDetail.Seat3MemberInfo.ScreenName = "Dan";
}

}  // namespace testing_support

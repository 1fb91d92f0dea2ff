/*
 * Builds the room and level tables and answers lookups over them. Each table is a function-local
 * static, filled on the first call and constant afterwards, so the references and the pointers
 * into it stay valid while the program runs. FindRoom searches the rooms, and ProgressFor places
 * an amount of experience within the levels.
 */
#include "devserver/Rooms.h"

#include <algorithm>

namespace devserver {

const std::vector<Room>& Rooms() {
  // Fees well below a new guest's coins, so a first game is always affordable.
  static const std::vector<Room> rooms = [] {
    std::vector<Room> out;
    auto add = [&out](Room room) { out.push_back(std::move(room)); };
    // Designated initialisers must follow the field order of Room, and a field left out keeps its
    // default. In each room with a coin fee the prize is 1.8 times the fee and leavePenalty equals
    // the fee: here 500, 900 and 500.
    add({.settingId = 3,
         .gameType = 800,
         .mode = "FFA",
         .key = "ROOM_BEGINNER",
         .entryCoins = 500,
         .winCoins = 900,
         .winXp = 40,
         .loseXp = 10,
         .minLevel = 1,
         .theme = 1,
         .leavePenalty = 500});
    add({.settingId = 4,
         .gameType = 800,
         .mode = "FFA",
         .key = "ROOM_AMATEUR",
         .entryCoins = 2500,
         .winCoins = 4500,
         .winXp = 80,
         .loseXp = 20,
         .minLevel = 1,
         .theme = 2,
         .leavePenalty = 2500});
    add({.settingId = 5,
         .gameType = 800,
         .mode = "FFA",
         .key = "ROOM_PRO",
         .entryCoins = 10000,
         .winCoins = 18000,
         .winXp = 150,
         .loseXp = 40,
         .minLevel = 5,
         .theme = 3,
         .leavePenalty = 10000});
    // The high-stakes table: dearer than a new account's coins, so the refill offer has a room.
    add({.settingId = 6,
         .gameType = 800,
         .mode = "FFA",
         .key = "ROOM_CHAMPION",
         .entryCoins = 50000,
         .winCoins = 90000,
         .winXp = 300,
         .loseXp = 80,
         .minLevel = 1,
         .theme = 3,
         .leavePenalty = 50000});
    add({.settingId = 12,
         .gameType = 805,
         .mode = "Premium",
         .key = "ROOM_VIP",
         .entryCoins = 5000,
         .winCoins = 9000,
         .winXp = 120,
         .loseXp = 30,
         // The free VIP offer comes when a member reaches this level, never to a new guest.
         .minLevel = 3,
         .theme = 5,
         .leavePenalty = 5000});
    // Fee and prize are in crystals, so the coin fields and leavePenalty stay 0.
    add({.settingId = 14,
         .gameType = 805,
         .mode = "Premium",
         .key = "ROOM_VIP_ROYAL",
         .entryCrystals = 5,
         .winCrystals = 9,
         .winXp = 200,
         .loseXp = 50,
         .minLevel = 3,
         .theme = 6});
    // The sheesha lounge: its picture admits only players wearing its own sheesha or none.
    add({.settingId = 15,
         .gameType = 805,
         .mode = "Premium",
         .key = "ROOM_VIP_DUBAI",
         .entryCoins = 20000,
         .winCoins = 36000,
         .winXp = 250,
         .loseXp = 60,
         .minLevel = 5,
         .theme = 7,
         .picture = 25,
         .leavePenalty = 20000});
    add({.settingId = 25,
         .gameType = 803,
         .mode = "Friendly",
         .key = "FRIEND_GAME",
         .winXp = 20,
         .loseXp = 5,
         .minLevel = 1,
         .theme = 4});
    return out;
  }();
  return rooms;
}

// Both numbers must match: 3 with 800 finds the first room, 3 with 805 finds nothing. The caller
// must test for null.
const Room* FindRoom(int settingId, int gameType) {
  for (const Room& room : Rooms())
    if (room.settingId == settingId && room.gameType == gameType) return &room;
  return nullptr;
}

const std::vector<Level>& Levels() {
  static const std::vector<Level> levels = [] {
    static const char* const kRanks[] = {"ROOKIE", "AMATEUR", "INTERMEDIATE", "ADVANCED", "PRO", "VORLANDS"};
    std::vector<Level> out;
    for (int level = 1; level <= 30; ++level) {
      const std::int64_t step = level - 1;
      // Levels begin at 0, 100, 400 and so on up to 84100 for level 30. The rank changes every
      // five levels: level 5 still uses index 0, level 6 uses 1 and level 30 uses 5, the last
      // entry, so a longer table needs more ranks.
      out.push_back({level, kRanks[(level - 1) / 5], 100 * step * step, level == 1 ? 0 : 2 * level});
    }
    return out;
  }();
  return levels;
}

LevelProgress ProgressFor(std::int64_t xp) {
  const std::vector<Level>& levels = Levels();
  // Negative experience counts as none, which keeps inLevel from going below 0.
  xp = std::max<std::int64_t>(xp, 0);
  // Relies on the levels ascending. With 250 xp it stops at level 2, which began at 100: inLevel
  // is 150, levelSpan 300 and percent 50.
  std::size_t at = 0;
  while (at + 1 < levels.size() && levels[at + 1].xp <= xp) ++at;
  LevelProgress out;
  out.level = levels[at].level;
  out.rank = levels[at].rank;
  out.inLevel = xp - levels[at].xp;
  out.levelSpan = at + 1 < levels.size() ? levels[at + 1].xp - levels[at].xp : 0;
  // The top level has a span of 0, so it reports 100 instead of dividing. Elsewhere the division
  // rounds down: 299 of 300 gives 99, and 100 is not reached before the next level.
  out.percent = out.levelSpan > 0 ? static_cast<int>(100 * out.inLevel / out.levelSpan) : 100;
  return out;
}

}  // namespace devserver

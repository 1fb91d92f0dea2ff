// The arena the development server runs: three event days (yesterday's, today's and tomorrow's)
// with their tiers, rewards and life rules, the one source for the catalogue's "Rotating" list,
// the lives replies and the arena join. Only today's event can be played.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "devserver/Rooms.h"

namespace devserver {

struct ArenaReward {
  int rewardId = 0;
  int productId = 0;
  int quantity = 0;
  int bundleId = 0;
  std::string type;  // a reward type by name: "VIP", "Sheesha", "Taunts", "Mutliple"
  std::string name;
};

struct ArenaTier {
  int subId = 0;
  std::string tierEn;
  std::string tierAr;
  int entryAmount = 0;
  std::string entryCurrency;  // "quorinCoins" or "crystals"
  int winAmount = 0;
  std::string winCurrency;  // "coins" or "crystals"
  std::vector<ArenaReward> rewards;
  // The table's view of the tier: fee and prize in their currencies, join type 801.
  Room room;
};

struct ArenaEvent {
  int id = 0;
  std::string day;  // "Previous", "Current" or "Next"
  int dayOffset = 0;
  std::string titleEn;
  std::string titleAr;
  std::string descriptionEn;
  std::string descriptionAr;  // a format: {0} is the member's lives
  int theme = 1;
  std::string eventType;  // by name: "OneTier", "ThreeTier", "Ladder"...
  int length = 21;        // the win score of the event's games
  bool allowExtraLife = false;
  int lifeCrystalCost = 0;
  int freeLives = 1;
  int maxExtra = 0;  // extra lives a member may get on top of the free one
  std::vector<ArenaTier> tiers;
};

const std::vector<ArenaEvent>& ArenaEvents();
const ArenaEvent* FindArenaEvent(int id);
const ArenaTier* FindArenaTier(const ArenaEvent& event, int subId);
inline bool IsToday(const ArenaEvent& event) {
  return event.dayOffset == 0;
}

// Today's event ends at the server's next local midnight, or the one after when less than an
// hour is left, so a client never opens the arena on an event about to close.
std::int64_t TodayEndsMs(std::int64_t nowMs);
// An event's period, one day long, in Unix milliseconds.
std::int64_t EventStartMs(const ArenaEvent& event, std::int64_t nowMs);
std::int64_t EventEndMs(const ArenaEvent& event, std::int64_t nowMs);
// A moment as the server's local date and time, "MM/dd/yyyy HH:mm:ss": the form the catalogue
// dates are read in.
std::string LocalDateText(std::int64_t unixMs);

}  // namespace devserver

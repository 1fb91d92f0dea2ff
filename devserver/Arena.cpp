/*
 * Holds a fixed table of three arena events, for the day before, the running day and the day
 * after, and works out their times from the caller's clock. ArenaEvents builds the table once
 * through Tier, and the finders return pointers into it. An event stores just a day offset; its
 * start and end are counted from TodayEndsMs, so use one nowMs for values that must agree.
 */
#include "devserver/Arena.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <ctime>

namespace devserver {
namespace {

constexpr std::int64_t kDayMs = std::int64_t{24} * 3600 * 1000;
constexpr std::int64_t kLeastLeftMs = std::int64_t{3600} * 1000;

// Fills the tier's own amounts and the room played for them. The room takes the event's id as its
// setting id, so tiers of one event share it and are told apart by subId.
ArenaTier Tier(int eventId, int subId, int number, int entry, const char* entryCurrency, int win,
               const char* winCurrency, std::vector<ArenaReward> rewards = {}) {
  ArenaTier tier;
  tier.subId = subId;
  // Named as the service names them; the client shows the name without its "Tier".
  static constexpr std::array<const char*, 3> kEnglish{"Bronze", "Silver", "Gold"};
  static constexpr std::array<const char*, 3> kArabic{"البرونزي", "الفضي", "الذهبي"};
  // Keeps the name lookup inside the three entries; winXp below uses number unclamped.
  const auto which = static_cast<std::size_t>(std::clamp(number, 0, 2));
  tier.tierEn = std::string(kEnglish[which]) + " Tier";
  tier.tierAr = std::string("المستوى ") + kArabic[which];
  tier.entryAmount = entry;
  tier.entryCurrency = entryCurrency;
  tier.winAmount = win;
  tier.winCurrency = winCurrency;
  tier.rewards = std::move(rewards);
  Room& room = tier.room;
  room.settingId = eventId;
  room.gameType = 801;
  room.mode = "Rotating";
  room.key = "ROOM_ARENA";
  // The currencies as the client books them: "crystals" pays in crystals, anything else in coins;
  // "coins" wins coins, anything else crystals.
  (tier.entryCurrency == "crystals" ? room.entryCrystals : room.entryCoins) = entry;
  (tier.winCurrency == "coins" ? room.winCoins : room.winCrystals) = win;
  // Gives 100, 150 and 200 for numbers 0, 1 and 2.
  room.winXp = 100 + 50 * number;
  room.loseXp = 25;
  room.minLevel = 1;
  room.theme = 1;
  return tier;
}

// Works in the process's local time zone. mktime normalises a day past the month's end, so the
// 31st plus 1 becomes the 1st of the next month.
std::int64_t LocalMidnightAfter(std::int64_t nowMs, int days) {
  const std::time_t now = static_cast<std::time_t>(nowMs / 1000);
  std::tm local{};
  localtime_r(&now, &local);
  local.tm_mday += days;
  local.tm_hour = 0;
  local.tm_min = 0;
  local.tm_sec = 0;
  // Lets mktime decide whether summer time holds at that midnight; the flag copied from now could
  // shift the result by an hour.
  local.tm_isdst = -1;
  return static_cast<std::int64_t>(std::mktime(&local)) * 1000;
}

}  // namespace

const std::vector<ArenaEvent>& ArenaEvents() {
  // Built on the first call and const afterwards, so pointers into it stay good for later calls.
  static const std::vector<ArenaEvent> events = [] {
    std::vector<ArenaEvent> out;

    ArenaEvent yesterday;
    yesterday.id = 300;
    yesterday.day = "Previous";
    yesterday.dayOffset = -1;
    yesterday.titleEn = "Desert Cup";
    yesterday.titleAr = "كأس الصحراء";
    yesterday.descriptionEn = "Three tables, three prizes. Games to 21 points.";
    yesterday.descriptionAr = "ثلاث طاولات وثلاث جوائز. لديك {0} من المحاولات.";
    yesterday.eventType = "ThreeTier";
    yesterday.length = 21;
    yesterday.allowExtraLife = true;
    yesterday.lifeCrystalCost = 5;
    yesterday.maxExtra = 2;
    yesterday.tiers = {Tier(300, 1, 0, 500, "quorinCoins", 1000, "coins"),
                       Tier(300, 2, 1, 2500, "quorinCoins", 5000, "coins"),
                       Tier(300, 3, 2, 10, "crystals", 20, "crystals")};
    out.push_back(std::move(yesterday));

    ArenaEvent today;
    today.id = 301;
    today.day = "Current";
    today.dayOffset = 0;
    today.titleEn = "Oasis Challenge";
    today.titleAr = "تحدي الواحة";
    today.descriptionEn = "One free life a day. Win a game to 31 points and take the tier's prize.";
    today.descriptionAr = "لديك {0} من المحاولات اليوم. اربح مباراة إلى 31 نقطة وخذ جائزة المستوى.";
    today.eventType = "ThreeTier";
    today.length = 31;
    today.allowExtraLife = true;
    today.lifeCrystalCost = 10;
    today.maxExtra = 3;
    // The first tier costs 200 coins, since "quorinCoins" is not "crystals", and wins 40 crystals.
    today.tiers = {
        Tier(301, 11, 0, 200, "quorinCoins", 40, "crystals",
             {{.rewardId = 0,
               .productId = 213,
               .quantity = 1,
               .bundleId = 9,
               .type = "Sheesha",
               .name = "Sheesha"},
              {.rewardId = 0,
               .productId = 210,
               .quantity = 5,
               .bundleId = 9,
               .type = "Taunts",
               .name = "Thumbs Up"}}),
        Tier(301, 12, 1, 1000, "quorinCoins", 2000, "coins"),
        Tier(301, 13, 2, 50, "crystals", 500, "coins",
             {{.rewardId = 7, .productId = 0, .quantity = 3, .bundleId = 0, .type = "VIP", .name = "VIP"}})};
    out.push_back(std::move(today));

    ArenaEvent tomorrow;
    tomorrow.id = 302;
    tomorrow.day = "Next";
    tomorrow.dayOffset = 1;
    tomorrow.titleEn = "Sheesha Night";
    tomorrow.titleAr = "ليلة الشيشة";
    tomorrow.descriptionEn = "One table, one sheesha to win.";
    tomorrow.descriptionAr = "طاولة واحدة وشيشة واحدة. لديك {0} من المحاولات.";
    tomorrow.eventType = "OneTier";
    tomorrow.length = 21;
    tomorrow.allowExtraLife = false;
    tomorrow.maxExtra = 1;
    tomorrow.tiers = {
        Tier(302, 21, 1, 5, "crystals", 100, "crystals",
             {{.rewardId = 5, .productId = 218, .quantity = 1, .type = "Sheesha", .name = "Sheesha"}})};
    out.push_back(std::move(tomorrow));
    return out;
  }();
  return events;
}

const ArenaEvent* FindArenaEvent(int id) {
  for (const ArenaEvent& event : ArenaEvents())
    if (event.id == id) return &event;
  return nullptr;
}

// The pointer is into the given event, so it must not outlive a copy passed in; null when no tier
// matches.
const ArenaTier* FindArenaTier(const ArenaEvent& event, int subId) {
  for (const ArenaTier& tier : event.tiers)
    if (tier.subId == subId) return &tier;
  return nullptr;
}

std::int64_t TodayEndsMs(std::int64_t nowMs) {
  const std::int64_t midnight = LocalMidnightAfter(nowMs, 1);
  // At 22:30 local time 90 minutes are left, so the coming midnight is used; at 23:30 only 30 are
  // left, so the end moves to the midnight after it. Exactly one hour left keeps the coming one.
  return midnight - nowMs >= kLeastLeftMs ? midnight : LocalMidnightAfter(nowMs, 2);
}

std::int64_t EventEndMs(const ArenaEvent& event, std::int64_t nowMs) {
  return TodayEndsMs(nowMs) + event.dayOffset * kDayMs;
}

// Starts a fixed 24 hours before the end, which is also the end of the event one offset earlier.
std::int64_t EventStartMs(const ArenaEvent& event, std::int64_t nowMs) {
  return EventEndMs(event, nowMs) - kDayMs;
}

std::string LocalDateText(std::int64_t unixMs) {
  const std::time_t at = static_cast<std::time_t>(unixMs / 1000);
  std::tm local{};
  localtime_r(&at, &local);
  char text[32];
  // Month, day and hour without leading zeros: the US general form the client's reader takes.
  const int size =
      std::snprintf(text, sizeof text, "%d/%d/%04d %d:%02d:%02d", local.tm_mon + 1, local.tm_mday,
                    local.tm_year + 1900, local.tm_hour, local.tm_min, local.tm_sec);
  // A four-digit year gives at most 19 characters, which fit the buffer; a negative size means
  // formatting failed and gives the empty text.
  return size > 0 ? std::string(text, static_cast<std::size_t>(size)) : std::string();
}

}  // namespace devserver

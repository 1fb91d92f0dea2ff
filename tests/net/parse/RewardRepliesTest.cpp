// The reward, chest, deal and lives replies: what each kind stores from a good reply, what its
// edge cases store, and that a reply which does not read stores nothing and says why.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <string>
#include <tuple>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/UserPrefs.h"
#include "net/parse/ParseManager.h"
#include "platform/engine/Console.h"
#include "platform/engine/Resources.h"
#include "tests/net/parse/ReplyFixtures.h"
#include "tests/support/TestEngine.h"
#include "tests/support/links/FakeLinks.h"

namespace {

using nlohmann::json;
using platform::ConsoleCapture;
using testing_support::TestEngine;
using Kind = ParseManager::ParserType;
using Type = RewardBO::RewardType;
namespace fx = reply_fixtures;

// Builds a UTC time from a civil date and an optional hour. The date goes through sys_days, which
// counts from the epoch, so no local time zone enters and the result can be compared directly with
// what the parser stores.
platform::DateTime Utc(int y, unsigned m, unsigned d, int h = 0) {
  using namespace std::chrono;
  return platform::DateTime{sys_days{year{y} / month{m} / day{d}}} + hours{h};
}

// One deal as the server sends it. CrystalsAmount and OfferPrice are text while their neighbours
// are numbers, so the deals case also shows that a quoted number is read. The Arabic image is
// derived from the English one: "b" gives "b?ar".
json Deal(int coins, const std::string& image) {
  return {{"CoinsAmount", coins},
          {"CrystalsAmount", "15"},
          {"PurchaseOptionId", 88},
          {"ImageUrl", image},
          {"ImageUrlAr", image + "?ar"},
          {"NormalPrice", 4.99},
          {"OfferPrice", "1.99"},
          {"ShopProductAndroid", "deal.android"},
          {"ShopProductIOS", "deal.ios"},
          {"TextAr", "عرض"},
          {"TextEn", "Deal"},
          {"TitleAr", "عرض اليوم"},
          {"TitleEn", "Deal of the day"},
          {"TimeStart", fx::ServerDate(Utc(2025, 3, 1))},
          {"TimeEnd", fx::ServerDate(Utc(2025, 3, 2))}};
}

// One day of the calendar, with values derived from the day so that a mixed-up entry shows: day 3
// gives product 103, quantity 150 and reward 303. The day itself travels as text, which the
// sorting case needs to see read as a number.
json DailyReward(int day, const std::string& type = "coins") {
  return {{"description", "Day " + std::to_string(day)},
          {"descriptionAr", "يوم"},
          {"name", "Reward " + std::to_string(day)},
          {"productID", 100 + day},
          {"quantity", day * 50},
          {"purchaseOptionID", 7},
          {"rewardID", 300 + day},
          {"bundleID", 0},
          {"day", std::to_string(day)},
          {"rewardType", type}};
}

// Wraps the rewards in the reply's outer object. The current reward is taken as json because the
// cases send it in different forms: a word, a number in quotes and a plain number.
json Calendar(const json& current, const std::string& timeLeft, const json& rewards) {
  return {{"Status", 0},
          {"Data",
           {{"currentReward", current},
            {"nextReward", 2},
            {"timeLeftNextReward", timeLeft},
            {"dailyRewards", rewards}}}};
}

// One chest placement. The value sent as "crystal" is the one the store keeps as crystalCost.
json Placement(const json& name, int crystal, int percentage) {
  return {{"placement", name}, {"crystal", crystal}, {"percentage", percentage}};
}

// Sets just the id and the GameFor text. The extra-life flag keeps the record's own initial value,
// which ExpectExtraLives counts on being true.
GameDataBO ArenaRoom(int id, const std::string& gameFor) {
  GameDataBO room;
  room.KolvisaGameTypeSettingsId = id;
  room.GameFor = gameFor;
  return room;
}

// What was there before each reply, so a case can tell "kept" from "replaced".
void StoreEarlierState() {
  // No VideoBonus is stored here. The cases for a video reply that does not read expect it to be
  // still empty, so filling it in this function would break them.
  BonusBO earlierDaily;
  earlierDaily.Status = "earlier";
  UserPrefs::DailyBonus = earlierDaily;
  RandomRewardsBO earlierGift;
  earlierGift.ReasonId = 1;
  UserPrefs::RandomReward = earlierGift;
  // This record is not optional, so "nothing stored" cannot be seen from its absence. The ones
  // tell a kept record from a fresh one, whose numbers are 0.
  UserPrefs::RotatingLives = RotatingLivesBO{1, 1, 1};
  DailyRewardBO earlierCalendar;
  earlierCalendar.nextReward = 99;
  UserPrefs::DailyRewards = earlierCalendar;
  ChestRewardBO earlierChest;
  earlierChest.amount = 99;
  UserPrefs::lastChestReward = earlierChest;
  ChestPlacementBO earlierPlacement;
  earlierPlacement.crystalCost = 99;
  UserPrefs::chestPlacements = std::vector<ChestPlacementBO>{earlierPlacement};
  // The starting point for the VIP cases: 4 days plus a reward of 3 must give 7, and plus a reward
  // of 2 must give 6. Premium starts off so that a case can see it switched on.
  UserPrefs::MemberInfo.PremiumRemainingDays = 4;
  UserPrefs::MemberInfo.isPremium = false;
  // Two current rooms with another between them show that a life reply reaches each current arena
  // room and passes over the next one. The room in FFA is also marked "Current", so a change there
  // would mean the wrong list was touched.
  UserPrefs::GameData.Rotating =
      std::vector<GameDataBO>{ArenaRoom(501, "Current"), ArenaRoom(502, "Next"), ArenaRoom(503, "Current")};
  UserPrefs::GameData.FFA = std::vector<GameDataBO>{ArenaRoom(101, "Current")};
}

using PopupCall = std::tuple<Type, int, int, bool, const GameDataBO*, bool>;

// One row of the table. Rows are filled by position, so a new field belongs at the end, with a
// default, or the existing rows shift their meaning.
struct Case {
  const char* name;
  Kind kind;
  std::string reply;
  // What the store holds afterwards.
  std::function<void()> stored;
  // Fragments of the console and of the in-app log; an empty text expects nothing there.
  std::string console = {};
  // A row that expects an in-app log text but has no console text to name must pass "" for the
  // console first, since the fields are matched by position.
  std::string inAppLog = {};
  // The popups the reply must open, in order. Left empty, the row demands that none is opened.
  std::vector<PopupCall> popups = {};
};

// Handed to the table as the check of the calendar cases that must keep the earlier record. The 99
// comes from StoreEarlierState. ASSERT_TRUE leaves this function before an empty optional is read.
void ExpectEarlierCalendar() {
  ASSERT_TRUE(UserPrefs::DailyRewards);
  EXPECT_EQ(UserPrefs::DailyRewards->nextReward, 99);
}

// The chest counterpart: the amount of 99 set by StoreEarlierState must survive the reply.
void ExpectEarlierChest() {
  ASSERT_TRUE(UserPrefs::lastChestReward);
  EXPECT_EQ(UserPrefs::lastChestReward->amount, 99);
}

// Checks the size as well as the price, so that an entry appended to the earlier list is noticed
// even though the first one is untouched.
void ExpectEarlierPlacements() {
  ASSERT_TRUE(UserPrefs::chestPlacements);
  ASSERT_EQ(UserPrefs::chestPlacements->size(), 1u);
  EXPECT_EQ(UserPrefs::chestPlacements->front().crystalCost, 99);
}

// Relies on the room order of StoreEarlierState: positions 0 and 2 are the current rooms and share
// one expected value, position 1 is the next room. The last argument is for the FFA room. The
// lists are read without a check, so they must have been filled first.
void ExpectExtraLives(bool current, bool next, bool casual) {
  const std::vector<GameDataBO>& rooms = *UserPrefs::GameData.Rotating;
  EXPECT_EQ(rooms[0].IsGetExtraLive, current);
  EXPECT_EQ(rooms[1].IsGetExtraLive, next);
  EXPECT_EQ(rooms[2].IsGetExtraLive, current);
  EXPECT_EQ(UserPrefs::GameData.FFA->front().IsGetExtraLive, casual);
}

// "FB_NOT_CONNECT" in English.
constexpr char kNotLoaded[] = "Could not connect. Please try again.";

// The table is a local static, built on the first call and then shared. The checks in it run
// later, after the reply of their row was parsed, and read the stores as they are then.
const std::vector<Case>& Cases() {
  static const std::vector<Case> cases = {
      {"HourlyBonusFillsTheBonusAndTheVideoBonus", Kind::DAILY_BONUS,
       json{{"NextTime", "00:59:00"}, {"Status", "Collected"}, {"Coins", 3000000000LL}}.dump(),
       [] {
         // Three billion does not fit a signed 32-bit integer, whose largest value is 2147483647,
         // so this row fails if the coins are narrowed on the way to either bonus.
         ASSERT_TRUE(UserPrefs::DailyBonus && UserPrefs::VideoBonus);
         EXPECT_EQ(UserPrefs::DailyBonus->NextTime, "00:59:00");
         EXPECT_EQ(UserPrefs::DailyBonus->Status, "Collected");
         EXPECT_EQ(UserPrefs::DailyBonus->Coins, 3000000000LL);
         // The hourly reply fills both records with the same coins, whereas the video reply in the
         // next row must leave the hourly one as it was.
         EXPECT_EQ(UserPrefs::VideoBonus->Coins, 3000000000LL);
       },
       "3000000000"},
      {"VideoBonusLeavesTheHourlyBonus", Kind::VIDEO_BONUS,
       json{{"NextTime", "01:00:00"}, {"Status", 1}, {"Coins", "250"}}.dump(),
       [] {
         ASSERT_TRUE(UserPrefs::VideoBonus);
         // Both fields arrive in the other form: the number 1 is stored as the text "1", and the
         // text "250" as a number.
         EXPECT_EQ(UserPrefs::VideoBonus->Status, "1");
         EXPECT_EQ(UserPrefs::VideoBonus->Coins, 250);
         EXPECT_EQ(UserPrefs::DailyBonus->Status, "earlier");
       }},
      {"BonusThatIsNotJsonLeavesAnEmptyVideoBonus", Kind::DAILY_BONUS, "<html>busy</html>",
       [] {
         // A video bonus exists afterwards although none did before: the unreadable reply puts a
         // blank record there, while the hourly bonus stays.
         ASSERT_TRUE(UserPrefs::VideoBonus);
         EXPECT_EQ(UserPrefs::VideoBonus->Status, "");
         EXPECT_EQ(UserPrefs::VideoBonus->Coins, 0);
         EXPECT_EQ(UserPrefs::DailyBonus->Status, "earlier");
       },
       "<html>busy</html>"},
      {"FreeGiftIsStored", Kind::RANDOM_REWARD,
       R"({"ReasonId":4,"Bundle":[{"Item":"coins","Quantity":500},{"item":"crystals","quantity":3}],"token":"t-1"})",
       [] {
         // The two bundle entries spell their keys differently, "Item" and "item", and both must
         // be read. The checks on index 1 cover the lower-case spelling.
         ASSERT_TRUE(UserPrefs::RandomReward && UserPrefs::RandomReward->Bundle);
         EXPECT_EQ(UserPrefs::RandomReward->ReasonId, 4);
         ASSERT_EQ(UserPrefs::RandomReward->Bundle->size(), 2u);
         EXPECT_EQ((*UserPrefs::RandomReward->Bundle)[1].Item, "crystals");
         EXPECT_EQ((*UserPrefs::RandomReward->Bundle)[1].Quantity, 3);
         EXPECT_EQ(UserPrefs::RandomReward->Token, "t-1");
       }},
      {"EmptyFreeGiftStoresNone", Kind::RANDOM_REWARD, "", [] { EXPECT_FALSE(UserPrefs::RandomReward); }},
      {"BrokenFreeGiftStoresNothing", Kind::RANDOM_REWARD, "Failed",
       [] {
         // An empty reply clears the gift, as the row above expects, but a broken one must not:
         // ReasonId 1 is still the earlier gift.
         ASSERT_TRUE(UserPrefs::RandomReward);
         EXPECT_EQ(UserPrefs::RandomReward->ReasonId, 1);
       },
       "RANDOM_REWARD"},
      {"ArenaLivesAreStored", Kind::ROTATING_LIVES, R"({"Lives":2,"purchased":1,"MaxExtra":3})",
       [] {
         EXPECT_EQ(UserPrefs::RotatingLives.Lives, 2);
         EXPECT_EQ(UserPrefs::RotatingLives.Purchased, 1);
         EXPECT_EQ(UserPrefs::RotatingLives.MaxExtra, 3);
       }},
      {"EmptyArenaLivesStoreAFreshRecord", Kind::ROTATING_LIVES, "",
       [] {
         // An empty reply replaces the earlier ones with zeros. That differs from the broken reply
         // of the next row, after which Lives is still 1.
         EXPECT_EQ(UserPrefs::RotatingLives.Lives, 0);
         EXPECT_EQ(UserPrefs::RotatingLives.MaxExtra, 0);
       }},
      {"BrokenArenaLivesStoreNothing", Kind::ROTATING_LIVES, R"({"Lives":"many"})",
       [] { EXPECT_EQ(UserPrefs::RotatingLives.Lives, 1); }, "ROTATING_LIVES"},
      {"DealsAreStoredInOrder", Kind::DAILY_DEALS,
       json{{"Status", 0}, {"Message", "ok"}, {"Data", {Deal(1000, "https://cdn/a.png"), Deal(2000, "b")}}}
           .dump(),
       [] {
         ASSERT_TRUE(UserPrefs::DailyDeals && UserPrefs::DailyDeals->Data);
         EXPECT_EQ(UserPrefs::DailyDeals->Status, 0);
         EXPECT_EQ(UserPrefs::DailyDeals->Message, "ok");
         const std::vector<DataDailyDeals>& deals = *UserPrefs::DailyDeals->Data;
         ASSERT_EQ(deals.size(), 2u);
         // The amounts differ between the two deals, so these lines also fix that the reply's
         // order is kept.
         EXPECT_EQ(deals[0].CoinsAmount, 1000);
         EXPECT_EQ(deals[1].CoinsAmount, 2000);
         EXPECT_EQ(deals[0].CrystalsAmount, 15);
         EXPECT_EQ(deals[0].PurchaseOptionId, 88);
         EXPECT_EQ(deals[0].ImageURL, "https://cdn/a.png");
         EXPECT_EQ(deals[0].ImageURLAr, "https://cdn/a.png?ar");
         // 4.99 and 1.99 have no exact binary form, so the prices are compared with a float
         // tolerance instead of plain equality.
         EXPECT_FLOAT_EQ(deals[0].NormalPrice, 4.99f);
         EXPECT_FLOAT_EQ(deals[0].OfferPrice, 1.99f);
         EXPECT_EQ(deals[0].ShopProductAndroid, "deal.android");
         EXPECT_EQ(deals[0].ShopProductIOS, "deal.ios");
         EXPECT_EQ(deals[0].TextEn, "Deal");
         EXPECT_EQ(deals[0].TitleEn, "Deal of the day");
         EXPECT_EQ(deals[0].TitleAr, "عرض اليوم");
         // The fixture writes the dates in the server's format, and the parser must turn them back
         // into the same moments.
         EXPECT_EQ(deals[0].StartDate, Utc(2025, 3, 1));
         EXPECT_EQ(deals[0].EndDate, Utc(2025, 3, 2));
       },
       "ImageURL\thttps://cdn/a.png"},
      {"DealsWithStatusTwoStoreNoDeals", Kind::DAILY_DEALS,
       json{{"Status", 2}, {"Message", "closed"}, {"Data", {Deal(1000, "a")}}}.dump(),
       [] {
         // The reply does carry a deal, but with Status 2 the list is not taken. Only the status
         // and the message reach the store.
         ASSERT_TRUE(UserPrefs::DailyDeals);
         EXPECT_EQ(UserPrefs::DailyDeals->Status, 2);
         EXPECT_EQ(UserPrefs::DailyDeals->Message, "closed");
         EXPECT_FALSE(UserPrefs::DailyDeals->Data);
       },
       "Daily Deals : "},
      {"DealsWithoutStatusStoreMinusOne", Kind::DAILY_DEALS, json{{"Data", {Deal(1000, "a")}}}.dump(),
       [] {
         // A missing status counts as -1, not as 0, so the deal in this reply is left out as well.
         ASSERT_TRUE(UserPrefs::DailyDeals);
         EXPECT_EQ(UserPrefs::DailyDeals->Status, -1);
         EXPECT_FALSE(UserPrefs::DailyDeals->Data);
       }},
      {"FailedDealsAreNotLoaded", Kind::DAILY_DEALS, "Failed",
       [] {
         // A failed request still stores a record, so a reader finds the status -1 and a text for
         // the player in place of an empty optional.
         ASSERT_TRUE(UserPrefs::DailyDeals);
         EXPECT_EQ(UserPrefs::DailyDeals->Status, -1);
         EXPECT_EQ(UserPrefs::DailyDeals->Message, kNotLoaded);
         EXPECT_FALSE(UserPrefs::DailyDeals->Data);
       },
       "Daily Deals : Failed"},
      {"CalendarIsSortedByDay", Kind::REWARDS,
       Calendar("Unavailable", "5:30",
                {DailyReward(3, "VIP"), DailyReward(1, "Coins"), DailyReward(2, "crystals")})
           .dump(),
       [] {
         // The days are sent as 3, 1, 2 and must be stored as 1, 2, 3. The reward types are sent
         // as "VIP", "Coins" and "crystals", so their capitals must not matter.
         ASSERT_TRUE(UserPrefs::DailyRewards && UserPrefs::DailyRewards->rewards);
         const DailyRewardBO& calendar = *UserPrefs::DailyRewards;
         // A current reward given as a word that is no number, here "Unavailable", is stored as 0.
         EXPECT_EQ(calendar.currentReward, 0);
         EXPECT_EQ(calendar.nextReward, 2);
         // The span is read as hours and minutes: "5:30" is five and a half hours.
         EXPECT_EQ(calendar.timeLeftToNext, std::chrono::hours{5} + std::chrono::minutes{30});
         const std::vector<RewardBO>& rewards = *calendar.rewards;
         ASSERT_EQ(rewards.size(), 3u);
         EXPECT_EQ(rewards[0].Day, 1);
         EXPECT_EQ(rewards[1].Day, 2);
         EXPECT_EQ(rewards[2].Day, 3);
         EXPECT_EQ(rewards[0].rewardType, Type::Coins);
         EXPECT_EQ(rewards[1].rewardType, Type::Crystals);
         EXPECT_EQ(rewards[2].rewardType, Type::VIP);
         EXPECT_EQ(rewards[2].Name, "Reward 3");
         EXPECT_EQ(rewards[2].Description, "Day 3");
         // These follow from DailyReward(3): 100 + 3, 3 * 50 and 300 + 3. They show that a whole
         // entry moved in the sort, not just its day.
         EXPECT_EQ(rewards[2].ProductID, 103);
         EXPECT_EQ(rewards[2].Quantity, 150);
         EXPECT_EQ(rewards[2].PurchaseOptionID, 7);
         EXPECT_EQ(rewards[2].rewardID, 303);
       }},
      {"CalendarWithAnEmptySpanAndANumber", Kind::REWARDS, Calendar("4", "", json::array()).dump(),
       [] {
         // An empty reward list is still a list, so it is stored as present and empty. The quoted
         // "4" is read as 4 and the empty span as zero.
         ASSERT_TRUE(UserPrefs::DailyRewards && UserPrefs::DailyRewards->rewards);
         EXPECT_EQ(UserPrefs::DailyRewards->currentReward, 4);
         EXPECT_EQ(UserPrefs::DailyRewards->timeLeftToNext, std::chrono::milliseconds{0});
         EXPECT_TRUE(UserPrefs::DailyRewards->rewards->empty());
       }},
      {"CalendarWithAnUnknownRewardTypeKeepsTheOldOne", Kind::REWARDS,
       Calendar(1, "1:00", {DailyReward(1), DailyReward(2, "gems")}).dump(), ExpectEarlierCalendar, "",
       "Exception : "},
      {"CalendarWithoutAKeyKeepsTheOldOne", Kind::REWARDS, R"({"Data":{"currentReward":1}})",
       ExpectEarlierCalendar, "", "Exception : "},
      {"CalendarThatIsNotAnObjectChangesNothing", Kind::REWARDS, "Failed", ExpectEarlierCalendar, "REWARDS"},
      {"FreeVipRewardAddsItsDaysAndShowsThePopup",
       Kind::REWARD_APPLY,
       "<Response><Status>0</Status><Message>OK</Message><Data><quantity>3</quantity><rewardId>70</rewardId>"
       "</Data></Response>",
       [] {
         // The quantity is read from XML here and from JSON in the next row. The days are added to
         // the 4 already held, giving 7, and are not put in their place.
         EXPECT_TRUE(UserPrefs::MemberInfo.isPremium);
         EXPECT_EQ(UserPrefs::MemberInfo.PremiumRemainingDays, 7);
         EXPECT_EQ(UserPrefs::MemberInfo.PremiumSubscriptionRetryCount, 1);
       },
       "",
       "",
       {PopupCall{Type::VIP, 3, 0, false, nullptr, false}}},
      {"FreeVipRewardAsJsonToo",
       Kind::REWARD_APPLY,
       R"({"Data":{"quantity":"2"}})",
       [] { EXPECT_EQ(UserPrefs::MemberInfo.PremiumRemainingDays, 6); },
       "",
       "",
       {PopupCall{Type::VIP, 2, 0, false, nullptr, false}}},
      {"VipRewardWithoutQuantityChangesNothing", Kind::REWARD_APPLY,
       "<Error><Message>No internet connection</Message><ErrorCode>6</ErrorCode></Error>",
       [] {
         // The error answer has no quantity, so there is nothing to add. Neither the premium flag
         // nor the days may move.
         EXPECT_FALSE(UserPrefs::MemberInfo.isPremium);
         EXPECT_EQ(UserPrefs::MemberInfo.PremiumRemainingDays, 4);
       },
       "REWARD_APPLY"},
      {"VipRewardWithBrokenDaysChangesNothing", Kind::REWARD_APPLY,
       "<Response><Data><quantity>three</quantity></Data></Response>",
       [] {
         // "three" is no number. Premium must not be switched on before the quantity has been
         // read, or this reply would leave the flag changed.
         EXPECT_FALSE(UserPrefs::MemberInfo.isPremium);
         EXPECT_EQ(UserPrefs::MemberInfo.PremiumRemainingDays, 4);
       },
       "REWARD_APPLY"},
      {"ChestRewardIsStored", Kind::CONSUME_CHEST,
       R"({"Data":{"quantity":40,"productId":"207","purchaseOptionId":12,"rewardType":"sheesha"}})",
       [] {
         ASSERT_TRUE(UserPrefs::lastChestReward);
         EXPECT_EQ(UserPrefs::lastChestReward->amount, 40);
         // The product id was sent as the text "207" and must be stored as a number.
         EXPECT_EQ(UserPrefs::lastChestReward->productId, 207);
         EXPECT_EQ(UserPrefs::lastChestReward->purchaseOptionId, 12);
         EXPECT_EQ(UserPrefs::lastChestReward->rewardType, Type::Sheesha);
       }},
      {"ChestThatIsNotJsonKeepsTheOldReward", Kind::CONSUME_CHEST, "Failed", ExpectEarlierChest,
       "CONSUME_CHEST"},
      {"ChestWithoutDataStoresAnEmptyReward", Kind::CONSUME_CHEST, R"({"Status":1})",
       [] {
         // A readable reply without Data replaces the earlier chest with a blank one, so the
         // amount goes from 99 to 0. Crystals is the type a blank record carries.
         ASSERT_TRUE(UserPrefs::lastChestReward);
         EXPECT_EQ(UserPrefs::lastChestReward->amount, 0);
         EXPECT_EQ(UserPrefs::lastChestReward->rewardType, Type::Crystals);
       }},
      {"ChestWithAnUnknownTypeKeepsTheOldReward", Kind::CONSUME_CHEST,
       R"({"Data":{"quantity":40,"productId":1,"purchaseOptionId":1,"rewardType":"gems"}})",
       ExpectEarlierChest, "EXCEPTION: ", "Exception : "},
      {"UnknownChestPlacementIsSkipped", Kind::CHEST_PLACEMENTS,
       json{{"Data",
             {Placement("freecoins", 10, 50), Placement("FreeGift", 20, 60), Placement("7", 30, 70),
              Placement("afterGame", 40, 80)}}}
           .dump(),
       [] {
         ASSERT_TRUE(UserPrefs::chestPlacements);
         const std::vector<ChestPlacementBO>& placements = *UserPrefs::chestPlacements;
         // Four placements are sent and three kept: "FreeGift" is unknown and is dropped with a
         // line in both logs, so the fourth one sent is found at index 2.
         ASSERT_EQ(placements.size(), 3u);
         EXPECT_EQ(placements[0].placement, AdsPlacement::freecoins);
         EXPECT_EQ(placements[0].crystalCost, 10);
         EXPECT_EQ(placements[0].percentage, 50);
         // "7" is a number in text form and is taken as the value of the enumeration, which is
         // doublereward.
         EXPECT_EQ(placements[1].placement, AdsPlacement::doublereward);
         EXPECT_EQ(placements[2].placement, AdsPlacement::afterGame);
         EXPECT_EQ(placements[2].percentage, 80);
       },
       "+++--- Chest placement not recognized: FreeGift", "+++--- Chest placement not recognized: FreeGift"},
      {"PlacementsWithoutDataAreEmpty", Kind::CHEST_PLACEMENTS, R"({"Status":0})",
       [] {
         // Missing Data gives an empty list in place of the earlier entry, unlike a reply that is
         // not JSON, which keeps it.
         ASSERT_TRUE(UserPrefs::chestPlacements);
         EXPECT_TRUE(UserPrefs::chestPlacements->empty());
       }},
      {"PlacementsThatAreNotJsonKeepTheOldList", Kind::CHEST_PLACEMENTS, "Failed", ExpectEarlierPlacements,
       "CHEST_PLACEMENTS"},
      {"PlacementWithoutItsPriceKeepsTheOldList", Kind::CHEST_PLACEMENTS,
       R"({"Data":[{"placement":"booster","percentage":5}]})", ExpectEarlierPlacements, "", "Exception : "},
      {"FalseClearsTheExtraLifeOfTheCurrentArenaRoomsOnly", Kind::UPDATE_LIFE_REWARD, "false",
       [] { ExpectExtraLives(false, true, true); }},
      {"TrueInAnyCaseSetsIt", Kind::UPDATE_LIFE_REWARD, "TRUE", [] { ExpectExtraLives(true, true, true); }},
      {"LifeAnswerThatIsNoFlagChangesNothing", Kind::UPDATE_LIFE_REWARD, "Failed",
       [] { ExpectExtraLives(true, true, true); }, "UPDATE_LIFE_REWARD"},
      {"VideoRewardStoresItsCoins", Kind::DAILY_VIDEO_REWARD, R"({"Data":{"Coins":250,"Crystals":2}})",
       [] {
         ASSERT_TRUE(UserPrefs::VideoBonus);
         EXPECT_EQ(UserPrefs::VideoBonus->Coins, 250);
         EXPECT_FALSE(UserPrefs::VideoBonus->Data);
       }},
      {"VideoRewardWithoutDataStoresNothing", Kind::DAILY_VIDEO_REWARD, R"({"Status":"done"})",
       [] { EXPECT_FALSE(UserPrefs::VideoBonus); }, "DAILY_VIDEO_REWARD"},
      {"BrokenVideoRewardStoresNothing", Kind::DAILY_VIDEO_REWARD, R"({"Data":{"Coins":"lots"}})",
       [] { EXPECT_FALSE(UserPrefs::VideoBonus); }, "DAILY_VIDEO_REWARD"},
  };
  return cases;
}

TEST(RewardRepliesTest, EveryKindStoresWhatItsReplySays) {
  for (const Case& c : Cases()) {
    SCOPED_TRACE(c.name);
    // The engine is built anew for each row, and the state below is set again, so a row never
    // depends on the one before it.
    TestEngine engine;
    platform::Resources::SetRoot(TestEngine::GameResources());
    // The failed deals row compares the stored message with the English text, so the language has
    // to be set before the reply is parsed.
    UserPrefs::ChangeLanguage(UserPrefs::LangTypeEnum::EN);
    std::vector<PopupCall> popups;
    // The fake shop records the popup calls instead of opening anything. It must be in place
    // before the parse, or the calls of the VIP rows would be missed.
    testing_support::Fake<testing_support::FakeShop>().createRewardPopup =
        [&](Type type, int amount, int productId, bool levelUp, const GameDataBO* room, bool mayDouble) {
          popups.emplace_back(type, amount, productId, levelUp, room, mayDouble);
        };
    StoreEarlierState();
    // The capture starts after the earlier state is stored, so it belongs to the reply alone.
    ConsoleCapture console;
    // The in-app log is one growing text. Its length before the parse marks where this row's part
    // begins.
    const std::string logBefore = UserPrefs::DataToEmail.Text();

    ParseManager::ParseResponse(c.reply, c.kind);

    c.stored();
    // A row without a console text skips this check; its console output is not examined.
    if (!c.console.empty()) {
      EXPECT_TRUE(console.Contains(c.console)) << c.console;
    }
    const std::string logAdded = UserPrefs::DataToEmail.Text().substr(logBefore.size());
    // The in-app log is held to more than the console: a row that names no text requires that
    // nothing at all was added.
    if (c.inAppLog.empty()) {
      EXPECT_EQ(logAdded, "");
    } else {
      EXPECT_NE(logAdded.find(c.inAppLog), std::string::npos) << logAdded;
    }
    // Compares number, order and arguments of the calls. The room is a pointer and is compared by
    // address, which the rows give as nullptr.
    EXPECT_EQ(popups, c.popups);
  }
}

}  // namespace

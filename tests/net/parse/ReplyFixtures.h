// Reply bodies as the game service sends them, for the reply parser's tests. Each builder gives a
// whole answer; a test changes or drops the keys it is about.
#pragma once

#include <cstdint>
#include <string>

#include <nlohmann/json.hpp>

#include "platform/text/Format.h"

namespace reply_fixtures {

// A server date ("/Date(ms+0000)/").
inline std::string ServerDate(platform::DateTime when) {
  return "/Date(" + std::to_string(when.time_since_epoch().count()) + "+0000)/";
}

// A member answer with every key the member readers take, numbers and flags written as the
// service writes them (numbers as JSON numbers or texts, flags as "True"/"False" texts).
inline nlohmann::json MemberAnswer(int id = 77) {
  return {
      {"SignUpDate", "/Date(1609459200000+0000)/"},
      {"ScreenName", "Nadia"},
      {"AccountType", 1},
      {"QuorinRank", "Captain"},
      {"Id", id},
      {"QuorinXP", "12500"},
      {"QuorinCoins", 3000000000LL},
      {"Crystals", 45},
      {"QuorinLevel", 12},
      {"IsPremium", 1},
      {"PremiumRemainingDays", 9},
      {"MemberImage", "https://img.example/77.png"},
      {"QuorinXpCurrentLevel", 500},
      {"QuorinXpNextLevel", 1500},
      {"CountryCode", "JO"},
      {"PercentageUntilNextLevel", 33},
      {"QuorinGamesLost", 20},
      {"QuorinGamesWon", "30"},
      {"QuorinGamesAbandoned", 2},
      {"ConsecutiveWins", 3},
      {"MaxConsecutiveWins", 7},
      {"QuorinGamesStarted", "52"},
      {"FbId", "100200300400"},
      {"FBImageURL", "https://fb.example/77.jpg"},
      {"FirstName", "Nadia"},
      {"Gender", 2},
      {"Location", "Amman"},
      {"LanguageId", 2},
      {"IsSuspended", "False"},
      {"IsBanned", "False"},
      {"SuspendedMinutes", 0},
      {"TotalPaid", 19.5},
      {"SuspendedStartTime", "/Date(1609459200000+0000)/"},
      {"TopRankAchievements", nlohmann::json::array()},
      {"TopTieredRankAchievements",
       {{{"MemberId", id},
         {"Type", "Weekly"},
         {"Period", "2025-52"},
         {"Position", 2},
         {"Tier", 4},
         {"Reference", "/Date(1766966400000)/"}}}},
      {"GoodGamesCounter", 11},
      {"Wardrobe",
       {{"Id", 5},
        {"Items",
         {{{"ProductId", 207}, {"ArticleTypeId", 3}, {"ClosetItemId", 901}},
          {{"ProductId", 300}, {"ArticleTypeId", 4}, {"ClosetItemId", 902}}}}}},
      {"LeaguePoints", 140},
      {"HasLeagueTicket", "True"},
      {"LeagueGameCount", 6},
      {"PremiumSubscriptionActive", "True"},
      {"PremiumSubscriptoRetryCount", 1},
      {"Tier", 4},
  };
}

}  // namespace reply_fixtures

// ---------------------------------------------------------------------------------------------
// Catalogue and configuration replies: rooms of each mode, arena tiers and their rewards, league
// definitions and store items, with every key their readers take.
#include <vector>

namespace reply_fixtures {

// A casual room; numbers written both as JSON numbers and as texts, flags as texts.
inline nlohmann::json CatalogueRoom(int settingsId, const std::string& key = "Room_Casual_1") {
  return {{"AltCr", 1},
          {"EntryCr", 5},
          {"EntryQuorinCoins", "1000"},
          {"LeavePenalty", 100},
          {"LoseCr", 2},
          {"LoseQuorinCoins", 900},
          {"LoseQuorinXP", 5},
          {"BugattiOnly", "False"},
          {"AllowChat", "True"},
          {"AllowTaunt", "false"},
          {"HasChatCooldown", "TRUE"},
          {"KolvisaGameTypeSettingsId", settingsId},
          {"WinCr", 3},
          {"WinQuorinCoins", 1800},
          {"WinQuorinXP", "20"},
          {"MinQuorinLevel", 4},
          {"Theme", {{"ID", 6}, {"URLHi", "12"}, {"URLMe", "https://cdn.example/me.png"}}},
          {"Key", key}};
}

// A reward of an arena tier; `type` as the server writes it.
inline nlohmann::json TierReward(const std::string& type, int productId) {
  return {{"name", "Prize " + std::to_string(productId)},
          {"productID", productId},
          {"quantity", 2},
          {"purchaseOptionID", 31},
          {"rewardID", 41},
          {"bundleID", 51},
          {"description", nullptr},
          {"descriptionAr", "جائزة"},
          {"rewardType", type}};
}

// One tier; its rewards travel as a text holding the list.
inline nlohmann::json EventTier(const std::string& tierEn, int gameId, int subId,
                                const nlohmann::json& rewards = nlohmann::json::array()) {
  return {
      {"rotatingGameID", gameId}, {"rotatingGameSubID", subId},  {"winAmount", 500},
      {"winRelative", 1},         {"entryAmount", 50},           {"entryRelative", 0},
      {"winCurrency", "coins"},   {"entryCurrency", "crystals"}, {"tier", {{"en", tierEn}, {"ar", "ذهبي"}}},
      {"rewards", rewards.dump()}};
}

// An arena event; its definition travels as a text holding the object.
inline nlohmann::json EventRoom(int settingsId, const std::string& gameFor,
                                const std::string& startDate = "03/01/2025 00:00:00",
                                const std::vector<nlohmann::json>& tiers = {}) {
  nlohmann::json room = CatalogueRoom(settingsId, "Room_Arena");
  room["GameFor"] = gameFor;
  room["StartDate"] = startDate;
  room["EndDate"] = "2025-03-08T00:00:00";
  room["RotatingLives"] = 3;
  room["RotatingEventType"] = "onetier";
  const nlohmann::json event = {
      {"length", 21},
      {"allowExtraLife", 1},
      {"lifeCrystalCost", "10"},
      {"body",
       {{"title", {{"en", "Spring Cup"}, {"ar", "كأس الربيع"}}},
        {"description", {{"en", "Three tiers"}, {"ar", "ثلاث فئات"}}}}},
      {"games", tiers.empty() ? std::vector<nlohmann::json>{EventTier("Gold", settingsId, 1)} : tiers}};
  room["RotatingGameObject2"] = event.dump();
  return room;
}

// A friendly room; `slider` is the text of the slider object, entry fees to prizes.
inline nlohmann::json FriendlyRoom(int settingsId,
                                   const std::string& slider = R"({"slider":{"500":"900","100":"180"}})") {
  nlohmann::json room = CatalogueRoom(settingsId, "Room_Friends");
  room["FriendSlider"] = slider;
  return room;
}

// A league room whose definition is the text `league`.
inline nlohmann::json LeagueRoom(int settingsId, const std::string& league) {
  nlohmann::json room = CatalogueRoom(settingsId, "Room_League");
  room["LeagueGameObject"] = league;
  return room;
}

// A catalogue of 200 rooms (about 80 KB), as large as the service sends: 150 casual rooms with
// settings ids from 1000 and keys "Room_Casual_<n>", 50 VIP rooms from 3000, "Room_VIP_<n>".
inline std::string CatalogueOf200Rooms() {
  nlohmann::json casual = nlohmann::json::array();
  nlohmann::json premium = nlohmann::json::array();
  for (int i = 0; i < 150; ++i) casual.push_back(CatalogueRoom(1000 + i, "Room_Casual_" + std::to_string(i)));
  for (int i = 0; i < 50; ++i) premium.push_back(CatalogueRoom(3000 + i, "Room_VIP_" + std::to_string(i)));
  return nlohmann::json{{"FFA", casual}, {"Premium", premium}, {"VIPArenaOpened", "True"}}.dump();
}

// A store or closet item with every key the item reader takes.
inline nlohmann::json StoreItem() {
  return {{"PurchaseDate", "/Date(1735689600000+0000)/"},
          {"ServerTime", "/Date(1735693200000)/"},
          {"ArticleTypeId", 3},
          {"BuildTime", 0},
          {"GarageSpace", 1},
          {"Gender", 2},
          {"Id", 9001},
          {"Prestige", 4},
          {"ProductId", 207},
          {"ProductQuantity", "5"},
          {"Quantity", 1},
          {"Consumable", "True"},
          {"IsActive", "True"},
          {"IsWearing", "False"},
          {"Name", "Punch"},
          {"Description", "A punch taunt"},
          {"Name_Ar", "لكمة"},
          {"Description_Ar", nullptr},
          {"CrystalsPrice", 40},
          {"ShopType", {{"Description", nullptr}, {"Id", 8}, {"Name", "TAUNT"}}},
          {"Attributes", "{1|Red|#ff0000}{2| Blue |#0000ff}"},
          {"SpecialAttributes", R"({"GLBoost":10,"XPBoost":"15","fixedBoost":0})"},
          {"BoostData",
           {{"Class", 2},
            {"Matching", {{"Coins", {{"Multiplier", 1.5}}}}},
            {"Other", {{"Coins", {{"Multiplier", "1.25"}}}}}}}};
}

}  // namespace reply_fixtures

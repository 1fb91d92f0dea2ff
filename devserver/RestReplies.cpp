/*
 * Builds the JSON bodies of the REST answers as text. The functions take their data from the
 * arguments and from the tables of rooms, levels, products and arena events, and keep no state of
 * their own. RoomObject and ItemObject hold the keys shared by several answers: arena days extend
 * the first, and the store and the closet both use the second. Times come in as Unix milliseconds
 * from the caller, so one answer is dated from one reading of the clock.
 */
#include "devserver/RestReplies.h"

#include <nlohmann/json.hpp>

#include "devserver/Arena.h"
#include "devserver/Members.h"
#include "devserver/Rooms.h"
#include "devserver/Store.h"

namespace devserver {
namespace {

using nlohmann::json;

// Gives text on purpose: a bool put straight into the JSON would come out as true or false without
// quotes, which is not the form used for these flags.
const char* Flag(bool value) {
  return value ? "True" : "False";
}

// The keys shared by ordinary rooms and arena days. The picture number falls back to the theme:
// picture 12 with theme 3 gives URLHi "12", and picture 0 with theme 3 gives "3".
json RoomObject(const Room& room) {
  json out = {{"AltCr", 0},
              {"EntryCr", room.entryCrystals},
              {"EntryQuorinCoins", room.entryCoins},
              {"LeavePenalty", room.leavePenalty},
              {"LoseCr", room.loseCrystals},
              {"LoseQuorinCoins", room.loseCoins},
              {"LoseQuorinXP", room.loseXp},
              {"BugattiOnly", Flag(false)},
              {"AllowChat", Flag(true)},
              {"AllowTaunt", Flag(true)},
              {"HasChatCooldown", Flag(true)},
              {"KolvisaGameTypeSettingsId", room.settingId},
              {"WinCr", room.winCrystals},
              {"WinQuorinCoins", room.winCoins},
              {"WinQuorinXP", room.winXp},
              {"MinQuorinLevel", room.minLevel},
              {"Theme",
               {{"ID", room.theme}, {"URLHi", std::to_string(room.picture > 0 ? room.picture : room.theme)}}},
              {"Key", room.key}};
  if (room.mode == "Friendly") {
    // The friendly host picks a stake from the casual rooms' entry fees and prizes.
    // The room's stakes in slider order: an ordered object, as the slider takes its members in turn.
    nlohmann::ordered_json slider = nlohmann::ordered_json::object();
    // The slider starts with a free stake, so it has a member even when there is no casual room.
    slider["0"] = "0";
    // Entry fee is the key and prize the value: casual rooms of 100 for 180 and 500 for 900 give
    // {"0":"0","100":"180","500":"900"}. The order is that of Rooms(). Two casual rooms with the
    // same fee share one member, and the later prize stands.
    for (const Room& casual : Rooms())
      if (casual.mode == "FFA") slider[std::to_string(casual.entryCoins)] = std::to_string(casual.winCoins);
    // The slider travels as a string that itself holds JSON, so the reader has to parse this value
    // a second time. It must stay an ordered_json up to the dump, because a plain json object
    // sorts its keys as text and would put "1000" before "500".
    out["FriendSlider"] = nlohmann::ordered_json{{"slider", slider}}.dump();
  }
  return out;
}

// An event day: the common room keys, the event's own, and its tiers in the text of
// "RotatingGameObject2", each tier's rewards again a text of JSON.
json ArenaObject(const ArenaEvent& event, std::int64_t nowMs) {
  // The table's fees and prizes are the tiers'; the day itself charges and pays nothing.
  Room day;
  // The event's id takes the place of a room's setting id, so it appears as
  // KolvisaGameTypeSettingsId in the answer.
  day.settingId = event.id;
  day.gameType = 801;
  // Any mode but "Friendly" keeps RoomObject from adding the stake slider.
  day.mode = "Rotating";
  day.key = "ROOM_ARENA";
  day.theme = event.theme;
  // Starts from the common keys; the event's own keys are added to the same object at the end.
  json out = RoomObject(day);
  json games = json::array();
  for (const ArenaTier& tier : event.tiers) {
    // The rewards of one tier. The list is built anew for each tier, and a tier without rewards
    // gets the text "[]".
    json rewards = json::array();
    for (const ArenaReward& reward : tier.rewards)
      rewards.push_back({{"name", reward.name},
                         {"productID", reward.productId},
                         {"quantity", reward.quantity},
                         {"purchaseOptionID", 0},
                         {"rewardID", reward.rewardId},
                         {"bundleID", reward.bundleId},
                         {"description", reward.name},
                         {"descriptionAr", nullptr},
                         {"rewardType", reward.type}});
    // Rewards are turned into text here and the whole body again below, so their quotes end up
    // escaped twice. A reader parses RotatingGameObject2 first and then the rewards of each game.
    games.push_back({{"rotatingGameID", event.id},
                     {"rotatingGameSubID", tier.subId},
                     {"winAmount", tier.winAmount},
                     {"winRelative", 0},
                     {"entryAmount", tier.entryAmount},
                     {"entryRelative", 0},
                     {"winCurrency", tier.winCurrency},
                     {"entryCurrency", tier.entryCurrency},
                     {"tier", {{"en", tier.tierEn}, {"ar", tier.tierAr}}},
                     {"rewards", rewards.dump()}});
  }
  // The title, description and tiers are gathered in one object because they leave as a single
  // string. AllowExtraLife is a number here, not one of the "True" and "False" texts.
  const json body = {{"length", event.length},
                     {"allowExtraLife", event.allowExtraLife ? 1 : 0},
                     {"lifeCrystalCost", event.lifeCrystalCost},
                     {"body",
                      {{"title", {{"en", event.titleEn}, {"ar", event.titleAr}}},
                       {"description", {{"en", event.descriptionEn}, {"ar", event.descriptionAr}}}}},
                     {"games", games}};
  out["GameFor"] = event.day;
  // Start and end are worked out from the same nowMs, so they describe the same run of the event
  // even if the clock moves on while the answer is built.
  out["StartDate"] = LocalDateText(EventStartMs(event, nowMs));
  out["EndDate"] = LocalDateText(EventEndMs(event, nowMs));
  out["RotatingLives"] = event.freeLives;
  out["RotatingEventType"] = event.eventType;
  out["RotatingGameObject2"] = body.dump();
  return out;
}

// A store or closet item with every key the client's item reader takes, so none is missing: the
// product's own fields, and for a closet item the entry's number and the quantity owned.
json ItemObject(const Product& product, int id, int quantity, std::int64_t purchaseMs, std::int64_t nowMs) {
  // The shop type is the taunt category's for every product passed in; the product itself is not
  // asked for its category.
  const Category& category = TauntCategory();
  // Quantity is what the caller counts and ProductQuantity the size of the pack: a closet entry
  // with 7 left of a pack of 10 has Quantity 7 and ProductQuantity 10. In the store list both are
  // the pack size. Id is likewise the caller's choice, so a store item carries its product id and
  // a closet item its entry number.
  return {{"Id", id},
          {"ProductId", product.id},
          {"Quantity", quantity},
          {"ProductQuantity", product.quantity},
          {"ArticleTypeId", 0},
          {"BuildTime", 0},
          {"GarageSpace", 0},
          {"Gender", 0},
          {"Prestige", 0},
          {"PurchaseDate", ServerDate(purchaseMs)},
          {"ServerTime", ServerDate(nowMs)},
          {"Consumable", Flag(true)},
          {"IsActive", Flag(true)},
          {"IsWearing", Flag(false)},
          {"Name", product.name},
          {"Name_Ar", product.nameAr},
          {"Description", product.description},
          {"Description_Ar", product.descriptionAr},
          {"CrystalsPrice", product.crystalPrice},
          {"ShopType", {{"Description", ""}, {"Id", category.id}, {"Name", category.name}}},
          {"Attributes", ""},
          {"SpecialAttributes", R"({"GLBoost":0,"XPBoost":0,"fixedBoost":0})"},
          {"BoostData",
           {{"Class", 0},
            {"Matching", {{"Coins", {{"Multiplier", 1}}}}},
            {"Other", {{"Coins", {{"Multiplier", 1}}}}}}}};
}

}  // namespace

// ProductCount is counted from the product table at each call, so it agrees with the length of the
// list that ProductList gives for the same category.
std::string CategoryList(std::int64_t nowMs) {
  json rows = json::array();
  for (const Category& category : Categories())
    rows.push_back({{"Id", category.id},
                    {"Name", category.name},
                    {"ParentId", 0},
                    {"DisplayOrder", category.displayOrder},
                    {"ProductCount", ProductsOf(category.id).size()},
                    {"StatusVal", 1},
                    {"ForMobile", Flag(true)},
                    {"IsActive", Flag(true)},
                    {"IsDeleted", Flag(false)},
                    {"CreateDate", ServerDate(nowMs)}});
  return rows.dump();
}

// Nothing has been bought yet, so the purchase date is simply the time of the answer. A category
// without products gives "[]".
std::string ProductList(int categoryId, std::int64_t nowMs) {
  json rows = json::array();
  for (const Product& product : ProductsOf(categoryId))
    rows.push_back(ItemObject(product, product.id, product.quantity, nowMs, nowMs));
  return rows.dump();
}

// An entry whose product FindProduct does not know is left out, since the name, price and pack
// size come from the product and not from the entry.
std::string ClosetRecord(const Member& member, std::int64_t nowMs) {
  json items = json::array();
  for (const ClosetEntry& entry : member.closet)
    if (const Product* product = FindProduct(entry.productId))
      items.push_back(ItemObject(*product, entry.id, entry.quantity, entry.purchaseMs, nowMs));
  return json{{"Id", member.id}, {"Items", items}}.dump();
}

// The number is Unix time in milliseconds and the offset is fixed at +0000, so 1700000000000
// becomes "/Date(1700000000000+0000)/".
std::string ServerDate(std::int64_t unixMs) {
  return "/Date(" + std::to_string(unixMs) + "+0000)/";
}

// Rank, level and the progress figures are not read from the member: ProgressFor derives them from
// the XP at each call, so a change of XP shows up without updating anything else.
std::string MemberRecord(const Member& member) {
  const LevelProgress progress = ProgressFor(member.xp);
  // Fields the server keeps no value for are sent with a neutral one, so the keys are present
  // whatever the member. The Wardrobe is sent with no items; a member's items come from
  // ClosetRecord.
  const json record = {{"Id", member.id},
                       {"SignUpDate", ServerDate(member.signUpMs)},
                       {"ScreenName", member.screenName},
                       {"AccountType", member.guest ? 4 : 1},
                       {"QuorinRank", progress.rank},
                       {"QuorinXP", member.xp},
                       {"QuorinCoins", member.coins},
                       {"Crystals", member.crystals},
                       {"QuorinLevel", progress.level},
                       {"IsPremium", member.premium ? 1 : 0},
                       {"PremiumRemainingDays", 0},
                       {"MemberImage", ""},
                       {"QuorinXpCurrentLevel", progress.inLevel},
                       {"QuorinXpNextLevel", progress.levelSpan},
                       {"CountryCode", ""},
                       {"PercentageUntilNextLevel", progress.percent},
                       {"QuorinGamesLost", member.gamesLost},
                       {"QuorinGamesWon", member.gamesWon},
                       {"QuorinGamesAbandoned", member.gamesAbandoned},
                       {"ConsecutiveWins", member.consecutiveWins},
                       {"MaxConsecutiveWins", member.maxConsecutiveWins},
                       {"QuorinGamesStarted", member.gamesStarted},
                       {"FbId", 0},
                       {"FBImageURL", ""},
                       {"FirstName", member.screenName},
                       {"Gender", 1},
                       {"Location", ""},
                       {"LanguageId", member.languageId},
                       {"IsSuspended", Flag(false)},
                       {"IsBanned", Flag(false)},
                       {"SuspendedMinutes", 0},
                       {"TotalPaid", 0},
                       {"SuspendedStartTime", nullptr},
                       {"TopRankAchievements", json::array()},
                       {"TopTieredRankAchievements", json::array()},
                       {"GoodGamesCounter", 0},
                       {"Wardrobe", {{"Id", member.id}, {"Items", json::array()}}},
                       {"LeaguePoints", 0},
                       {"HasLeagueTicket", Flag(false)},
                       {"LeagueGameCount", 0},
                       {"PremiumSubscriptionActive", Flag(false)},
                       {"PremiumSubscriptoRetryCount", 0},
                       {"Tier", 0}};
  return record.dump();
}

// Last login is the one date that depends on who the friend is: the online friend gets the time of
// the answer, and the others a time 604,800,000 ms, one week, before it.
std::string FriendList(const std::vector<Member>& friends, std::int64_t nowMs) {
  constexpr std::int64_t kWeekMs = 7LL * 24 * 3600 * 1000;
  json items = json::array();
  for (const Member& m : friends) {
    const LevelProgress progress = ProgressFor(m.xp);
    const bool online = m.id == Members::kOnlineFriend;
    items.push_back({{"FriendID", m.id},
                     {"MemberName", m.screenName},
                     {"Country", ""},
                     {"CountryCode", ""},
                     {"Crystals", m.crystals},
                     {"QuorinCoins", m.coins},
                     {"QuorinLevel", progress.level},
                     {"QuorinRank", progress.rank},
                     {"QuorinXP", m.xp},
                     {"QuorinXpCurrentLevel", progress.inLevel},
                     {"QuorinXpNextLevel", progress.levelSpan},
                     {"QuorinGamesWon", m.gamesWon},
                     {"QuorinGamesLost", m.gamesLost},
                     {"QuorinGamesAbandoned", m.gamesAbandoned},
                     {"QuorinGamesStarted", m.gamesStarted},
                     {"ConsecutiveWins", m.consecutiveWins},
                     {"MaxConsecutiveWins", m.maxConsecutiveWins},
                     {"IsPremium", m.premium ? 1 : 0},
                     {"InGame", Flag(false)},
                     {"GameId", 0},
                     {"MemberImage", ""},
                     {"FBImageURL", ""},
                     {"SupportPush", Flag(true)},
                     {"Lastlogindate", ServerDate(online ? nowMs : nowMs - kWeekMs)},
                     {"SignUpDate", ServerDate(m.signUpMs)},
                     {"TopRankAchievements", json::array()}});
  }
  // Total is taken from the finished list, so it matches the number of items, and an empty list of
  // friends gives Total 0.
  return json{{"Total", items.size()}, {"Items", items}}.dump();
}

// The four lists are set up first, so a mode without rooms still appears as an empty array. A room
// with some other mode would get a list under that mode's name. Arena days are added after the
// rooms, so they follow whatever "Rotating" already holds.
std::string RoomCatalogue(std::int64_t nowMs) {
  json out = {{"FFA", json::array()},
              {"Premium", json::array()},
              {"Rotating", json::array()},
              {"Friendly", json::array()},
              {"VIPArenaOpened", Flag(false)}};
  for (const Room& room : Rooms()) out[room.mode].push_back(RoomObject(room));
  for (const ArenaEvent& event : ArenaEvents()) out["Rotating"].push_back(ArenaObject(event, nowMs));
  return out.dump();
}

std::string ArenaLivesRecord(int lives, int purchased, int maxExtra) {
  return json{{"Lives", lives}, {"Purchased", purchased}, {"MaxExtra", maxExtra}}.dump();
}

std::string LevelTable() {
  json rows = json::array();
  for (const Level& level : Levels())
    rows.push_back({{"QuorinLevel", level.level},
                    {"QuorinRank", level.rank},
                    {"QuorinXP", level.xp},
                    {"CrystalsAwarded", level.crystals}});
  return json{{"Data", rows}}.dump();
}

std::string VersionList(std::string_view appVersion, std::int64_t nowMs) {
  // The outer braces are the array's contents and the next pair is its single row. Mandatory is a
  // real JSON boolean here, unlike the text flags of the other answers.
  const json rows = json::array({{{"DeviceType", "quorinAndroid"},
                                  {"Mandatory", false},
                                  {"Version", std::string(appVersion)},
                                  {"VersionDate", ServerDate(nowMs)},
                                  {"UpdateUrl", ""}}});
  // The version is the client's own header text, which need not be valid UTF-8.
  return rows.dump(-1, ' ', false, json::error_handler_t::replace);
}

// Names come from the order of Rooms(): the modes FFA, Premium, FFA give "FFA1", "VIP1" and
// "FFA2". Reordering the rooms, or putting one in the middle, therefore changes which counts a
// name stands for.
std::string OnlineCounts(const std::map<int, RoomCount>& rooms) {
  json rows = json::array();
  std::map<std::string, int> numbers;
  int casualPlayers = 0;
  int casualGames = 0;
  for (const Room& room : Rooms()) {
    const std::string prefix = room.mode == "Premium" ? "VIP" : room.mode;
    // A prefix seen for the first time starts at 0 in the map and is raised before use, so
    // numbering begins at 1.
    const std::string type = prefix + std::to_string(++numbers[prefix]);
    // A room missing from the presence counts still gets its row, with both numbers 0.
    RoomCount count;
    if (auto it = rooms.find(room.settingId); it != rooms.end()) count = it->second;
    rows.push_back({{"type", type}, {"countPlayers", count.players}, {"countGames", count.games}});
    if (room.mode == "FFA") {
      casualPlayers += count.players;
      casualGames += count.games;
    }
  }
  // Added after the loop, when the sums are complete; the bare name cannot clash with a room's,
  // which ends in a number.
  rows.push_back({{"type", "FFA"}, {"countPlayers", casualPlayers}, {"countGames", casualGames}});
  return json{{"Data", rows}}.dump();
}

std::string TimeSync(std::int64_t t1, std::int64_t t2) {
  return json{{"t1", t1}, {"t2", t2}}.dump();
}

// A plain dump throws on text that is not valid UTF-8, so pass the server's own words here and not
// raw text from a request.
std::string ErrorObject(std::string_view code, std::string_view message) {
  return json{{"Error", {{"ErrorCode", std::string(code)}, {"Message", std::string(message)}}}}.dump();
}

}  // namespace devserver

// Room catalogue, level and configuration records: defaults, whole reads of the catalogue, the
// level table's next row, online counts, the installed version and the stored rate-app state.
#include "core/records/RoomRecords.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "core/UserPrefs.h"
#include "core/records/RecordJson.h"
#include "platform/engine/Console.h"
#include "platform/engine/Resources.h"
#include "tests/support/Dates.h"
#include "tests/support/TestEngine.h"

namespace {

using testing_support::UtcTime;

using testing_support::TestEngine;

// Several switches start as true, so a catalogue entry that omits them leaves chat and taunts
// allowed; the others start as false.
TEST(RoomRecordsDefaults, FreshRecordsHoldTheirDefaults) {
  const GameDataBO room;
  EXPECT_TRUE(room.AllowChat);
  EXPECT_TRUE(room.AllowTaunt);
  EXPECT_TRUE(room.IsGetExtraLive);
  EXPECT_FALSE(room.AllowExtraLife);
  EXPECT_FALSE(room.HasChatCooldown);
  EXPECT_EQ(room.eventType, GameDataBO::EventType::ThreeTier);
  EXPECT_EQ(room.gameMode, GameSettingsBO::GAME_MODE::LEAGUE);
  EXPECT_EQ(room.RoomType, "Room Key not set");
  EXPECT_EQ(room.StartDate, MinimumDateTime);
  EXPECT_EQ(room.EndDate, MinimumDateTime);
  // The three optional parts are absent, not empty, so code that walks the betting ranges or tiers
  // has to test for them first.
  EXPECT_FALSE(room.BettingRanges.has_value());
  EXPECT_FALSE(room.rotatingGames.has_value());
  EXPECT_FALSE(room.LeagueData.has_value());

  const GameDataTypeBO catalogue;
  EXPECT_FALSE(catalogue.League || catalogue.FFA || catalogue.Rotating || catalogue.Premium ||
               catalogue.Friendly || catalogue.VIPArenaOpened);

  const RotatingGames tier;
  EXPECT_FALSE(tier.idHash.has_value());
  EXPECT_TRUE(tier.rewards.empty());

  const AppVersionBO version;
  EXPECT_FALSE(version.remoteVersion || version.androidAppLink || version.iosAppLink || version.mandatory);
  EXPECT_EQ(AppVersionBO::VERSION_FILENAME, "AppVersion.txt");
  EXPECT_EQ(AppVersionBO::BUILD_FILENAME, "BuildVersion.txt");

  const RateAppInfoBO rate;
  EXPECT_TRUE(rate.FiredConditions.empty());
  EXPECT_FALSE(rate.LastRatedVersion.has_value());

  EXPECT_TRUE(PlayersOnlineBO().Data.empty());
  // Both arguments are ints, so swapping them would compile; the entry comes first and the prize
  // second.
  const BettingRange range(100, 180);
  EXPECT_EQ(range.Entry, 100);
  EXPECT_EQ(range.Prize, 180);
  // Players come before games. The online tables further down rely on this order, so {30, 3} there
  // means thirty players in three games.
  const PlayersOnlineBO::PlayersOnlineData counts(30, 7);
  EXPECT_EQ(counts.PlayersCount, 30);
  EXPECT_EQ(counts.GamesCount, 7);
}

// A catalogue as the service sends it: keys in whatever case, keys the client does not know.
constexpr const char* kCatalogue = R"({
  "league": {"KOLVISAGAMETYPESETTINGSID": 50, "roomtype": "league_room", "gamemode": 0,
             "leagueData": {"parameters": {"numberOfGames": 10}}, "serverNote": "x"},
  "ffa": [
    {"kolvisaGameTypeSettingsId": 10, "RoomType": "room_beginner", "entryGL": "500", "winGL": 900,
     "allowChat": false, "BettingRanges": [{"entry": 500, "PRIZE": 900}, {"Entry": 1000, "Prize": 1800}],
     "gameMode": "CASUAL", "minquorinlevel": 3},
    {"KolvisaGameTypeSettingsId": 11, "hasChatCooldown": "true", "popularity": 0.7}
  ],
  "PREMIUM": [{"kolvisagametypesettingsid": 20, "roomType": "vip_gold", "gameMode": 3, "ThemeURLHi": 4}],
  "rotating": [
    {"KolvisaGameTypeSettingsId": 31, "gameFor": "Current", "startDate": "/Date(1767225600000)/",
     "ENDDATE": "2026-01-08T00:00:00Z", "titleEN": "Spring cup", "eventtype": "ladder", "length": 31,
     "rotatinglives": 3, "lifeCrystalCost": 20, "allowExtraLife": true, "isGetExtraLive": false,
     "rotatingGames": [{"idHash": "ABC", "rotatingGameSubID": 2, "entryCurrency": "crystals",
                        "entryAmount": 50, "tierEN": "Gold", "rewards": [{"rewardType": 4, "quantity": 1}]}]},
    {"KolvisaGameTypeSettingsId": 30, "GameFor": "Past", "eventType": 1}
  ],
  "friendly": {"kolvisaGameTypeSettingsId": 40, "gameMode": "friends", "AllowTaunt": 0},
  "vipArenaOpened": true,
  "version": 17
})";

// League and Friendly are single objects, while FFA, Premium and Rotating are lists. The document
// mixes key case, numbers as text, enums by name and by number and both date forms, and has
// unknown keys at the top and inside the league.
TEST(RoomRecordsRead, ReadsARoomCatalogueWithKeysInAnyCase) {
  const auto data = RecordJson::Read<GameDataTypeBO>(kCatalogue);
  // Ends the test if a part is absent, since the lines below dereference each of them without a
  // further check.
  ASSERT_TRUE(data.League && data.FFA && data.Premium && data.Rotating && data.Friendly);
  EXPECT_TRUE(data.VIPArenaOpened);

  EXPECT_EQ(data.League->KolvisaGameTypeSettingsId, 50);
  ASSERT_TRUE(data.League->LeagueData && data.League->LeagueData->parameters);
  EXPECT_EQ(data.League->LeagueData->parameters->numberOfGames, 10);

  ASSERT_EQ(data.FFA->size(), 2u);
  const GameDataBO& beginner = (*data.FFA)[0];
  // Sent as the text "500" and read as a number.
  EXPECT_EQ(beginner.EntryGL, 500);
  EXPECT_FALSE(beginner.AllowChat);
  EXPECT_TRUE(beginner.AllowTaunt);
  EXPECT_EQ(beginner.gameMode, GameSettingsBO::GAME_MODE::CASUAL);
  EXPECT_EQ(beginner.MinQuorinLevel, 3);
  ASSERT_TRUE(beginner.BettingRanges.has_value());
  ASSERT_EQ(beginner.BettingRanges->size(), 2u);
  EXPECT_EQ((*beginner.BettingRanges)[0].Prize, 900);
  EXPECT_EQ((*beginner.BettingRanges)[1].Entry, 1000);
  const GameDataBO& plain = (*data.FFA)[1];
  // This entry gives little more than its id, so what follows shows that a list element starts
  // from the record's own defaults and takes nothing over from the entry before it.
  EXPECT_TRUE(plain.HasChatCooldown);
  EXPECT_EQ(plain.RoomType, "Room Key not set");
  EXPECT_EQ(plain.gameMode, GameSettingsBO::GAME_MODE::LEAGUE);

  // The document gives the number 3 here, the name "CASUAL" in the first FFA room and "friends" in
  // lower case for the friendly room; each form reaches the same enum.
  EXPECT_EQ((*data.Premium)[0].gameMode, GameSettingsBO::GAME_MODE::VIP);
  EXPECT_EQ((*data.Premium)[0].ThemeURLHi, 4);

  const GameDataBO& event = (*data.Rotating)[0];
  // The start is in server form, 1767225600000 ms, and the end in ISO form with a zone; they lie
  // exactly seven days apart.
  EXPECT_EQ(event.StartDate, UtcTime(2026, 1, 1));
  EXPECT_EQ(event.EndDate, UtcTime(2026, 1, 8));
  EXPECT_EQ(event.eventType, GameDataBO::EventType::Ladder);
  EXPECT_EQ(event.length, 31);
  EXPECT_EQ(event.RotatingLives, 3);
  EXPECT_FALSE(event.IsGetExtraLive);
  ASSERT_TRUE(event.rotatingGames.has_value());
  const RotatingGames& tier = (*event.rotatingGames)[0];
  // An optional compared with a plain value is unequal when empty, so a missing hash fails here
  // without being dereferenced.
  EXPECT_EQ(tier.idHash, "ABC");
  EXPECT_EQ(tier.entryCurrency, "crystals");
  EXPECT_EQ(tier.tierEn, "Gold");
  ASSERT_EQ(tier.rewards.size(), 1u);
  EXPECT_EQ(tier.rewards[0].rewardType, RewardBO::RewardType::Taunts);
  const GameDataBO& past = (*data.Rotating)[1];
  EXPECT_EQ(past.eventType, GameDataBO::EventType::OneTier);
  // An event without dates keeps the earliest date, which a caller must not take for a real start.
  EXPECT_EQ(past.StartDate, MinimumDateTime);

  EXPECT_EQ(data.Friendly->gameMode, GameSettingsBO::GAME_MODE::FRIENDS);
  EXPECT_FALSE(data.Friendly->AllowTaunt);
}

TEST(RoomRecordsRead, RefusesABadCatalogueWithoutTouchingTheTarget) {
  struct Case {
    const char* json;
    const char* where;
    bool overflow;
  };
  // Each row names the path that the message has to contain, with list indexes from zero: FFA[1]
  // is the second room. "Weekly" is text but no event type, so it is a read error, while
  // 3000000000 is a proper number that an int cannot hold and counts as overflow.
  const Case cases[] = {
      {R"({"FFA":[{"KolvisaGameTypeSettingsId":10},{"EntryGL":"lots"}]})", "FFA[1].EntryGL", false},
      {R"({"FFA":{"KolvisaGameTypeSettingsId":10}})", "FFA", false},
      {R"({"Rotating":[{"StartDate":"next week"}]})", "Rotating[0].StartDate", false},
      {R"({"Premium":[{"eventType":"Weekly"}]})", "Premium[0].eventType", false},
      {R"({"League":{"AllowChat":"maybe"}})", "League.AllowChat", false},
      {R"({"Friendly":{"WinGL":3000000000}})", "Friendly.WinGL", true},
      {R"({"Rotating":[{"rotatingGames":[{"entryAmount":"99999999999"}]}]})",
       "Rotating[0].rotatingGames[0].entryAmount", true},
      {R"(["FFA"])", "", false},
  };
  for (const Case& c : cases) {
    // Adds the document to the message of any failure in this pass of the loop, so the checks need
    // not repeat it.
    SCOPED_TRACE(c.json);
    GameDataTypeBO target;
    target.VIPArenaOpened = true;
    // One default room gives the target a list that could be lost or extended, which the size
    // check at the end would reveal.
    target.FFA = std::vector<GameDataBO>(1);
    if (c.overflow) {
      EXPECT_THROW(RecordJson::Read<GameDataTypeBO>(c.json), RecordOverflowError);
    } else {
      EXPECT_THROW(RecordJson::Read<GameDataTypeBO>(c.json), RecordReadError);
    }
    std::string error;
    EXPECT_FALSE(RecordJson::TryRead(c.json, target, &error));
    EXPECT_NE(error.find(c.where), std::string::npos) << error;
    EXPECT_TRUE(target.VIPArenaOpened);
    ASSERT_TRUE(target.FFA.has_value());
    EXPECT_EQ(target.FFA->size(), 1u);
  }
}

TEST(RoomRecordsRead, ReadsLivesAndLevelRowsByTheirNames) {
  const auto lives = RecordJson::Read<RotatingLivesBO>(R"({"lives":2,"PURCHASED":1,"maxExtra":"3"})");
  EXPECT_EQ(lives.Lives, 2);
  EXPECT_EQ(lives.Purchased, 1);
  EXPECT_EQ(lives.MaxExtra, 3);
  const auto row = RecordJson::Read<LevelInfoBO>(
      R"({"quorinLevel":12,"quorinRank":"Expert","QUORINXP":9000000000,"crystals":5})");
  EXPECT_EQ(row.QuorinLevel, 12);
  EXPECT_EQ(row.QuorinRank, "Expert");
  EXPECT_EQ(row.QuorinXP, 9000000000L);
  EXPECT_EQ(row.Crystals, 5);
}

// Builds a table in which level n sits at index n - 1 and starts at 1000 * (n - 1) XP: level 1 at
// 0, level 10 at 9000.
std::vector<LevelInfoBO> Levels(int count) {
  std::vector<LevelInfoBO> rows(static_cast<std::size_t>(count));
  for (int i = 0; i < count; ++i) {
    rows[static_cast<std::size_t>(i)].QuorinLevel = i + 1;
    rows[static_cast<std::size_t>(i)].QuorinXP = 1000L * i;
  }
  return rows;
}

// Works on the table held in UserPrefs and compares addresses, not contents, so a returned copy
// would fail. The given row is located by its address as well.
TEST(RoomRecordsLevels, GivesTheNextRowButNeverTheLastOne) {
  TestEngine engine;
  UserPrefs::LevelsInfo = Levels(10);
  // A reference into the stored table. The expected pointers below hold only while LevelsInfo is
  // not assigned again.
  const auto& rows = *UserPrefs::LevelsInfo;
  struct Case {
    int level;
    const LevelInfoBO* next;
  };
  // The next row is given only if it is not the last. With ten rows, level 8 moves on to index 8,
  // but level 9 would reach index 9, the last, and gets its own row back, as level 10 does.
  for (const Case& c :
       {Case{1, &rows[1]}, Case{5, &rows[5]}, Case{8, &rows[8]}, Case{9, &rows[8]}, Case{10, &rows[9]}}) {
    EXPECT_EQ(&LevelInfoBO::GetNextLevel(rows[static_cast<std::size_t>(c.level - 1)]), c.next) << c.level;
  }
  // By identity: an equal copy is not in the table.
  const LevelInfoBO copy = rows[4];
  // The copy has the values of level 5 but another address. Not being found works like index -1,
  // so the next row is index 0 and not level 6.
  EXPECT_EQ(&LevelInfoBO::GetNextLevel(copy), &rows[0]);
}

// The results fit one rule: take the index of the row, or -1 if it is not found, add one, and
// return that row if it lies before the last; otherwise return the argument itself. The caller
// therefore gets a valid reference even without a table.
TEST(RoomRecordsLevels, AnswersSmallAndMissingTables) {
  TestEngine engine;
  // Asked before LevelsInfo is filled, so this covers the state without a table, and the block
  // after it covers a table with no rows.
  const LevelInfoBO outside;
  EXPECT_EQ(&LevelInfoBO::GetNextLevel(outside), &outside);

  UserPrefs::LevelsInfo = std::vector<LevelInfoBO>{};
  EXPECT_EQ(&LevelInfoBO::GetNextLevel(outside), &outside);

  UserPrefs::LevelsInfo = Levels(1);
  const auto& one = *UserPrefs::LevelsInfo;
  EXPECT_EQ(&LevelInfoBO::GetNextLevel(one[0]), &one[0]);
  // With one row, index 0 is already the last, so a row from outside comes back unchanged.
  EXPECT_EQ(&LevelInfoBO::GetNextLevel(outside), &outside);

  UserPrefs::LevelsInfo = Levels(2);
  const auto& two = *UserPrefs::LevelsInfo;
  // Index 1 is the last of two rows, so the first row has no next one. A row from outside leads to
  // index 0, which is allowed here.
  EXPECT_EQ(&LevelInfoBO::GetNextLevel(two[0]), &two[0]);
  EXPECT_EQ(&LevelInfoBO::GetNextLevel(two[1]), &two[1]);
  EXPECT_EQ(&LevelInfoBO::GetNextLevel(outside), &two[0]);
}

TEST(RoomRecordsOnline, CountsPlayersOfARoomAndOfAllVipRooms) {
  struct Case {
    std::map<std::string, PlayersOnlineBO::PlayersOnlineData> data;
    const char* room;
    int players;
  };
  // An exact key is used first: the third room of the second row makes the answer 5 and not 47.
  // Failing that, "VIP" adds up the rooms whose name contains it in capitals, so "OldVIPRoom"
  // counts and "vip2" does not: 30 + 4 = 34. Other names are not searched that way and give 0. In
  // the last row 2147483647 + 10 would overflow an int, so the sum stops at the largest value.
  const Case cases[] = {
      {{{"VIP1", {30, 3}}, {"VIP2", {12, 1}}, {"Casual", {100, 20}}}, "VIP", 42},
      {{{"VIP1", {30, 3}}, {"VIP2", {12, 1}}, {"VIP", {5, 1}}}, "VIP", 5},
      {{{"VIP1", {30, 3}}, {"vip2", {12, 1}}, {"OldVIPRoom", {4, 1}}}, "VIP", 34},
      {{{"VIP1", {30, 3}}}, "Casual", 0},
      {{{"VIP1", {30, 3}}}, "VIP1", 30},
      {{}, "VIP", 0},
      {{{"VIP1", {2147483647, 1}}, {"VIP2", {10, 1}}}, "VIP", 2147483647},
  };
  for (const Case& c : cases) {
    PlayersOnlineBO online;
    online.Data = c.data;
    EXPECT_EQ(online.GetPlayersCountAtRoom(c.room), c.players) << c.room;
  }
}

TEST(RoomRecordsVersion, LoadsTheInstalledVersionFromTextResources) {
  TestEngine engine;
  const auto root = engine.dataDir() / "resources";
  std::filesystem::create_directories(root);
  std::ofstream(root / "AppVersion.txt") << "2.3.1";
  std::ofstream(root / "BuildVersion.txt") << "57";
  // The root must point to the new files before the version is loaded, because LoadFromFile takes
  // no path.
  platform::Resources::SetRoot(root);
  AppVersionBO::LoadFromFile();
  EXPECT_EQ(AppVersionBO::CURRENT_VERSION, "2.3.1");
  EXPECT_EQ(AppVersionBO::CURRENT_BUILD, "57");

  // Opening the file again cuts off the old content. The blank and the line break are there to
  // show that the text is kept as it stands, without trimming.
  std::ofstream(root / "AppVersion.txt") << " 2.4\n";
  std::filesystem::remove(root / "BuildVersion.txt");
  // Put in place before the second load so that it catches the warning this load gives.
  platform::ConsoleCapture console;
  AppVersionBO::LoadFromFile();
  // The resource is reported without its extension, although BUILD_FILENAME includes ".txt".
  EXPECT_TRUE(console.Contains(platform::LogLevel::Warning, "text resource \"BuildVersion\" not found"));
  EXPECT_EQ(AppVersionBO::CURRENT_VERSION, " 2.4\n");
  // The missing file does not leave the 57 of the first load standing, so an old build number is
  // not paired with a new version.
  EXPECT_EQ(AppVersionBO::CURRENT_BUILD, "");
}

// A link that is missing from the document stays absent, so the caller has to test for it before
// use.
TEST(RoomRecordsVersion, ReadsTheVersionsRecordWithAbsentLinks) {
  const auto version = RecordJson::Read<AppVersionBO>(R"({"REMOTEVERSION":"2.4","mandatory":true})");
  EXPECT_EQ(version.remoteVersion, "2.4");
  EXPECT_TRUE(version.mandatory);
  EXPECT_FALSE(version.androidAppLink.has_value());
}

TEST(RoomRecordsRateApp, WritesTheStoredFormByteForByte) {
  RateAppInfoBO info;
  // The conditions are stored as the numbers 2 and 3. Renumbering the enum would make states that
  // are already stored mean something else.
  info.FiredConditions = {RateAppCondition::WinThreeGamesSinceInstalled,
                          RateAppCondition::WinThreeGamesSinceRegistered};
  info.LastRatedVersion = "2.3.1";
  info.LastUserId = 7;
  info.GamesWonSinceInstall = 4;
  const std::string stored = RecordJson::ToEngineJson(info);
  // Compares the entire text, so renaming or reordering a field, or adding a blank, fails here
  // even if the record could still be read back.
  EXPECT_EQ(
      stored,
      R"({"FiredConditions":[2,3],"LastRatedVersion":"2.3.1","LastUserId":7,"GamesWonSinceInstall":4})");
  const auto back = RecordJson::Read<RateAppInfoBO>(stored);
  EXPECT_EQ(back.FiredConditions, info.FiredConditions);
  EXPECT_EQ(back.LastRatedVersion, "2.3.1");

  // A fresh record writes an empty list as [] but the absent version as null; the next check shows
  // that this null reads back as absent.
  EXPECT_EQ(RecordJson::ToEngineJson(RateAppInfoBO{}),
            R"({"FiredConditions":[],"LastRatedVersion":null,"LastUserId":0,"GamesWonSinceInstall":0})");
  EXPECT_FALSE(RecordJson::Read<RateAppInfoBO>(RecordJson::ToEngineJson(RateAppInfoBO{})).LastRatedVersion);

  // Names and numbers may stand side by side in one list, and the order of the list is kept.
  const auto named = RecordJson::Read<RateAppInfoBO>(R"({"firedconditions":["DeveloperMode",2]})");
  EXPECT_EQ(named.FiredConditions,
            (std::vector<RateAppCondition>{RateAppCondition::DeveloperMode,
                                           RateAppCondition::WinThreeGamesSinceInstalled}));
}

}  // namespace

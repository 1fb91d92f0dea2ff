// Room catalogue, level and configuration records: the rooms of each game mode and the arena
// events, the level table, the installed and store versions, the online counters and the rate-app
// state.
#pragma once

#include <array>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/records/GameRecords.h"
#include "core/records/JsonFields.h"
#include "core/records/LeagueRecords.h"
#include "core/records/MemberRecords.h"
#include "core/records/RewardRecords.h"
#include "platform/engine/StaticReset.h"
#include "platform/text/Format.h"

struct BettingRange {
  int Entry = 0;
  int Prize = 0;

  BettingRange() = default;
  BettingRange(int entry, int prize) : Entry(entry), Prize(prize) {}

  JSON_FIELDS(BettingRange, Entry, Prize)
};

// One tier of an arena event.
struct RotatingGames {
  std::optional<std::string> idHash;
  int rotatingGameID = 0;
  int rotatingGameSubID = 0;
  int winAmount = 0;
  std::string winCurrency;
  int winRelative = 0;
  int entryAmount = 0;
  // "crystals" pays in crystals.
  std::string entryCurrency;
  int entryRelative = 0;
  std::string tierEn;
  std::string tierAr;
  std::vector<RewardBO> rewards;

  JSON_FIELDS(RotatingGames, idHash, rotatingGameID, rotatingGameSubID, winAmount, winCurrency, winRelative,
              entryAmount, entryCurrency, entryRelative, tierEn, tierAr, rewards)
};

// One room or arena event.
struct GameDataBO {
  enum class EventType {
    None = 0,
    OneTier = 1,
    OneTierDynamic = 2,
    ThreeTier = 3,
    ThreeTierDynamic = 4,
    Ladder = 5
  };

  int AltCr = 0;
  int EntryCr = 0;
  int EntryGL = 0;
  int LeavePenalty = 0;
  int LoseCr = 0;
  int LoseGL = 0;
  int LoseXP = 0;
  bool BugattiOnly = false;
  bool AllowChat = true;
  bool AllowTaunt = true;
  bool HasChatCooldown = false;
  // The room id.
  int KolvisaGameTypeSettingsId = 0;
  int WinCr = 0;
  int WinGL = 0;
  int WinXP = 0;
  // "Current" marks the running event.
  std::string GameFor;
  platform::DateTime StartDate = MinimumDateTime;
  platform::DateTime EndDate = MinimumDateTime;
  std::string TitleEN;
  std::string TitleAR;
  std::string descriptionEN;
  std::string descriptionAR;
  int ThemeID = 0;
  // Number of the room's picture; 0 or less: none.
  int ThemeURLHi = 0;
  std::string ThemeURLMe;
  std::string ThemeURLLow;
  std::optional<std::vector<BettingRange>> BettingRanges;
  int MinQuorinLevel = 0;
  int RotatingLives = 0;
  std::optional<std::vector<RotatingGames>> rotatingGames;
  int rotatingGameId = 0;
  EventType eventType = EventType::ThreeTier;
  // Win score of the event's games.
  int length = 0;
  bool AllowExtraLife = false;
  int LifeCrystalCost = 0;
  bool IsGetExtraLive = true;
  std::optional<LeagueDataBO> LeagueData;
  GameSettingsBO::GAME_MODE gameMode = GameSettingsBO::GAME_MODE::LEAGUE;
  // Localization term of the room's name, also used in analytics names.
  std::string RoomType = "Room Key not set";

  JSON_FIELDS(GameDataBO, AltCr, EntryCr, EntryGL, LeavePenalty, LoseCr, LoseGL, LoseXP, BugattiOnly,
              AllowChat, AllowTaunt, HasChatCooldown, KolvisaGameTypeSettingsId, WinCr, WinGL, WinXP, GameFor,
              StartDate, EndDate, TitleEN, TitleAR, descriptionEN, descriptionAR, ThemeID, ThemeURLHi,
              ThemeURLMe, ThemeURLLow, BettingRanges, MinQuorinLevel, RotatingLives, rotatingGames,
              rotatingGameId, eventType, length, AllowExtraLife, LifeCrystalCost, IsGetExtraLive, LeagueData,
              gameMode, RoomType)
};

constexpr auto EnumNames(GameDataBO::EventType) {
  using E = GameDataBO::EventType;
  return std::array{std::pair{E::None, "None"},
                    std::pair{E::OneTier, "OneTier"},
                    std::pair{E::OneTierDynamic, "OneTierDynamic"},
                    std::pair{E::ThreeTier, "ThreeTier"},
                    std::pair{E::ThreeTierDynamic, "ThreeTierDynamic"},
                    std::pair{E::Ladder, "Ladder"}};
}

// All rooms by mode.
struct GameDataTypeBO {
  std::optional<GameDataBO> League;
  // The casual rooms.
  std::optional<std::vector<GameDataBO>> FFA;
  // The arena events.
  std::optional<std::vector<GameDataBO>> Rotating;
  // The VIP rooms.
  std::optional<std::vector<GameDataBO>> Premium;
  std::optional<GameDataBO> Friendly;
  // VIP rooms are open to members without VIP.
  bool VIPArenaOpened = false;

  JSON_FIELDS(GameDataTypeBO, League, FFA, Rotating, Premium, Friendly, VIPArenaOpened)
};

// Lives in the running arena event.
struct RotatingLivesBO {
  int Lives = 0;
  int Purchased = 0;
  int MaxExtra = 0;

  JSON_FIELDS(RotatingLivesBO, Lives, Purchased, MaxExtra)
};

// One row of the level table.
struct LevelInfoBO {
  int QuorinLevel = 0;
  std::string QuorinRank;
  // Experience at which the level begins.
  long QuorinXP = 0;
  // Awarded on reaching the level.
  int Crystals = 0;

  // The row after `level` in UserPrefs::LevelsInfo, found by identity, or `level` itself. The
  // result is a row of the table or `level`, never a copy.
  static const LevelInfoBO& GetNextLevel(const LevelInfoBO& level);

  JSON_FIELDS(LevelInfoBO, QuorinLevel, QuorinRank, QuorinXP, Crystals)
};

struct AppVersionBO {
  static constexpr std::string_view VERSION_FILENAME = "AppVersion.txt";
  static constexpr std::string_view BUILD_FILENAME = "BuildVersion.txt";
  // The installed build.
  static inline std::string CURRENT_VERSION;
  FRESH_PER_TEST(CURRENT_VERSION);
  static inline std::string CURRENT_BUILD;
  FRESH_PER_TEST(CURRENT_BUILD);

  // The store's current version; absent until the versions reply.
  std::optional<std::string> remoteVersion;
  bool mandatory = false;
  // Store addresses; absent when the versions reply gave none.
  std::optional<std::string> androidAppLink;
  std::optional<std::string> iosAppLink;

  // Reads CURRENT_VERSION and CURRENT_BUILD from the text resources "AppVersion" and
  // "BuildVersion" as they are. A missing resource gives the empty text (the resource loader
  // logs it).
  static void LoadFromFile();

  JSON_FIELDS(AppVersionBO, remoteVersion, mandatory, androidAppLink, iosAppLink)
};

struct PlayersOnlineBO {
  struct PlayersOnlineData {
    int PlayersCount = 0;
    int GamesCount = 0;

    PlayersOnlineData() = default;
    PlayersOnlineData(int playersCount, int gamesCount)
        : PlayersCount(playersCount), GamesCount(gamesCount) {}

    JSON_FIELDS(PlayersOnlineData, PlayersCount, GamesCount)
  };

  int onlineCount = 0;
  // By room name.
  std::map<std::string, PlayersOnlineData> Data;

  // The players of the room; "VIP" without a key of its own sums every key holding "VIP"
  // (case-sensitive); 0 for any other name that is not a key.
  int GetPlayersCountAtRoom(std::string_view roomName) const;

  JSON_FIELDS(PlayersOnlineBO, onlineCount, Data)
};

enum class RateAppCondition {
  None = 0,
  DeveloperMode = 1,
  WinThreeGamesSinceInstalled = 2,
  WinThreeGamesSinceRegistered = 3
};

constexpr auto EnumNames(RateAppCondition) {
  using R = RateAppCondition;
  return std::array{std::pair{R::None, "None"}, std::pair{R::DeveloperMode, "DeveloperMode"},
                    std::pair{R::WinThreeGamesSinceInstalled, "WinThreeGamesSinceInstalled"},
                    std::pair{R::WinThreeGamesSinceRegistered, "WinThreeGamesSinceRegistered"}};
}

// Stored in its engine form under "RateAppInfo"; an absent version is written as null.
struct RateAppInfoBO {
  // Conditions already used, written as integers.
  std::vector<RateAppCondition> FiredConditions;
  // Build version at the last rating prompt.
  std::optional<std::string> LastRatedVersion;
  // Member id of that prompt.
  int LastUserId = 0;
  int GamesWonSinceInstall = 0;

  JSON_FIELDS(RateAppInfoBO, FiredConditions, LastRatedVersion, LastUserId, GamesWonSinceInstall)
};

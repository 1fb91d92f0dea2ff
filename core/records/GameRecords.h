// Game settings and live-table records: the game the player joins or plays, the live state of the
// table filled from the game socket's frames, and the small table messages.
#pragma once

#include <array>
#include <chrono>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/records/JsonFields.h"
#include "core/records/MemberRecords.h"
#include "core/records/RewardRecords.h"
#include "platform/text/Format.h"

// A declaration is enough because this header only returns a pointer to it; code that reads the
// room's members needs RoomRecords.h, as GameRecords.cpp does.
struct GameDataBO;

// Two fields steer the room lookups: gameMode picks the list and GameTypeSetting the id within it.
// gameType is a separate numbering, so one must not be cast to the other. The initializers are
// what a new record holds before anything is read into it.
struct GameSettingsBO {
  // GetGameName casts a plain int to this enum, so the numbers are part of its contract: 2 selects
  // the rotating rooms and 4 the friends title. Renumbering would change what existing callers
  // get.
  enum class GAME_MODE { LEAGUE = 0, CASUAL = 1, ROTATING = 2, VIP = 3, FRIENDS = 4, NONE = 5 };
  // PLAY_GAME and LEAGUE_GAME are the same value, so they compare equal and a switch cannot have a
  // case for both. To tell a league game apart, use gameMode.
  enum class GAMETYPE {
    PLAY_GAME = 800,
    ROTATING_GAME = 801,
    INVITE_TO_GAME = 802,
    PREMIUM_PLAY = 805,
    JOIN_GAME = 803,
    LEAGUE_GAME = 800,
    FRIEND_GAME = 0
  };
  // NONE is 8, not 0: a zero value of this enum means Two_Apples_Sheesha, so "nothing" has to be
  // set explicitly.
  enum class SHISHA_EQUIP {
    Two_Apples_Sheesha = 0,
    Quorin_Mint_Sheesha = 1,
    Quorin_Blueberry_Sheesha = 2,
    Double_Head_Sheesha = 3,
    Bugatti_Sheesha = 4,
    Quorin_Two_Apples_Sheesha = 5,
    Quorin_Double_Head_Sheesha = 6,
    Quorin_Bugatti_Sheesha = 7,
    NONE = 8
  };

  std::string GameStatus;
  int GameId = 0;
  int JoinGameId = 0;
  int BackgroundId = 0;
  int WinScore = 21;
  int PlaySpeed = 0;
  int EntryFeeCoins = 0;
  int EntryFeeCrystals = 0;
  // Optional keeps an absent value distinct from an empty text.
  std::optional<std::string> EntryCurrency;
  bool PlayWithCrystal = false;
  int CoinsPrize = 0;
  int CrystalsPrize = 0;
  // An absent list and an empty one are different states; test the optional before going through
  // the rewards.
  std::optional<std::vector<RewardBO>> rewards;
  // Compared with a room's KolvisaGameTypeSettingsId for casual and VIP games; GetGameData does
  // not look at it in the other modes.
  int GameTypeSetting = 0;
  bool isPremium = false;
  GAMETYPE gameType = GAMETYPE::PLAY_GAME;
  int ThemeID = 1;
  int equipSheeshaID = 0;
  int previousEquipedSheeshaID = 0;
  // While this is still NONE, GetGameData gives nullptr and GetGameTypeString falls back to the
  // casual table title.
  GAME_MODE gameMode = GAME_MODE::NONE;
  bool UserInGame = false;
  int MinLevel = 1;
  int isPremiumAddKivras = 0;
  int RotatingSubID = 0;
  int RotatingGameID = 0;
  std::string gameTypeName;
  int WinPrize = 0;

  // The rooms come from UserPrefs::GameData; a missing list or room counts as no room.

  // The room of this game by its mode; nullptr when there is none. It points into
  // UserPrefs::GameData and lasts until the catalogue is replaced.
  const GameDataBO* GetGameData() const;
  // The room kind for analytics names; empty when the casual or VIP room is not in the catalogue.
  std::string GetGameTypeWithRoom() const;
  // The translated title of the table.
  std::string GetGameTypeString() const;
  // The mode of a room id: rotating rooms are checked first, then VIP, then the friendly room.
  static GAME_MODE GameTypeToGameMode(int gameType);
  // `gameType` holds a GAME_MODE value; empty for a mode without a name or a room not found.
  static std::string GetGameName(int gameType, int gameTypeSetting);

  // Each name is turned into text and becomes the JSON key, so renaming a member also renames its
  // key. A member left out of this list is neither read nor written.
  JSON_FIELDS(GameSettingsBO, GameStatus, GameId, JoinGameId, BackgroundId, WinScore, PlaySpeed,
              EntryFeeCoins, EntryFeeCrystals, EntryCurrency, PlayWithCrystal, CoinsPrize, CrystalsPrize,
              rewards, GameTypeSetting, isPremium, gameType, ThemeID, equipSheeshaID,
              previousEquipedSheeshaID, gameMode, UserInGame, MinLevel, isPremiumAddKivras, RotatingSubID,
              RotatingGameID, gameTypeName, WinPrize)
};

// The parameter has no name because only its type counts: it selects the overload for this enum,
// whatever value is passed.
constexpr auto EnumNames(GameSettingsBO::GAME_MODE) {
  using M = GameSettingsBO::GAME_MODE;
  // The deduced pairs hold the name as const char*, so names of different lengths still share one
  // element type, which std::array needs.
  return std::array{std::pair{M::LEAGUE, "LEAGUE"},     std::pair{M::CASUAL, "CASUAL"},
                    std::pair{M::ROTATING, "ROTATING"}, std::pair{M::VIP, "VIP"},
                    std::pair{M::FRIENDS, "FRIENDS"},   std::pair{M::NONE, "NONE"}};
}

// PLAY_GAME comes before LEAGUE_GAME: the two share 800, and 800 is named "PLAY_GAME".
constexpr auto EnumNames(GameSettingsBO::GAMETYPE) {
  using T = GameSettingsBO::GAMETYPE;
  return std::array{
      std::pair{T::PLAY_GAME, "PLAY_GAME"},           std::pair{T::ROTATING_GAME, "ROTATING_GAME"},
      std::pair{T::INVITE_TO_GAME, "INVITE_TO_GAME"}, std::pair{T::PREMIUM_PLAY, "PREMIUM_PLAY"},
      std::pair{T::JOIN_GAME, "JOIN_GAME"},           std::pair{T::LEAGUE_GAME, "LEAGUE_GAME"},
      std::pair{T::FRIEND_GAME, "FRIEND_GAME"}};
}

// Nothing ties this table to the enum, so a new enumerator compiles without a pair here and would
// simply have no name in the table.
constexpr auto EnumNames(GameSettingsBO::SHISHA_EQUIP) {
  using S = GameSettingsBO::SHISHA_EQUIP;
  return std::array{std::pair{S::Two_Apples_Sheesha, "Two_Apples_Sheesha"},
                    std::pair{S::Quorin_Mint_Sheesha, "Quorin_Mint_Sheesha"},
                    std::pair{S::Quorin_Blueberry_Sheesha, "Quorin_Blueberry_Sheesha"},
                    std::pair{S::Double_Head_Sheesha, "Double_Head_Sheesha"},
                    std::pair{S::Bugatti_Sheesha, "Bugatti_Sheesha"},
                    std::pair{S::Quorin_Two_Apples_Sheesha, "Quorin_Two_Apples_Sheesha"},
                    std::pair{S::Quorin_Double_Head_Sheesha, "Quorin_Double_Head_Sheesha"},
                    std::pair{S::Quorin_Bugatti_Sheesha, "Quorin_Bugatti_Sheesha"},
                    std::pair{S::NONE, "NONE"}};
}

// One flat field per seat, because the member names are the JSON keys; the getters below gather
// them so that code can loop over seats by index 0 to 3.
struct PlayerStateBO {
  int Player0ID = 0;
  int Player1ID = 0;
  int Player2ID = 0;
  int Player3ID = 0;
  int PreviousPlayer0ID = 0;
  int PreviousPlayer1ID = 0;
  int PreviousPlayer2ID = 0;
  int PreviousPlayer3ID = 0;
  bool Seat0State = false;
  bool Seat1State = false;
  bool Seat2State = false;
  bool Seat3State = false;

  // Returns a copy: index 2 is Player2ID, and writing to the array does not change the record.
  std::array<int, 4> GetPlayersIds() const { return {Player0ID, Player1ID, Player2ID, Player3ID}; }
  std::array<int, 4> GetPreviousPlayersIds() const {
    return {PreviousPlayer0ID, PreviousPlayer1ID, PreviousPlayer2ID, PreviousPlayer3ID};
  }
  std::array<bool, 4> GetSeatStates() const { return {Seat0State, Seat1State, Seat2State, Seat3State}; }

  JSON_FIELDS(PlayerStateBO, Player0ID, Player1ID, Player2ID, Player3ID, PreviousPlayer0ID, PreviousPlayer1ID,
              PreviousPlayer2ID, PreviousPlayer3ID, Seat0State, Seat1State, Seat2State, Seat3State)
};

struct ReadyStatesBO {
  enum class ReadyStates { NOT_READY = 0, READY = 1 };

  ReadyStates Player0ReadyState = ReadyStates::NOT_READY;
  ReadyStates Player1ReadyState = ReadyStates::NOT_READY;
  ReadyStates Player2ReadyState = ReadyStates::NOT_READY;
  ReadyStates Player3ReadyState = ReadyStates::NOT_READY;
  // Stored in its own right: nothing in this record derives it from the four states, so code that
  // sets a state must not expect this to follow.
  bool AllReady = false;

  JSON_FIELDS(ReadyStatesBO, Player0ReadyState, Player1ReadyState, Player2ReadyState, Player3ReadyState,
              AllReady)
};

constexpr auto EnumNames(ReadyStatesBO::ReadyStates) {
  using R = ReadyStatesBO::ReadyStates;
  return std::array{std::pair{R::NOT_READY, "NOT_READY"}, std::pair{R::READY, "READY"}};
}

struct ReadyPlayerBO {
  // -1: no seat.
  int SeatNo = -1;

  JSON_FIELDS(ReadyPlayerBO, SeatNo)
};

using HandCards = std::array<std::optional<std::string>, 13>;

// Four hands of 13 slots make up the 52 cards of a deck. The slots are fixed, so a hand is never
// shorter than 13; a missing card is an absent slot, and code must test each one before reading
// its text.
struct CardsBO {
  // NONE is 4, one past the last seat, so it must be ruled out before the value is used as an
  // index into a four-seat array.
  enum class ActiveSeat { Seat0 = 0, Seat1 = 1, Seat2 = 2, Seat3 = 3, NONE = 4 };

  HandCards Seat0Cards;
  HandCards Seat1Cards;
  HandCards Seat2Cards;
  HandCards Seat3Cards;
  // "A" any card, else the suit letter to follow: "H", "C", "S" or "D".
  std::string ActiveDeck;
  // Unlike the hand slots these are plain texts, so a seat without a played card starts as an
  // empty text, not an absent one.
  std::string Seat0CardPlayed;
  std::string Seat1CardPlayed;
  std::string Seat2CardPlayed;
  std::string Seat3CardPlayed;
  ActiveSeat activeSeat = ActiveSeat::NONE;
  int showSeat = 0;

  JSON_FIELDS(CardsBO, Seat0Cards, Seat1Cards, Seat2Cards, Seat3Cards, ActiveDeck, Seat0CardPlayed,
              Seat1CardPlayed, Seat2CardPlayed, Seat3CardPlayed, activeSeat, showSeat)
};

constexpr auto EnumNames(CardsBO::ActiveSeat) {
  using A = CardsBO::ActiveSeat;
  return std::array{std::pair{A::Seat0, "Seat0"}, std::pair{A::Seat1, "Seat1"}, std::pair{A::Seat2, "Seat2"},
                    std::pair{A::Seat3, "Seat3"}, std::pair{A::NONE, "NONE"}};
}

// SeatNo starts at 0, which is also a real seat, so a fresh record cannot be told from a request
// for seat 0 by this field alone.
struct BetRequestBO {
  int SeatNo = 0;
  int MinimumBet = 0;
  int MaximumBetted = 0;
  int Seat0Bet = 0;
  int Seat1Bet = 0;
  int Seat2Bet = 0;
  int Seat3Bet = 0;

  JSON_FIELDS(BetRequestBO, SeatNo, MinimumBet, MaximumBetted, Seat0Bet, Seat1Bet, Seat2Bet, Seat3Bet)
};

struct KolvisaDetailsBO {
  // -1 until a bid has won the hand.
  int SeatNo = -1;
  int TurnsBetted = 0;
  std::string DeckChoosen;

  JSON_FIELDS(KolvisaDetailsBO, SeatNo, TurnsBetted, DeckChoosen)
};

// Has the same seat and suit fields as KolvisaDetailsBO but starts at seat 0 rather than -1, so
// the -1 test for "nobody yet" does not carry over to it.
struct KolvisaPickedBO {
  int SeatNo = 0;
  std::string DeckChoosen;

  JSON_FIELDS(KolvisaPickedBO, SeatNo, DeckChoosen)
};

struct TurnsRecordBO {
  int RoundNumJustDone = 0;
  int TeamOneCount = 0;
  int TeamTwoCount = 0;
  int RoundXWinner = 0;

  JSON_FIELDS(TurnsRecordBO, RoundNumJustDone, TeamOneCount, TeamTwoCount, RoundXWinner)
};

struct ScoreSheetBO {
  // std::map keeps its keys sorted, so going through the teams follows the key text, not the order
  // in which they were added. The two team scores below are separate values and are not summed
  // from these lists.
  std::map<std::string, std::vector<int>> TeamScores;
  int BlueTeamScore = 0;
  int RedTeamScore = 0;

  JSON_FIELDS(ScoreSheetBO, TeamScores, BlueTeamScore, RedTeamScore)
};

// Uses the same 13-slot hand as CardsBO, so absent slots need the same check.
struct BurstCardBO {
  int SeatWin = 0;
  HandCards BurstCards;

  JSON_FIELDS(BurstCardBO, SeatWin, BurstCards)
};

struct TimeOverBO {
  int Stage = 0;
  std::string StageResponse;

  JSON_FIELDS(TimeOverBO, Stage, StageResponse)
};

struct ChatMessageBO {
  std::string ScreenName;
  std::string Message;
  // -1: no seat.
  int seatID = -1;

  JSON_FIELDS(ChatMessageBO, ScreenName, Message, seatID)
};

struct SpectatorBO {
  int Id = 0;
  std::string profileTextureURL;
  std::string ScreenName;
  int Level = 0;

  JSON_FIELDS(SpectatorBO, Id, profileTextureURL, ScreenName, Level)
};

struct JoinLeftBO {
  int memberId = 0;
  int JoinOrLeft = 0;

  // Declaring the two-argument constructor removes the implicit default one, so it is asked for
  // again here; without it an empty record could not be created first and filled afterwards.
  JoinLeftBO() = default;
  JoinLeftBO(int id, int jl) : memberId(id), JoinOrLeft(jl) {}

  JSON_FIELDS(JoinLeftBO, memberId, JoinOrLeft)
};

// Has two forms: Serialize wraps the JSON in Base64 for sending as a single text, while inside
// CurrentGameBO the same fields take part as an ordinary nested record.
struct TauntMessageBO {
  int fromMember = 0;
  int toMember = 0;
  int tauntType = 0;

  // Base64 of the compact UTF-8 JSON {"fromMember":..,"toMember":..,"tauntType":..}.
  std::string Serialize() const;
  // Reverses Serialize. Text that is not Base64 of such JSON leaves the record unchanged, writes a
  // console warning and gives false; keys the text lacks become 0.
  bool Deserialize(std::string_view data);

  // This list drives both directions of the Base64 form, but Deserialize also copies the fields by
  // hand, so a change here needs one there.
  JSON_FIELDS(TauntMessageBO, fromMember, toMember, tauntType)
};

// The totals are fields of their own and are not added up here, so changing a part leaves its
// total as it was. The width of long depends on the platform: only 32 bits are guaranteed, so
// amounts above 2,147,483,647 do not fit everywhere.
struct GameOverSheetBO {
  long baseCoins = 0;
  long sheeshaCoinsBonus = 0;
  long vipCoins = 0;
  long totalCoins = 0;
  long baseXP = 0;
  long vipXP = 0;
  long TotalXP = 0;
  long baseCR = 0;
  long sheeshaCR = 0;
  long PremiumCR = 0;
  long TotalCr = 0;
  bool isPremium = false;
  bool isWIN = false;
  int winLP = 0;
  int loseLP = 0;
  long beforeXP = 0;
  // Absent and empty are different states here too, as with the rewards of GameSettingsBO.
  std::optional<std::vector<RewardBO>> itemRewards;

  JSON_FIELDS(GameOverSheetBO, baseCoins, sheeshaCoinsBonus, vipCoins, totalCoins, baseXP, vipXP, TotalXP,
              baseCR, sheeshaCR, PremiumCR, TotalCr, isPremium, isWIN, winLP, loseLP, beforeXP, itemRewards)
};

struct ReconnectRequestBO {
  int GameID = 0;
  int SeatNo = 0;
  int SecondsSinceDisconnect = 0;

  JSON_FIELDS(ReconnectRequestBO, GameID, SeatNo, SecondsSinceDisconnect)
};

struct HeartbeatBO {
  long id = 0;
  // UTC.
  platform::DateTime timestamp = MinimumDateTime;

  // Needed beside the two-argument constructor so that an empty heartbeat can be made; it then
  // holds id 0 and the minimum date, not the current time.
  HeartbeatBO() = default;
  HeartbeatBO(long heartbeatId, platform::DateTime at) : id(heartbeatId), timestamp(at) {}

  JSON_FIELDS(HeartbeatBO, id, timestamp)
};

// Holds its parts by value, so copying this record copies the whole table, lists included, and a
// reference to a part lasts only as long as the record. Several parts describe overlapping things,
// such as seats, ready states and cards, and nothing here keeps them in step: code that updates
// one must update the others itself.
struct CurrentGameBO {
  int GameId = 0;
  int SpectatorNum = 0;
  // The count, the ids and the details of the spectators are three independent fields; do not
  // index one by the size of another.
  std::vector<int> SpectatorIDs;
  std::vector<SpectatorBO> SpectatorInfos;
  int BackgroundID = 0;
  int Score = 0;
  PlayerStateBO PlayerState;
  ReadyStatesBO ReadyState;
  CardsBO Cards;
  BetRequestBO BetRequest;
  KolvisaDetailsBO KolvisaDetails;
  KolvisaPickedBO KolvisaPicked;
  TurnsRecordBO TurnsRecord;
  ScoreSheetBO ScoreSheet;
  GameMemberInfoBO OriginalMembersDetail;
  GameMemberInfoBO CurrentMembersDetail;
  std::vector<MinMemberDataBO> MinimumMemebersDetail;
  TimeOverBO TimerOverResponse;
  GameOverSheetBO GameOverSheet;
  BurstCardBO BurstCard;
  ChatMessageBO ChatMessage;
  TauntMessageBO TauntMessage;
  ReadyPlayerBO ReadyPlayer;
  JoinLeftBO JoinLeft{0, 0};
  // Always four slots, so the size says nothing about how many cards lie on the table; unused
  // slots start as empty texts.
  std::array<std::string, 4> CardsOnTable;
  std::array<std::string, 4> LastTurnCards;
  bool GameReady = false;
  bool PlayerSit = false;
  // The local player's absolute seat, 0 to 3.
  int PlayerSeat = 0;
  bool PlayerReady = false;
  // Separate from Cards.activeSeat: this is a plain number that starts at 0, a real seat, while
  // the one in Cards starts at NONE.
  int ActiveSeat = 0;
  int SitAtSeatNo = 0;

  JSON_FIELDS(CurrentGameBO, GameId, SpectatorNum, SpectatorIDs, SpectatorInfos, BackgroundID, Score,
              PlayerState, ReadyState, Cards, BetRequest, KolvisaDetails, KolvisaPicked, TurnsRecord,
              ScoreSheet, OriginalMembersDetail, CurrentMembersDetail, MinimumMemebersDetail,
              TimerOverResponse, GameOverSheet, BurstCard, ChatMessage, TauntMessage, ReadyPlayer, JoinLeft,
              CardsOnTable, LastTurnCards, GameReady, PlayerSit, PlayerSeat, PlayerReady, ActiveSeat,
              SitAtSeatNo)
};

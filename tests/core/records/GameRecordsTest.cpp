// Game settings and live-table records: defaults, room look-ups in the catalogue, the taunt's
// wire form and whole-record reads of the live table.
#include "core/records/GameRecords.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "core/Extensions.h"
#include "core/UserPrefs.h"
#include "core/records/RecordJson.h"
#include "core/records/RoomRecords.h"
#include "platform/crypto/Encoding.h"
#include "platform/engine/Console.h"
#include "platform/engine/Resources.h"
#include "platform/text/Localization.h"
#include "tests/support/TestEngine.h"

namespace {

using testing_support::TestEngine;
using GAME_MODE = GameSettingsBO::GAME_MODE;
using GAMETYPE = GameSettingsBO::GAMETYPE;

// Fills only the fields the look-ups here depend on. GameFor matters for events alone and stays
// empty for the other rooms.
GameDataBO Room(int id, std::string roomType, std::string gameFor = {}) {
  GameDataBO room;
  room.KolvisaGameTypeSettingsId = id;
  room.RoomType = std::move(roomType);
  room.GameFor = std::move(gameFor);
  return room;
}

// An engine whose resources hold an English table of the terms the tables show.
class GameRecords : public ::testing::Test {
 protected:
  // The order matters: the old language state is dropped, the table is written, the root is
  // pointed at it, and only then is the language loaded from there.
  void SetUp() override {
    platform::Localization::Reset();
    const auto root = engine_.dataDir() / "resources";
    std::filesystem::create_directories(root / "localization");
    // The stream is a temporary, so the file is flushed and closed at the end of this statement,
    // before SetLanguage reads it.
    std::ofstream(root / "localization" / "English.json") << R"({
      "league_room_caps": "LEAGUE", "TXT_CASUAL_TABLE": "Casual table", "TXT_EVENTS_TABLE": "Events table",
      "TXT_VIP_TABLE": "VIP table", "TXT_FRIENDS_TABLE": "Friends table", "custom_room": "Custom room",
      "room_beginner": "Beginner", "room_silent": "", "vip_gold": "Gold VIP", "vip_shared": "Shared VIP"})";
    platform::Resources::SetRoot(root);
    // A failed load ends the set-up at once; otherwise the title checks would fail with no hint at
    // the cause.
    ASSERT_TRUE(platform::Localization::SetLanguage("English"));
  }
  // The language is static state that outlives the fixture, so it is cleared again for whatever
  // test runs next.
  void TearDown() override { platform::Localization::Reset(); }

  // Casual 10, 11 (a term translating to nothing); VIP 20, 30 (30 is also an event id); events 30
  // (not running) and 31 (running); the league and the friendly room 40.
  static void LoadCatalogue() {
    // Fills the global catalogue that GameSettingsBO searches, since its look-ups take no
    // catalogue as an argument.
    GameDataTypeBO& data = UserPrefs::GameData;
    data.FFA = {Room(10, "room_beginner"), Room(11, "room_silent")};
    // Room 30 appears here and among the events, which makes the order of the searches visible in
    // GameTypeToGameMode.
    data.Premium = {Room(20, "vip_gold"), Room(30, "vip_shared")};
    GameDataBO past = Room(30, "event_past", "Past");
    past.TitleEN = "Old cup";
    GameDataBO current = Room(31, "event_now", "Current");
    current.TitleEN = "Spring cup";
    current.TitleAR = "\xD9\x83\xD8\xA3\xD8\xB3";
    // The past event stands first, so a look-up that simply took the first entry would return the
    // wrong one.
    data.Rotating = {past, current};
    data.League = Room(50, "league_room");
    data.Friendly = Room(40, "friendly_room");
  }

  TestEngine engine_;
};

// Guards the values a record has before anything is read into it; fields missing from a reply keep
// them, so changing one changes how short replies are understood.
TEST_F(GameRecords, FreshRecordsHoldTheirDefaults) {
  const GameSettingsBO settings;
  EXPECT_EQ(settings.WinScore, 21);
  EXPECT_EQ(settings.MinLevel, 1);
  EXPECT_EQ(settings.gameType, GAMETYPE::PLAY_GAME);
  EXPECT_EQ(static_cast<int>(settings.gameType), 800);
  EXPECT_EQ(settings.ThemeID, 1);
  EXPECT_EQ(settings.gameMode, GAME_MODE::NONE);
  EXPECT_FALSE(settings.EntryCurrency.has_value());
  EXPECT_FALSE(settings.rewards.has_value());
  EXPECT_EQ(settings.GetGameData(), nullptr);
  // With no mode and no room the title still falls back to the casual text instead of being empty.
  EXPECT_EQ(settings.GetGameTypeString(), "Casual table");

  const CurrentGameBO game;
  for (const auto& texts : {game.CardsOnTable, game.LastTurnCards}) {
    EXPECT_EQ(texts, (std::array<std::string, 4>{"", "", "", ""}));
  }
  // Seat 0 is a real seat, so "no seat" has to be -1.
  EXPECT_EQ(game.ReadyPlayer.SeatNo, -1);
  EXPECT_EQ(game.ChatMessage.seatID, -1);
  EXPECT_EQ(game.Cards.activeSeat, CardsBO::ActiveSeat::NONE);
  // Pointers avoid copying the five hands. Each has 13 slots from the start, and an empty optional
  // marks a slot without a card.
  for (const auto* hand : {&game.Cards.Seat0Cards, &game.Cards.Seat1Cards, &game.Cards.Seat2Cards,
                           &game.Cards.Seat3Cards, &game.BurstCard.BurstCards}) {
    ASSERT_EQ(hand->size(), 13u);
    for (const auto& card : *hand) EXPECT_FALSE(card.has_value());
  }
  EXPECT_EQ(game.ReadyState.Player2ReadyState, ReadyStatesBO::ReadyStates::NOT_READY);
  EXPECT_EQ(game.JoinLeft.memberId, 0);
  EXPECT_EQ(game.JoinLeft.JoinOrLeft, 0);
  EXPECT_FALSE(game.GameOverSheet.itemRewards.has_value());
  EXPECT_EQ(HeartbeatBO().timestamp, MinimumDateTime);

  // The timestamp counts milliseconds, so the number given comes back unchanged from
  // time_since_epoch().
  const HeartbeatBO beat(7, platform::DateTime(std::chrono::milliseconds(1767268800000)));
  EXPECT_EQ(beat.id, 7);
  EXPECT_EQ(beat.timestamp.time_since_epoch().count(), 1767268800000);
  const JoinLeftBO joined(404, 1);
  EXPECT_EQ(joined.memberId, 404);
  EXPECT_EQ(joined.JoinOrLeft, 1);
}

// PLAY_GAME and LEAGUE_GAME have the same number, so once stored they cannot be told apart. Both
// parse, but writing the value gives back the first name, and a value without a name is written as
// its digits.
TEST_F(GameRecords, NamesGameTypesByTheirFirstNameSoTheSharedValueReadsAsPlayGame) {
  struct Case {
    GAMETYPE type;
    const char* name;
  };
  for (const Case& c :
       {Case{GAMETYPE::PLAY_GAME, "PLAY_GAME"}, Case{GAMETYPE::LEAGUE_GAME, "PLAY_GAME"},
        Case{GAMETYPE::ROTATING_GAME, "ROTATING_GAME"}, Case{GAMETYPE::FRIEND_GAME, "FRIEND_GAME"},
        Case{GAMETYPE::PREMIUM_PLAY, "PREMIUM_PLAY"}, Case{static_cast<GAMETYPE>(999), "999"}}) {
    EXPECT_EQ(EnumExtensions::GetName(c.type), c.name);
  }
  GAMETYPE parsed{};
  // The first argument only selects the enum; the result arrives in the last one.
  EXPECT_TRUE(EnumExtensions::TryParse(GAMETYPE{}, "LEAGUE_GAME", parsed));
  EXPECT_EQ(parsed, GAMETYPE::PLAY_GAME);
  // Both the key and the enum name differ in case from the declared ones and are still matched.
  EXPECT_EQ(RecordJson::Read<GameSettingsBO>(R"({"gametype":"join_game"})").gameType, GAMETYPE::JOIN_GAME);
}

TEST_F(GameRecords, LooksUpTheRoomOfTheGameByItsMode) {
  LoadCatalogue();
  const GameDataTypeBO& data = UserPrefs::GameData;
  struct Case {
    GAME_MODE mode;
    int roomId;
    GAMETYPE type;
    // Points into the catalogue, so the test checks which entry was found and not merely one with
    // equal contents.
    const GameDataBO* room;
    const char* withRoom;
    const char* title;
  };
  // League, events and friends rows find their room by mode: the league is found with id 0
  // although its own is 50. Casual and VIP search by id, and an unknown id gives no room, an empty
  // room name and the mode's general title. Room 11 is found, but its term translates to nothing,
  // so its title falls back as well.
  const Case cases[] = {
      {GAME_MODE::LEAGUE, 0, GAMETYPE::LEAGUE_GAME, &*data.League, "PLAY_GAME", "LEAGUE"},
      {GAME_MODE::CASUAL, 10, GAMETYPE::PLAY_GAME, &(*data.FFA)[0], "room_beginner", "Beginner"},
      {GAME_MODE::CASUAL, 11, GAMETYPE::PLAY_GAME, &(*data.FFA)[1], "room_silent", "Casual table"},
      {GAME_MODE::CASUAL, 99, GAMETYPE::PLAY_GAME, nullptr, "", "Casual table"},
      {GAME_MODE::ROTATING, 0, GAMETYPE::ROTATING_GAME, &(*data.Rotating)[1], "ROTATING_GAME",
       "Events table"},
      {GAME_MODE::VIP, 20, GAMETYPE::PREMIUM_PLAY, &(*data.Premium)[0], "vip_gold", "Gold VIP"},
      {GAME_MODE::VIP, 99, GAMETYPE::PREMIUM_PLAY, nullptr, "", "VIP table"},
      {GAME_MODE::FRIENDS, 40, GAMETYPE::FRIEND_GAME, &*data.Friendly, "FRIEND_GAME", "Friends table"},
      {GAME_MODE::NONE, 10, GAMETYPE::PLAY_GAME, nullptr, "PLAY_GAME", "Casual table"},
  };
  for (const Case& c : cases) {
    // Mode and room id in one number: the ids stay below 1000, so the last three digits are the
    // room and the rest is the mode.
    SCOPED_TRACE(static_cast<int>(c.mode) * 1000 + c.roomId);
    // The same global settings serve every row, so mode, room id and type are all set again each
    // time.
    GameSettingsBO& settings = UserPrefs::GameSettings;
    settings.gameMode = c.mode;
    settings.GameTypeSetting = c.roomId;
    settings.gameType = c.type;
    // The result is a pointer to the catalogue's own entry, so it is valid only as long as that
    // list is not replaced or resized.
    EXPECT_EQ(settings.GetGameData(), c.room);
    // A league game reads "PLAY_GAME" here because its type shares that number.
    EXPECT_EQ(settings.GetGameTypeWithRoom(), c.withRoom);
    EXPECT_EQ(settings.GetGameTypeString(), c.title);
  }
}

// An absent list must count as no match for each mode, without being dereferenced.
TEST_F(GameRecords, FindsNoRoomInAnEmptyCatalogue) {
  for (GAME_MODE mode : {GAME_MODE::LEAGUE, GAME_MODE::CASUAL, GAME_MODE::ROTATING, GAME_MODE::VIP,
                         GAME_MODE::FRIENDS, GAME_MODE::NONE}) {
    SCOPED_TRACE(static_cast<int>(mode));
    GameSettingsBO settings;
    settings.gameMode = mode;
    settings.GameTypeSetting = 10;
    EXPECT_EQ(settings.GetGameData(), nullptr);
    // The title does not depend on the room being found, so a table can be named before the
    // catalogue has arrived.
    EXPECT_FALSE(settings.GetGameTypeString().empty());
  }
  // The list is now present but holds just a past event, so there is still no room: the rotating
  // look-up wants one marked "Current".
  UserPrefs::GameData.Rotating.emplace({Room(30, "event_past", "Past")});
  GameSettingsBO rotating;
  rotating.gameMode = GAME_MODE::ROTATING;
  EXPECT_EQ(rotating.GetGameData(), nullptr);
}

TEST_F(GameRecords, TellsTheModeOfARoomIdCheckingEventsFirst) {
  struct Case {
    int id;
    GAME_MODE mode;
  };
  // Has to stand before LoadCatalogue: with nothing to search, even an event id falls back to
  // casual.
  EXPECT_EQ(GameSettingsBO::GameTypeToGameMode(30), GAME_MODE::CASUAL);
  LoadCatalogue();
  // Room 30 is both a VIP room and a past event and comes out as rotating, so events are searched
  // first and need not be running. Casual is the answer for whatever else remains: 10 is a casual
  // room, 50 is the league and 77 is unknown.
  for (const Case& c : {Case{30, GAME_MODE::ROTATING}, Case{31, GAME_MODE::ROTATING},
                        Case{20, GAME_MODE::VIP}, Case{40, GAME_MODE::FRIENDS}, Case{10, GAME_MODE::CASUAL},
                        Case{50, GAME_MODE::CASUAL}, Case{77, GAME_MODE::CASUAL}}) {
    EXPECT_EQ(GameSettingsBO::GameTypeToGameMode(c.id), c.mode) << c.id;
  }
}

TEST_F(GameRecords, NamesAGameByModeAndRoom) {
  LoadCatalogue();
  struct Case {
    // A plain int rather than GAME_MODE, so numbers outside the known modes can be passed; 5 and
    // -1 give an empty name.
    int mode;
    int roomId;
    UserPrefs::LangTypeEnum language;
    const char* name;
  };
  const auto EN = UserPrefs::LangTypeEnum::EN;
  // Modes 1 and 3 both search the VIP rooms: 20 gives "Gold VIP", while 10 gives nothing although
  // it exists as a casual room. Mode 2 takes the event's own title, Arabic for AR and English for
  // EN or None. Mode 4 uses a fixed term and ignores the room id.
  const Case cases[] = {
      {0, 20, EN, ""},
      {5, 20, EN, ""},
      {-1, 20, EN, ""},
      {1, 10, EN, ""},
      {1, 20, EN, "Gold VIP"},
      {3, 20, EN, "Gold VIP"},
      {3, 99, EN, ""},
      {2, 31, EN, "Spring cup"},
      {2, 31, UserPrefs::LangTypeEnum::None, "Spring cup"},
      {2, 31, UserPrefs::LangTypeEnum::AR, "\xD9\x83\xD8\xA3\xD8\xB3"},
      {2, 99, EN, ""},
      {4, 0, EN, "Custom room"},
  };
  for (const Case& c : cases) {
    // The language is global and read during the call, so it is set for every row.
    UserPrefs::LangType = c.language;
    EXPECT_EQ(GameSettingsBO::GetGameName(c.mode, c.roomId), c.name) << c.mode << " " << c.roomId;
  }
}

TEST_F(GameRecords, SerializesATauntAsBase64OfCompactJson) {
  TauntMessageBO taunt;
  taunt.fromMember = 12;
  taunt.toMember = 34;
  taunt.tauntType = 5;
  // Field names, their order and the lack of spaces are all fixed here, because the encoded text
  // below depends on each byte.
  EXPECT_EQ(RecordJson::ToEngineJson(taunt), R"({"fromMember":12,"toMember":34,"tauntType":5})");
  // The 45 bytes of JSON above are a multiple of three, so they become 60 characters with no
  // padding.
  EXPECT_EQ(taunt.Serialize(), "eyJmcm9tTWVtYmVyIjoxMiwidG9NZW1iZXIiOjM0LCJ0YXVudFR5cGUiOjV9");

  // Besides ordinary values the round trip covers zeros, a negative number and 2147483647, the
  // largest 32-bit int.
  for (const auto& [from, to, type] :
       {std::tuple{12, 34, 5}, std::tuple{0, 0, 0}, std::tuple{-1, 404, 2147483647}}) {
    TauntMessageBO sent;
    sent.fromMember = from;
    sent.toMember = to;
    sent.tauntType = type;
    TauntMessageBO received;
    ASSERT_TRUE(received.Deserialize(sent.Serialize()));
    EXPECT_EQ(received.fromMember, from);
    EXPECT_EQ(received.toMember, to);
    EXPECT_EQ(received.tauntType, type);
  }

  TauntMessageBO partial;
  partial.fromMember = 3;
  // The key is found in another case and the unknown "extra" is skipped.
  ASSERT_TRUE(partial.Deserialize(platform::Base64Encode(std::string(R"({"TOMEMBER":9,"extra":[1]})"))));
  // A successful read replaces the whole taunt: fromMember was not sent, so it falls back to 0 and
  // the earlier 3 is lost.
  EXPECT_EQ(partial.fromMember, 0);
  EXPECT_EQ(partial.toMember, 9);
}

TEST_F(GameRecords, KeepsTheTauntWhenTheTextDoesNotDecode) {
  // The texts fail at different stages: the base64 itself, then "hello" as JSON, an array where an
  // object is needed, text where a number is needed, a number too large for an int, and a byte
  // that is not valid UTF-8.
  const std::string refused[] = {
      "not base64!",
      platform::Base64Encode(std::string("hello")),
      platform::Base64Encode(std::string("[1,2]")),
      platform::Base64Encode(std::string(R"({"fromMember":"x"})")),
      platform::Base64Encode(std::string(R"({"fromMember":1,"toMember":2,"tauntType":99999999999})")),
      platform::Base64Encode(std::string("{\"fromMember\":\"\xFF\"}")),
      "",
  };
  for (const std::string& text : refused) {
    SCOPED_TRACE(text);
    // A fresh capture for each text, so a warning left by an earlier one cannot satisfy the check
    // at the end.
    platform::ConsoleCapture console;
    TauntMessageBO taunt;
    // Values other than the default 0, so a taunt that was reset by the failed read would be
    // noticed.
    taunt.fromMember = 1;
    taunt.toMember = 2;
    taunt.tauntType = 3;
    EXPECT_FALSE(taunt.Deserialize(text));
    EXPECT_EQ(taunt.fromMember, 1);
    EXPECT_EQ(taunt.toMember, 2);
    EXPECT_EQ(taunt.tauntType, 3);
    EXPECT_TRUE(console.Contains(platform::LogLevel::Warning, "TauntMessageBO"));
  }
}

// The position in each array is the seat number, and seats that were not set give 0 or false, so
// the arrays have four entries whoever is seated.
TEST_F(GameRecords, GivesSeatArraysOfThePlayerState) {
  PlayerStateBO state;
  state.Player0ID = 5;
  state.Player3ID = 8;
  state.PreviousPlayer1ID = 6;
  state.Seat2State = true;
  EXPECT_EQ(state.GetPlayersIds(), (std::array<int, 4>{5, 0, 0, 8}));
  EXPECT_EQ(state.GetPreviousPlayersIds(), (std::array<int, 4>{0, 6, 0, 0}));
  EXPECT_EQ(state.GetSeatStates(), (std::array<bool, 4>{false, false, true, false}));
  auto ids = state.GetPlayersIds();
  // Changes the local array only; the record keeps its 5.
  ids[0] = 99;
  EXPECT_EQ(state.Player0ID, 5);
}

// Keys are spelled in mixed case and several lists are shorter than their slots. Values come in
// the different forms the reader accepts, such as true beside "True" and "ready" beside 1. The
// last key has no matching field and must be ignored.
constexpr const char* kLiveTable = R"({
  "gameid": 7001, "SPECTATORNUM": 2, "spectatorIds": [11, 12],
  "spectatorInfos": [{"id": 11, "screenname": "Rami", "LEVEL": 4, "badge": "gold"}],
  "playerState": {"player0id": 1, "Player1ID": 2, "seat0state": true, "seat1State": "True"},
  "readyState": {"player0ReadyState": "ready", "player1readystate": 1, "allready": false},
  "cards": {"seat0cards": ["H1", "S12", null], "activedeck": "H", "seat2CardPlayed": "C7",
            "activeseat": "Seat2", "SHOWSEAT": 2},
  "betRequest": {"seatno": 3, "minimumbet": 7, "seat3bet": 9},
  "kolvisaDetails": {"seatNo": 1, "turnsBetted": 8, "deckChoosen": "S"},
  "scoreSheet": {"teamScores": {"1": [10, 0], "2": [0, 21]}, "blueteamscore": 10, "REDTEAMSCORE": 21},
  "gameOverSheet": {"totalcoins": 5000000000, "iswin": true, "winlp": 3,
                    "itemRewards": [{"rewardType": "Sheesha", "ProductID": 12}]},
  "burstCard": {"seatWin": 2, "burstCards": ["D1"]},
  "chatMessage": {"screenName": "Rami", "message": "hi", "SEATID": 1},
  "tauntMessage": {"frommember": 1, "tomember": 2, "taunttype": 4},
  "readyPlayer": {"seatNo": 0},
  "joinLeft": {"memberid": 11, "joinorleft": 1},
  "cardsOnTable": ["H1", "", "C7"], "lastturncards": ["S2", "S3", "S4", "S5"],
  "gameready": true, "PLAYERSEAT": 3, "sitAtSeatNo": 2, "activeSeat": 1,
  "serverOnly": {"nested": [1, 2]}
})";

TEST_F(GameRecords, ReadsALiveTableWithKeysInAnyCase) {
  const auto game = RecordJson::Read<CurrentGameBO>(kLiveTable);
  EXPECT_EQ(game.GameId, 7001);
  EXPECT_EQ(game.SpectatorIDs, (std::vector<int>{11, 12}));
  ASSERT_EQ(game.SpectatorInfos.size(), 1u);
  EXPECT_EQ(game.SpectatorInfos[0].ScreenName, "Rami");
  EXPECT_EQ(game.SpectatorInfos[0].Level, 4);
  // Seat 0 was sent as a boolean and seat 1 as the text "True"; both read as true, and the two
  // seats not sent stay false.
  EXPECT_EQ(game.PlayerState.GetSeatStates(), (std::array<bool, 4>{true, true, false, false}));
  EXPECT_EQ(game.ReadyState.Player0ReadyState, ReadyStatesBO::ReadyStates::READY);
  // Sent as the number 1, while player 0 was sent by name; both forms reach the same state.
  EXPECT_EQ(game.ReadyState.Player1ReadyState, ReadyStatesBO::ReadyStates::READY);
  EXPECT_EQ(game.Cards.Seat0Cards[1], "S12");
  // Slot 2 was sent as null and slot 12 not at all. Both end up as an empty optional, so the two
  // cannot be told apart afterwards.
  EXPECT_FALSE(game.Cards.Seat0Cards[2].has_value());
  EXPECT_FALSE(game.Cards.Seat0Cards[12].has_value());
  EXPECT_EQ(game.Cards.activeSeat, CardsBO::ActiveSeat::Seat2);
  EXPECT_EQ(game.BetRequest.Seat3Bet, 9);
  EXPECT_EQ(game.KolvisaDetails.DeckChoosen, "S");
  EXPECT_EQ(game.ScoreSheet.TeamScores.at("2"), (std::vector<int>{0, 21}));
  // Above the 32-bit limit of 2147483647, so the field needs a wider type.
  EXPECT_EQ(game.GameOverSheet.totalCoins, 5000000000L);
  ASSERT_TRUE(game.GameOverSheet.itemRewards.has_value());
  EXPECT_EQ((*game.GameOverSheet.itemRewards)[0].rewardType, RewardBO::RewardType::Sheesha);
  EXPECT_EQ(game.BurstCard.BurstCards[0], "D1");
  EXPECT_EQ(game.ChatMessage.seatID, 1);
  EXPECT_EQ(game.TauntMessage.tauntType, 4);
  // The default is -1, so 0 proves that the seat was really read.
  EXPECT_EQ(game.ReadyPlayer.SeatNo, 0);
  EXPECT_EQ(game.JoinLeft.memberId, 11);
  // Three texts were sent for four slots; the last one keeps its empty default.
  EXPECT_EQ(game.CardsOnTable, (std::array<std::string, 4>{"H1", "", "C7", ""}));
  EXPECT_EQ(game.LastTurnCards[3], "S5");
  EXPECT_TRUE(game.GameReady);
  EXPECT_EQ(game.PlayerSeat, 3);
  EXPECT_EQ(game.ActiveSeat, 1);
  // This part was missing from the text, so it holds its defaults.
  EXPECT_EQ(game.TimerOverResponse.Stage, 0);
}

// Each text is read twice: Read reports the problem by throwing, while TryRead returns false with
// a message and leaves the target as it was.
TEST_F(GameRecords, RefusesABadLiveTableWithoutTouchingTheTarget) {
  struct Case {
    const char* json;
    // The path to the offending value as it appears in the message: dots between fields, the map
    // key as one more step, and the list index in brackets. "ScoreSheet.TeamScores.1[1]" is the
    // second entry under key "1".
    const char* where;
    bool overflow;
  };
  // The first two rows are one element too long: 14 cards for 13 slots and 5 texts for 4.
  // 2147483648 is one more than an int can hold. The last text breaks off, so it has no path; an
  // empty string is found in every message, and that row checks only the failure.
  const Case cases[] = {
      {R"({"GameId":1,"Cards":{"Seat0Cards":["H1","H2","H3","H4","H5","H6","H7","H8","H9","H10","H11","H12","H13","S1"]}})",
       "Cards.Seat0Cards", false},
      {R"({"GameId":1,"CardsOnTable":["a","b","c","d","e"]})", "CardsOnTable", false},
      {R"({"GameId":1,"ReadyPlayer":{"SeatNo":"first"}})", "ReadyPlayer.SeatNo", false},
      {R"({"GameId":1,"ScoreSheet":{"TeamScores":{"1":[1,"x"]}}})", "ScoreSheet.TeamScores.1[1]", false},
      {R"({"GameId":1,"BetRequest":{"MinimumBet":2147483648}})", "BetRequest.MinimumBet", true},
      {R"({"GameId":1,"GameOverSheet":{"winLP":1e12}})", "GameOverSheet.winLP", true},
      {R"({"GameId":1,)", "", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.json);
    CurrentGameBO target;
    target.GameId = 42;
    target.CardsOnTable[0] = "kept";
    // Numbers that do not fit have their own exception type, apart from values of the wrong kind.
    if (c.overflow) {
      EXPECT_THROW(RecordJson::Read<CurrentGameBO>(c.json), RecordOverflowError);
    } else {
      EXPECT_THROW(RecordJson::Read<CurrentGameBO>(c.json), RecordReadError);
    }
    std::string error;
    EXPECT_FALSE(RecordJson::TryRead(c.json, target, &error));
    EXPECT_NE(error.find(c.where), std::string::npos) << error;
    // Every text but the broken one carries a valid GameId of 1 ahead of the bad value. Still
    // finding 42 shows that nothing is written to the target before the whole record has been
    // read.
    EXPECT_EQ(target.GameId, 42);
    EXPECT_EQ(target.CardsOnTable[0], "kept");
  }
}

TEST_F(GameRecords, ReadsGameSettingsWithModesByNameOrNumber) {
  // The mode comes by name in lower case, the type as its number 805, and the room id as the text
  // "20", which is converted to an int.
  const auto settings = RecordJson::Read<GameSettingsBO>(
      R"({"GAMEMODE":"vip","gameType":805,"gametypesetting":"20","entryCurrency":"crystals",
          "Rewards":[{"Quantity":2}],"winscore":31,"WINPRIZE":500,"gameTypeName":"Gold"})");
  EXPECT_EQ(settings.gameMode, GAME_MODE::VIP);
  EXPECT_EQ(settings.gameType, GAMETYPE::PREMIUM_PLAY);
  EXPECT_EQ(settings.GameTypeSetting, 20);
  EXPECT_EQ(settings.EntryCurrency, "crystals");
  ASSERT_TRUE(settings.rewards.has_value());
  EXPECT_EQ((*settings.rewards)[0].Quantity, 2);
  EXPECT_EQ(settings.WinScore, 31);
  // Not in the text, so the default of 1 stays.
  EXPECT_EQ(settings.MinLevel, 1);
  // Written out and read back, the settings must give the same text again, so no field is lost or
  // altered on the way through JSON.
  const auto back = RecordJson::Read<GameSettingsBO>(RecordJson::ToEngineJson(settings));
  EXPECT_EQ(RecordJson::ToEngineJson(back), RecordJson::ToEngineJson(settings));
}

}  // namespace

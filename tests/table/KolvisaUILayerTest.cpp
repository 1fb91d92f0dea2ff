// The table decoder over the wire: server frames pushed by the loopback game server reach the real
// socket client, frame splitter and decoder, and each becomes stored table state and the UI codes
// the screens act on; the decoder's own answers go back to the server. Error frames show their
// dialog and leave the table, sign out or change nothing.
#include "table/KolvisaUILayer.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "core/GameManager.h"
#include "core/UserPrefs.h"
#include "core/records/RoomRecords.h"
#include "net/socket/ClientManager.h"
#include "net/socket/CommParseManager.h"
#include "platform/crypto/Encoding.h"
#include "platform/engine/Console.h"
#include "platform/engine/Resources.h"
#include "platform/engine/Scene.h"
#include "platform/engine/SceneObject.h"
#include "platform/settings/Settings.h"
#include "platform/text/Localization.h"
#include "platform/widgets/Button.h"
#include "platform/widgets/Label.h"
#include "table/Lobby.h"
#include "tests/support/LoopbackGameServer.h"
#include "tests/support/SocketScene.h"
#include "tests/support/TestEngine.h"
#include "ui/dialogs/GenericDialogueBox.h"

namespace {

using platform::SceneObject;
using testing_support::TestEngine;
using Mode = GameSettingsBO::GAME_MODE;

// The seat frame in the table below carries this id as the text 4711; the two must change
// together.
constexpr int kOwnId = 4711;

// Pairs a code with the state a listener would have seen at that moment. Comparing it with the
// state after the frame shows which values are stored before the raise and which after it, an
// order the screens depend on.
struct Raised {
  int code;
  std::string seen;  // what the row's probe read in the store during the raise
  bool operator==(const Raised&) const = default;
};

// Lets a failed comparison print the codes and the probe texts instead of raw bytes.
std::ostream& operator<<(std::ostream& out, const Raised& r) {
  return out << "{" << r.code << ", \"" << r.seen << "\"}";
}

// Creates an empty game when there is none, so rows can prepare state before a frame arrives. A
// check made through it therefore reads default values, rather than failing, if no frame created
// the game.
CurrentGameBO& Game() {
  if (!UserPrefs::CurrentGame) UserPrefs::CurrentGame.emplace();
  return *UserPrefs::CurrentGame;
}

// Sets the id in both places that hold it, the live game and the panels' settings. A row that
// wants a frame to be ignored gives a table id other than the one in its frame.
void AtTable(int gameId, bool seated, int seat) {
  Game().GameId = gameId;
  UserPrefs::GameSettings.GameId = gameId;
  Game().PlayerSit = seated;
  Game().PlayerSeat = seat;
}

std::string Base64(const std::string& text) {
  return platform::Base64Encode(text);
}

// Thirteen cards, with "AS" first and "2S" last because the hand row checks both ends. "10S" has
// three characters, so a reader that assumed two would go wrong in the middle.
std::string Hand() {
  return "AS,KH,QD,JC,10S,9H,8D,7C,6S,5H,4D,3C,2S";
}

// The values mix their JSON types on purpose: "Win" and one bonus are quoted, the rest are plain,
// and both forms must read. The item's id 12 is matched against the bundle ids of the catalogue
// below, and the score's 900 becomes the experience held before the game.
const char* kGameOver =
    R"({"Win":"True","IsPremium":false,"Rewards":{"Coins":{"Base":100,"SheeshaBonus":"5","PremiumBonus":7,)"
    R"("Total":112},"Crystals":{"Base":2,"SheeshaBonus":0,"PremiumBonus":1,"Total":3},"XP":{"Base":40,)"
    R"("PremiumBonus":4,"Total":44},"Item":{"Id":12,"Type":"bundle"}},"Score":{"XP":900}})";

// The number 12 appears three times: as a reward id with bundle 3, then as the bundle of rewards
// 40 and 41. Searching by bundle, room by room, gives 40; a search by reward id would stop at the
// first entry, and one that kept the last match would give 41. The league's 5 and 15 lead to the
// points checked with the sheet.
void ArenaCatalogue() {
  auto reward = [](int id, int bundle) {
    RewardBO r;
    r.rewardID = id;
    r.BundleID = bundle;
    return r;
  };
  GameDataBO first;
  first.rotatingGames.emplace();
  first.rotatingGames->resize(2);
  (*first.rotatingGames)[0].rewards = {reward(12, 3)};
  (*first.rotatingGames)[1].rewards = {reward(40, 12)};
  GameDataBO second;
  second.rotatingGames.emplace(1);
  (*second.rotatingGames)[0].rewards = {reward(41, 12)};
  UserPrefs::GameData.Rotating = std::vector<GameDataBO>{first, second};
  GameDataBO league;
  league.LeagueData.emplace();
  league.LeagueData->gameParameters.emplace();
  league.LeagueData->gameParameters->entryPoints = 5;
  league.LeagueData->gameParameters->winPoints = 15;
  UserPrefs::GameData.League = league;
}

// Frames pushed by the loopback server pass through the real socket client and frame parser to the
// decoder, which updates the shared UserPrefs and raises UI codes. The fixture's observer records
// each code together with what the current probe reads at that instant. A test sets up the table,
// clears the record, pushes its text and then compares the record and the stored state. The error
// and Wrap tests call the decoder directly and need no socket.
class KolvisaUILayerTest : public ::testing::Test {
 protected:
  KolvisaUILayerTest() {
    platform::Resources::SetRoot(TestEngine::GameResources());
    UserPrefs::SetMemberId(kOwnId);
    testing_support::AddFrameParser();
    decoder = &testing_support::AddTagged<KolvisaUILayer>("KolvisaUIMessage", "KolvisaUIMessage");
    testing_support::AddTagged<Lobby>("LobbyParser", "Lobby");
    // The probe is looked up at each raise, so a test can exchange it between pushes without
    // adding another observer, which would record the codes twice.
    KolvisaUILayer::OnUIMessageChange.Add([this](int code) {
      raised.push_back({code, probe ? probe() : ""});
    });
  }

  void Connect() {
    client = testing_support::ConnectSocketClient(engine, server);
    ASSERT_NE(client, nullptr);
  }

  // Pushes `text` and runs until `count` codes were raised, then a few frames more, so a code
  // raised too many is seen too.
  void PushAndWait(const std::string& text, std::size_t count) {
    server.Push(text);
    // With a count of 0 this ends as soon as the server has pushed its text, so the 0.2 seconds
    // that follow are also the time in which a frame that raises nothing gets decoded. The count
    // includes codes already recorded, so callers clear the list first.
    engine.RunUntil([&] { return server.PushedAll() && raised.size() >= count; }, 5);
    engine.RunUntil([] { return false; }, 0.2);
  }

  TestEngine engine;
  platform::ConsoleCapture console;
  testing_support::LoopbackGameServer server;
  ClientManager* client = nullptr;
  KolvisaUILayer* decoder = nullptr;
  std::vector<Raised> raised;
  std::function<std::string()> probe;
};

TEST_F(KolvisaUILayerTest, ServerFramesBecomeTableStateAndUICodes) {
  Connect();
  struct Row {
    const char* name;
    std::function<void()> before;
    std::string frames;
    std::function<std::string()> probe;
    std::vector<Raised> expected;
    std::function<void()> after;
  };
  // Built with the record's own Serialize, so the taunt row checks a round trip: members 1 and 3
  // and type 208 must come back unchanged.
  const std::string taunt = TauntMessageBO{1, 3, 208}.Serialize();
  const std::vector<Row> rows{
      {"header 851 for a new game",
       [] { UserPrefs::CurrentGame.reset(); },
       "500,-10,851,0,0,Waiting;",
       [] {
         // During the raise the type reads 800 and the mode is NONE; 801 and ROTATING are there
         // when the row ends. A listener to -10 must not rely on the final type or mode.
         return std::to_string(static_cast<int>(UserPrefs::GameSettings.gameType)) + " " +
                std::string(UserPrefs::GameSettings.gameMode == Mode::NONE ? "NONE" : "set");
       },
       {{-10, "800 NONE"}},
       [] {
         EXPECT_EQ(Game().GameId, 500);
         EXPECT_EQ(UserPrefs::GameSettings.GameId, 500);
         EXPECT_EQ(UserPrefs::GameSettings.GameStatus, "Waiting");
         EXPECT_EQ(static_cast<int>(UserPrefs::GameSettings.gameType), 801);
         EXPECT_EQ(UserPrefs::GameSettings.gameMode, Mode::ROTATING);
       }},
      {"headers 854 and 857 only set the ids",
       [] { UserPrefs::CurrentGame.reset(); },
       "600,-10,854,0,0,A;601,-10,857,0,0,B;",
       nullptr,
       {},
       [] {
         // The first header finds no game and stores 600. The second, for 601, finds ids in place
         // and leaves them, so the first one wins. Neither header fills in the status or the mode.
         EXPECT_EQ(Game().GameId, 600) << "857 finds the ids set";
         EXPECT_EQ(UserPrefs::GameSettings.GameId, 600);
         EXPECT_EQ(UserPrefs::GameSettings.GameStatus, "");
         EXPECT_EQ(UserPrefs::GameSettings.gameMode, Mode::NONE);
       }},
      {"seats with the own id",
       [] { AtTable(77, false, 0); },
       "77,6,11,4711,13,0;",
       nullptr,
       {{6, ""}},
       [] {
         EXPECT_TRUE(Game().PlayerSit);
         EXPECT_EQ(Game().PlayerSeat, 1);
         // Each entry is the seat number minus the own seat, folded into 0 to 3, so the own seat
         // comes out as 0. With own seat 1, seat 0 gives -1, which folds to 3, and seats 1, 2 and
         // 3 give 0, 1 and 2.
         EXPECT_EQ(Game().CurrentMembersDetail.localSeats, (std::array<int, 4>{3, 0, 1, 2}));
         EXPECT_EQ(Game().PlayerState.GetPlayersIds(), (std::array<int, 4>{11, 4711, 13, 0}));
         // An id of 0 marks a free seat, so the fourth state is false.
         EXPECT_EQ(Game().PlayerState.GetSeatStates(), (std::array<bool, 4>{true, true, true, false}));
       }},
      {"seats without the own id",
       [] {
         AtTable(77, true, 2);
         // Gives seat 0 an earlier occupant, to show that the old id is kept as the previous one
         // when 11 replaces it.
         Game().PlayerState.Player0ID = 9;
       },
       "77,6,11,12,13,14;",
       nullptr,
       {{6, ""}},
       [] {
         EXPECT_FALSE(Game().PlayerSit);
         // Without the own id in the frame the player no longer sits, but the seat number stays at
         // 2 and the table is still turned by it. Code that acts for the player must therefore
         // test PlayerSit and not the seat alone.
         EXPECT_EQ(Game().PlayerSeat, 2);
         EXPECT_EQ(Game().CurrentMembersDetail.localSeats, (std::array<int, 4>{2, 3, 0, 1}));
         EXPECT_EQ(Game().PlayerState.PreviousPlayer0ID, 9);
       }},
      {"a hand is announced twice",
       [] { AtTable(77, true, 0); },
       "77,7,0, " + Hand() + ";",
       nullptr,
       {{7, ""}, {7, ""}},
       [] {
         // One hand frame raises code 7 twice, so whatever listens must give the same result when
         // run again.
         EXPECT_EQ(Game().Cards.Seat0Cards[0], "AS") << "trimmed";
         EXPECT_EQ(Game().Cards.Seat0Cards[12], "2S");
         EXPECT_EQ(Game().Cards.showSeat, 0);
       }},
      {"a bid request moves the active seat after the raise",
       [] {
         AtTable(77, true, 0);
         Game().ActiveSeat = 3;
       },
       "77,21,1,7;",
       [] { return std::to_string(Game().ActiveSeat); },
       {{21, "3"}},
       [] {
         // The probe saw 3 during the raise and the seat is 1 only now, so a listener to a bid
         // takes the seat from BetRequest. The play request in the next row does the opposite: its
         // probe already reads the new seat 2 and the trimmed suit "H".
         EXPECT_EQ(Game().ActiveSeat, 1);
         EXPECT_EQ(Game().BetRequest.SeatNo, 1);
         EXPECT_EQ(Game().BetRequest.MinimumBet, 7);
       }},
      {"a play request for the own seat",
       [] { AtTable(77, true, 2); },
       "77,22,2, H ;",
       [] { return std::to_string(Game().ActiveSeat) + Game().Cards.ActiveDeck; },
       {{22, "2H"}},
       nullptr},
      {"a played card of another game",
       [] { AtTable(76, true, 0); },
       "77,41,2,QS;",
       nullptr,
       {},
       [] { EXPECT_EQ(Game().Cards.Seat2CardPlayed, ""); }},
      {"a played card of this game",
       [] { AtTable(77, true, 0); },
       "77,41,2,QS;",
       nullptr,
       {{41, ""}},
       [] {
         // The row before pushes the same frame while table 76 is live: the card stays empty and
         // no code is raised, since the frame's first field must match the live game.
         EXPECT_EQ(Game().Cards.Seat2CardPlayed, "QS");
         EXPECT_EQ(Game().Cards.activeSeat, CardsBO::ActiveSeat::Seat2);
       }},
      {"a winning bid without a suit",
       [] {
         AtTable(77, true, 0);
         Game().BetRequest.Seat1Bet = 8;
       },
       "77,5,1,9,0;",
       nullptr,
       {},
       [] {
         // The last field is 0, no suit yet, so the bid is stored without a code being raised. The
         // seat's earlier bet of 8 is cleared to 0 at the same time.
         EXPECT_EQ(Game().KolvisaDetails.SeatNo, 1);
         EXPECT_EQ(Game().KolvisaDetails.TurnsBetted, 9);
         EXPECT_EQ(Game().BetRequest.Seat1Bet, 0);
       }},
      {"a finished trick clears the played cards after the raise",
       [] {
         AtTable(77, true, 0);
         Game().Cards.Seat0CardPlayed = "AS";
       },
       "77,87,4;",
       [] { return Game().Cards.Seat0CardPlayed; },
       {{87, "AS"}},
       [] {
         // The probe still read "AS", so a screen can use the trick's cards while it handles code
         // 87. After the raise they are gone, and a listener that needs them later has to copy
         // them.
         EXPECT_EQ(Game().Cards.Seat0CardPlayed, "");
         EXPECT_EQ(Game().TurnsRecord.RoundNumJustDone, 4);
       }},
      {"the watchers",
       [] {
         AtTable(77, true, 0);
         Game().SpectatorIDs = {5, 6};
       },
       "77,10,2,6,8;",
       nullptr,
       {{10, ""}},
       [] {
         EXPECT_EQ(Game().SpectatorNum, 2);
         // The new list replaces the old one: 5 is gone, 6 stays and 8 is new. The 2 in front of
         // the ids is stored as the number of watchers and is not itself an id.
         EXPECT_EQ(Game().SpectatorIDs, (std::vector<int>{6, 8}));
       }},
      {"ready flags",
       [] { AtTable(77, true, 0); },
       "77,16,1,1,0,1;",
       nullptr,
       {{16, ""}},
       [] {
         // The flags follow seat order, so 1,1,0,1 leaves seat 2 not ready, and one such seat is
         // enough to keep AllReady false.
         EXPECT_EQ(Game().ReadyState.Player2ReadyState, ReadyStatesBO::ReadyStates::NOT_READY);
         EXPECT_EQ(Game().ReadyState.Player3ReadyState, ReadyStatesBO::ReadyStates::READY);
         EXPECT_FALSE(Game().ReadyState.AllReady);
       }},
      {"scores",
       [] { AtTable(77, true, 0); },
       "77,3,12,9,31;",
       nullptr,
       {{3, ""}},
       [] {
         // The last of the three numbers is the score to win and goes to the settings; the first
         // two are the teams' scores and are stored twice, in the list under "0" and in the two
         // team fields.
         EXPECT_EQ(UserPrefs::GameSettings.WinScore, 31);
         EXPECT_EQ(Game().ScoreSheet.TeamScores.at("0"), (std::vector<int>{12, 9}));
         EXPECT_EQ(Game().ScoreSheet.BlueTeamScore, 12);
         EXPECT_EQ(Game().ScoreSheet.RedTeamScore, 9);
       }},
      {"chat without and with a seat",
       [] { AtTable(77, true, 0); },
       "77,69,Nadia,hello;77,69,Omar,hi,2;",
       [] { return Game().ChatMessage.ScreenName + std::to_string(Game().ChatMessage.seatID); },
       {{69, "Nadia-1"}, {69, "Omar2"}},
       nullptr},
      {"a new member's data",
       [] { AtTable(77, true, 0); },
       "77,30,x,4712," +
           Base64(
               R"({"QuorinLevel":"12","MemberImage":"pic.png","IsPremium":"True","DisplayName":"Nadia"})") +
           ";",
       nullptr,
       {{30, ""}},
       [] {
         // Ends this check before the first element is read if the list is empty. The level "12"
         // and the flag "True" arrive as quoted text and must still read as a number and a
         // boolean.
         ASSERT_EQ(Game().MinimumMemebersDetail.size(), 1u);
         const MinMemberDataBO& member = Game().MinimumMemebersDetail[0];
         EXPECT_EQ(member.memberID, 4712);
         EXPECT_EQ(member.level, 12);
         EXPECT_EQ(member.imageURL, "pic.png");
         EXPECT_TRUE(member.isVIP);
         EXPECT_EQ(member.displayName, "Nadia");
       }},
      {"the game over while seated",
       [] {
         AtTable(77, true, 0);
         // Loaded after the loop has emptied the game data, so the item and the league points have
         // something to be looked up in.
         ArenaCatalogue();
       },
       "77,120,x," + Base64(kGameOver) + ";",
       nullptr,
       {{118, ""}},
       [] {
         const GameOverSheetBO& sheet = Game().GameOverSheet;
         // Frame 120 comes out as UI code 118, and the game's id is zeroed while the game object
         // stays, so the results screen can still read the sheet.
         EXPECT_EQ(Game().GameId, 0);
         EXPECT_TRUE(sheet.isWIN);
         EXPECT_EQ(sheet.sheeshaCoinsBonus, 5);
         EXPECT_EQ(sheet.totalCoins, 112);
         EXPECT_EQ(sheet.TotalCr, 3);
         EXPECT_EQ(sheet.TotalXP, 44);
         EXPECT_EQ(sheet.beforeXP, 900);
         ASSERT_TRUE(sheet.itemRewards.has_value());
         ASSERT_EQ(sheet.itemRewards->size(), 1u);
         EXPECT_EQ((*sheet.itemRewards)[0].rewardID, 40) << "the first bundle 12, room by room";
         // A win brings the win points less the entry, 15 - 5 = 10; a loss costs the entry, -5.
         // Both are worked out whichever way the game went.
         EXPECT_EQ(sheet.winLP, 10);
         EXPECT_EQ(sheet.loseLP, -5);
       }},
      {"the game over while watching",
       [] { AtTable(77, false, 0); },
       "77,120,x," + Base64(kGameOver) + ";",
       nullptr,
       {{118, ""}},
       [] {
         EXPECT_EQ(Game().GameId, 0);
         // The same sheet says "True", yet a watcher is not recorded as a winner.
         EXPECT_FALSE(Game().GameOverSheet.isWIN);
         EXPECT_FALSE(Game().GameOverSheet.itemRewards.has_value());
       }},
      {"a taunt",
       [] { AtTable(77, true, 0); },
       "77,6969,4712," + taunt + ";",
       nullptr,
       {{6969, ""}},
       [] {
         EXPECT_EQ(Game().TauntMessage.fromMember, 1);
         EXPECT_EQ(Game().TauntMessage.toMember, 3);
         EXPECT_EQ(Game().TauntMessage.tauntType, 208);
       }},
      {"voice on and off",
       [] { AtTable(77, true, 0); },
       "77,7063,1;77,7063,0;",
       nullptr,
       {{7063, ""}},
       nullptr},
      {"the friendly stakes",
       [] { AtTable(77, true, 0); },
       "77,931,a,b,c,500,900;",
       nullptr,
       {{931, ""}},
       [] {
         ASSERT_TRUE(UserPrefs::GameData.Friendly.has_value());
         // The stakes are the fourth and fifth values after the code; the letters before them show
         // that the earlier fields are not read as stakes.
         EXPECT_EQ(UserPrefs::GameData.Friendly->EntryGL, 500);
         EXPECT_EQ(UserPrefs::GameData.Friendly->WinGL, 900);
       }},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // Shared state is emptied before the row prepares its own, so nothing leaks from the row
    // above. The record is cleared after that preparation and the probe is set before the push,
    // because codes can be raised as soon as the text arrives.
    UserPrefs::GameSettings = {};
    UserPrefs::CurrentGame.reset();
    UserPrefs::GameData = {};
    row.before();
    raised.clear();
    probe = row.probe;
    PushAndWait(row.frames, row.expected.size());
    EXPECT_EQ(raised, row.expected);
    // The check after the row may be null where the codes and the probe already say everything; a
    // null probe records an empty text.
    if (row.after) row.after();
  }
}

// The table never stays open after the server ended the game: a sheet lacking a reward group
// reads that group as zeros, and one that does not read at all leaves the sheet empty; either is
// one log line.
TEST_F(KolvisaUILayerTest, AGameOverEndsTheGameWhateverItsSheetHolds) {
  Connect();
  const std::string coins = R"("Coins":{"Base":100,"SheeshaBonus":5,"PremiumBonus":7,"Total":112})";
  const std::string crystals = R"("Crystals":{"Base":2,"SheeshaBonus":0,"PremiumBonus":1,"Total":3})";
  const std::string xp = R"("XP":{"Base":40,"PremiumBonus":4,"Total":44})";
  // Wraps the given reward groups in an otherwise good sheet, so each case spoils one thing and
  // the win and the score still read.
  auto sheet = [](const std::string& rewards) {
    return Base64(R"({"Win":"True","IsPremium":false,"Rewards":{)" + rewards + R"(},"Score":{"XP":900}})");
  };
  struct Case {
    const char* name;
    std::string field3;
    long coins, crystals, xp;  // the totals read
    bool win;
    // Two broken groups still make a single warning, with the parts joined by "; ", as the case
    // with groups that are not objects expects.
    const char* logged;  // a fragment of the one warning, or null for none
  };
  const std::vector<Case> cases{
      {"every group", sheet(coins + "," + crystals + "," + xp), 112, 3, 44, true, nullptr},
      {"no coins", sheet(crystals + "," + xp), 0, 3, 44, true, "\"Coins\" is missing"},
      {"no crystals", sheet(coins + "," + xp), 112, 0, 44, true, "\"Crystals\" is missing"},
      {"no experience", sheet(coins + "," + crystals), 112, 3, 0, true, "\"XP\" is missing"},
      {"groups that are not objects", sheet(R"("Coins":5,"Crystals":[1],)" + xp), 0, 0, 44, true,
       "\"Coins\" is not an object; JSON key \"Crystals\" is not an object"},
      {"a group with an unreadable value", sheet(R"("Coins":{"Base":"many"},)" + crystals + "," + xp), 0, 3,
       44, true, "\"Base\" is not a 32-bit integer"},
      {"no rewards at all", Base64(R"({"Win":"True","IsPremium":false,"Score":{"XP":900}})"), 0, 0, 0, true,
       "\"Rewards\" is missing"},
      {"JSON that does not read", Base64("{\"Win\":"), 0, 0, 0, false, "did not read"},
      {"not Base64", "%%%", 0, 0, 0, false, "did not read"},
      {"no sheet field", "", 0, 0, 0, false, "did not read"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    AtTable(77, true, 0);
    Game().GameOverSheet.totalCoins = 999;  // left by nothing: the sheet is read afresh
    raised.clear();
    // The log is emptied for each case, so the count of warnings below belongs to this sheet
    // alone.
    console.Clear();
    // The case without a sheet also drops the comma before it, so the frame is one field shorter,
    // rather than ending in an empty field.
    PushAndWait(c.field3.empty() ? "77,120,x;" : "77,120,x," + c.field3 + ";", 1);
    // A sheet that cannot be read must still raise the code and zero the id; otherwise the player
    // would be left at a table the server has closed.
    EXPECT_EQ(raised, (std::vector<Raised>{{118, ""}}));
    EXPECT_EQ(Game().GameId, 0);
    const GameOverSheetBO& read = Game().GameOverSheet;
    EXPECT_EQ(read.totalCoins, c.coins);
    EXPECT_EQ(read.TotalCr, c.crystals);
    EXPECT_EQ(read.TotalXP, c.xp);
    // A missing reward group does not cost the win, because "Win" is read apart from the groups. A
    // text that cannot be read at all leaves it false.
    EXPECT_EQ(read.isWIN, c.win);
    EXPECT_FALSE(console.Contains("Dropped an unreadable frame"));
    // Exactly one warning for a damaged sheet and none for a complete one, where the expected
    // fragment is null.
    EXPECT_EQ(console.Count("KolvisaUILayer: the game-over sheet"), c.logged ? 1 : 0);
    if (c.logged) {
      EXPECT_TRUE(console.Contains(c.logged));
    }
  }
}

TEST_F(KolvisaUILayerTest, ACancelledOrEndedHandIsAnsweredWithTheNextHand) {
  Connect();
  AtTable(77, true, 0);
  PushAndWait("77,97;77,93;", 2);
  EXPECT_EQ(raised, (std::vector<Raised>{{97, ""}, {93, ""}}));
  // The codes are raised before the answers have travelled back, so the server's list needs a wait
  // of its own.
  ASSERT_TRUE(engine.RunUntil([this] { return server.Frames().size() >= 2; }, 5));
  // Both frames get the same answer, one each; a third entry would mean that a hand was asked for
  // twice.
  EXPECT_EQ(server.Frames(), (std::vector<std::string>{"77,40,0", "77,40,0"}));
}

TEST_F(KolvisaUILayerTest, AVipHeaderAsksForComputerPlayersOnlyWhenTheyWereChosen) {
  Connect();
  for (const int kivras : {0, 1}) {
    SCOPED_TRACE(kivras);
    // Without a current game the header counts as a new one, so the second turn is decoded like
    // the first.
    UserPrefs::CurrentGame.reset();
    UserPrefs::GameSettings = {};
    UserPrefs::GameSettings.isPremiumAddKivras = kivras;
    // The server keeps the first turn's frames, so this turn's are taken from this position
    // onward.
    const std::size_t sentBefore = server.Frames().size();
    bool sentAtRaise = false;
    // Looks for the logged send while the code is being raised, which a check after the push could
    // not tell apart from a send that follows the raise. It refers to this turn's variables, so
    // each turn installs its own before pushing.
    probe = [&] {
      sentAtRaise = console.Contains("SENDING ::: 900,63,1*,900,63,2*900,63,3*900,68,0*");
      return std::string();
    };
    raised.clear();
    PushAndWait("900,-10,855,0,0,Waiting;", 1);
    EXPECT_EQ(raised, (std::vector<Raised>{{-10, ""}}));
    // Gives the sent frames time to reach the server; in the turn with 0 this is what makes the
    // empty list meaningful.
    engine.RunUntil([] { return false; }, 0.3);
    const std::vector<std::string> frames = server.Frames();
    const std::vector<std::string> sent(frames.begin() + static_cast<long>(sentBefore), frames.end());
    if (kivras == 1) {
      EXPECT_TRUE(sentAtRaise) << "written in one send before the raise";
      // The server splits at "*"; the "," after the first frame leads the second.
      EXPECT_EQ(sent, (std::vector<std::string>{"900,63,1", ",900,63,2", "900,63,3", "900,68,0"}));
    } else {
      EXPECT_TRUE(sent.empty());
    }
    // The mode is set in both turns; the choice of computer players decides only whether the
    // frames are sent.
    EXPECT_EQ(UserPrefs::GameSettings.gameMode, Mode::VIP);
  }
}

// Frames go straight to the decoder here, already split into fields. That allows the list
// "4461;8802" as one field, although ";" ends a frame in the pushed text of the other tests.
TEST_F(KolvisaUILayerTest, ErrorFramesShowTheirDialogAndLeaveTheTable) {
  // Stands before the first error frame, so the dialogs have a root to open under.
  testing_support::CreateDialogueRoot();
  GameManager& manager = SceneObject::Create("GameManager").AddComponent<GameManager>();
  using State = GameManager::GameState;
  struct Case {
    int member;
    SocketFrame frame;
    const char* message;  // null: no dialog
    State after;
  };
  // Code 220 concerns only the members it lists. Member 46 is not one of them, though "46" occurs
  // inside "4461", so the ids must be compared whole and not searched for as text. The last three
  // rows must change nothing: a frame too short to hold a code, a code that is not a number, and a
  // number with no dialog of its own.
  const std::vector<Case> cases{
      {kOwnId, {"77", "25", "211", "x"}, "FAILED_JOING_GAME", State::GAMESELECTIONSCREEN},
      {kOwnId, {"77", "25", "222", "x"}, "TXT_ANOTHER_ACTIVE_CONNECTION", State::LOGINSCREEN},
      {kOwnId, {"77", "25", "224", "x"}, "server_shutdown", State::GAMESELECTIONSCREEN},
      {46, {"77", "25", "220", "4461;8802"}, nullptr, State::GAMEPLAYSCCREEN},
      {4461, {"77", "25", "220", "4461;8802"}, "TXT_MISSED_TURNS", State::GAMESELECTIONSCREEN},
      {8802, {"77", "25", "220", "4461;8802"}, "TXT_MISSED_TURNS", State::GAMESELECTIONSCREEN},
      {kOwnId, {"77", "25"}, nullptr, State::GAMEPLAYSCCREEN},
      {kOwnId, {"77", "25", "2x1", "x"}, nullptr, State::GAMEPLAYSCCREEN},
      {kOwnId, {"77", "25", "212", "x"}, nullptr, State::GAMEPLAYSCCREEN},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.frame.size() > 3 ? c.frame[2] + " " + c.frame[3] + " for " + std::to_string(c.member)
                                    : std::to_string(c.frame.size()) + " fields");
    // Removes the dialog of the case before, and the frame that follows lets the removal take
    // effect; otherwise the count of one dialog below would fail.
    for (GenericDialogueBox* box : platform::Scene::FindObjectsOfType<GenericDialogueBox>())
      platform::Scene::Destroy(&box->object());
    engine.RunFrames(1);
    // Each case starts signed in, in play, seated at table 77 and with a reconnect to 77 pending,
    // so any of these that differs afterwards was changed by the frame.
    UserPrefs::SetMemberId(c.member);
    UserPrefs::LogInApproved = 1;
    manager.SetCurrentGameState(State::GAMEPLAYSCCREEN);
    AtTable(77, true, 1);
    UserPrefs::ReconnectRequest.GameID = 77;

    EXPECT_NO_THROW(decoder->UIMessagesParser(c.frame));
    engine.RunFrames(3);

    const auto boxes = platform::Scene::FindObjectsOfType<GenericDialogueBox>();
    const bool acted = c.message != nullptr;
    EXPECT_EQ(manager.GetCurrentGameState(), c.after);
    EXPECT_EQ(Game().GameId, acted ? 0 : 77) << "the live table is reset only when acted on";
    // Of these errors, 224 alone drops the pending reconnect; after the others the request for
    // table 77 is still there.
    EXPECT_EQ(UserPrefs::ReconnectRequest.GameID, c.frame.size() > 2 && c.frame[2] == "224" ? 0 : 77);
    if (!acted) {
      EXPECT_TRUE(boxes.empty());
      // The remaining checks read the dialog, and an ignored frame has none.
      continue;
    }
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0]->Title->Text(), platform::Localization::Get("ERROR"));
    EXPECT_EQ(boxes[0]->Message->Text(), platform::Localization::Get(c.message));
    std::vector<std::string> shown;
    // The dialog's button list may hold null entries and hidden buttons, so the visible ones are
    // gathered by name; OK must be the only one.
    for (const auto& button : boxes[0]->_buttons)
      if (button && button->object().activeSelf()) shown.push_back(button->object().name());
    EXPECT_EQ(shown, (std::vector<std::string>{
                         std::string(GenericDialogueBox::ButtonName(GenericDialogueBox::ButtonType::OK))}));
    // Being replaced by another connection also withdraws the sign-in approval; the errors that
    // lead back to the game selection keep it.
    EXPECT_EQ(UserPrefs::LogInApproved, c.after == State::LOGINSCREEN ? 0 : 1);
  }
}

TEST_F(KolvisaUILayerTest, WrapFoldsIntoTheClosedRange) {
  struct Case {
    int x, lower, upper, expected;
  };
  // The range counts both ends, so 0..3 has width 4: -1 gives 3 and 5 gives 1. For -9 in 1..4, the
  // distance from the lower end is -10, which folds to 2, and 1 + 2 = 3. The full int range has a
  // width that no int can hold and must return its value unchanged. A range whose upper end lies
  // below its lower one gives the lower end, here 3.
  for (const Case& c : {Case{-1, 0, 3, 3}, Case{5, 0, 3, 1}, Case{2, 0, 3, 2}, Case{-9, 1, 4, 3},
                        Case{2147483647, -2147483647 - 1, 2147483647, 2147483647}, Case{7, 3, 2, 3}}) {
    EXPECT_EQ(KolvisaUILayer::Wrap(c.x, c.lower, c.upper), c.expected)
        << c.x << " in " << c.lower << ".." << c.upper;
  }
}

}  // namespace

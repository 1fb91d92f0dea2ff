// The protocol trace (one console line a game-socket frame, stamped with the local wall clock;
// the "[ServerApi]: " lines) and the names of game-socket frames.
#include "services/LogManager.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "core/UserPrefs.h"
#include "core/records/GameRecords.h"
#include "core/records/MemberRecords.h"
#include "platform/engine/Console.h"
#include "platform/engine/SceneObject.h"
#include "tests/support/TestEngine.h"

namespace {

using platform::ConsoleCapture;
using platform::ConsoleLine;
using platform::LogLevel;
using testing_support::TestEngine;

// Collects the texts and checks on the way that each line has the plain Log level. EXPECT is used
// because ASSERT needs a function returning void.
std::vector<std::string> Texts(const ConsoleCapture& console) {
  std::vector<std::string> texts;
  for (const ConsoleLine& line : console.Lines()) {
    EXPECT_EQ(line.level, LogLevel::Log);
    texts.push_back(line.text);
  }
  return texts;
}

// Counts matches that do not overlap, since the search resumes after the whole match: "aa" occurs
// twice in "aaaa". The part must not be empty, or the search would never move on.
int Occurrences(const std::string& text, const std::string& part) {
  int count = 0;
  for (auto at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size())) ++count;
  return count;
}

// Checks the stamp across midnight. Nine hours after 15:00:00 is 00:00:00 on the next day, and a
// further 65.7 seconds give 00:01:05, with the fraction cut off, not rounded up to 06. The date
// changes to 01/02, with the month first.
TEST(LogManager, EachFrameIsOneConsoleLineStampedWithLocalTime) {
  TestEngine engine;  // local clock: 2026-01-01 15:00:00
  ConsoleCapture console;

  LogManager::LogSocketRequest("-10,900,48213,1200,1");
  engine.AdvanceClock(3600 * 9 + 65.7);
  LogManager::LogSocketResponse("9071,41,2,QS,0");

  EXPECT_EQ(Texts(console), (std::vector<std::string>{
                                "01/01/2026 15:00:00 LogSocketCommand: [SEND] -10,900,48213,1200,1",
                                "01/02/2026 00:01:05 LogSocketCommand: [RECEIVE] 9071,41,2,QS,0",
                            }));
  // Frames go to the console alone. The "[ServerApi]: " lines tested further down do reach the
  // in-app log.
  EXPECT_EQ(UserPrefs::DataToEmail.Text(), "");
}

// The frame is appended untouched: empty fields, a line break and "{0}" pass through, so it must
// not be used as a format string. The flag picks the tag, true for SEND and false for RECEIVE.
TEST(LogManager, TheFrameIsWrittenAsGiven) {
  TestEngine engine;
  for (const std::string frame : {"", "a,,b,", "bad\nframe {0}"}) {
    EXPECT_EQ(LogManager::SocketCommandLine(frame, false),
              "01/01/2026 15:00:00 LogSocketCommand: [RECEIVE] " + frame);
    EXPECT_EQ(LogManager::SocketCommandLine(frame, true),
              "01/01/2026 15:00:00 LogSocketCommand: [SEND] " + frame);
  }
}

// Two threads write 50 lines each at the same time. Finding both full counts shows that no line
// was lost or mixed into another; the order between the threads is left open. The clock is not
// moved, so the stamp is the same throughout.
TEST(LogManager, TheReceiveThreadMayWriteLines) {
  TestEngine engine;
  ConsoleCapture console;
  std::thread receiver([] {
    for (int i = 0; i < 50; ++i) LogManager::LogSocketResponse("-10,-911");
  });
  for (int i = 0; i < 50; ++i) LogManager::LogSocketRequest("-10,-911");
  // The join must come before the counts, or lines from the other thread could still be on their
  // way.
  receiver.join();
  EXPECT_EQ(console.Count("01/01/2026 15:00:00 LogSocketCommand: [RECEIVE] -10,-911"), 50);
  EXPECT_EQ(console.Count("01/01/2026 15:00:00 LogSocketCommand: [SEND] -10,-911"), 50);
}

}  // namespace

// The call is a plain function pointer, so the lambdas in the table must capture nothing. The line
// is the complete expected text, prefix included.
struct ServiceLineCase {
  const char* name;
  void (*write)();
  const char* line;
};

// GoogleTest finds this function through the type's namespace and uses it to print a parameter.
// Without it a failure would show the raw bytes of the struct.
static void PrintTo(const ServiceLineCase& c, std::ostream* os) {
  *os << c.name;
}

class LogManagerServiceLines : public ::testing::TestWithParam<ServiceLineCase> {};

// A new manager prints the lines; switched off, they reach the in-app log only.
TEST_P(LogManagerServiceLines, GoToTheInAppLogJoinedWithoutSeparators) {
  TestEngine engine;
  // The reference is kept because the console switch belongs to the component, while the log calls
  // themselves are static.
  auto& manager = platform::SceneObject::Create("LogManager").AddComponent<LogManager>();
  const std::string line = GetParam().line;
  // The loop value is only the expected result. The first pass relies on a new manager having its
  // switch on, and the end of that pass turns it off for the second.
  for (const bool console : {true, false}) {
    ConsoleCapture captured;
    UserPrefs::DataToEmail.Replace("");

    GetParam().write();

    // The entry must end with the line itself, with no newline after it, and the comma and tab in
    // front show that the message starts exactly there. The count below rules out a second copy in
    // the log.
    EXPECT_TRUE(UserPrefs::DataToEmail.Text().ends_with(",\t" + line)) << UserPrefs::DataToEmail.Text();
    EXPECT_EQ(Occurrences(UserPrefs::DataToEmail.Text(), line), 1);
    EXPECT_EQ(Texts(captured), console ? std::vector<std::string>{line} : std::vector<std::string>{});
    manager.showInConsole = false;
  }
}

// The expected lines show plain joining: prefix, then channel, then text. For a request the method
// stands where the channel would be, so "GET" runs straight into the address. The last lambda
// supplies the test names, which must be unique and made of letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(
    Channels, LogManagerServiceLines,
    ::testing::Values(
        ServiceLineCase{"Request", [] { LogManager::LogRequest("https://chat.test/x?a=1", "GET"); },
                        "[ServerApi]: GEThttps://chat.test/x?a=1"},
        ServiceLineCase{"Websocket", [] { LogManager::LogWebsocketStatus("connecting to wss://ws.test/"); },
                        "[ServerApi]: Websocketconnecting to wss://ws.test/"},
        ServiceLineCase{"Chat", [] { LogManager::LogChatSocketStatus("Chat service message received: {}"); },
                        "[ServerApi]: ChatChat service message received: {}"},
        ServiceLineCase{"Friends",
                        [] { LogManager::LogFriendsSocketStatus("Friends service message received: {}"); },
                        "[ServerApi]: FriendsFriends service message received: {}"}),
    [](const auto& p) { return std::string(p.param.name); });

// The in-app log does not depend on the component: no manager object exists here and the line
// still arrives.
TEST(LogManager, ServiceLinesReachTheInAppLogWithoutAManager) {
  TestEngine engine;
  LogManager::LogWebsocketStatus("closed");
  EXPECT_NE(UserPrefs::DataToEmail.Text().find("[ServerApi]: Websocketclosed"), std::string::npos);
}

namespace {

using Args = LogManager::CmdArgs;

// Three states of the current game: one with a game id, no game at all, and a game whose id is
// still 0. Seat lookups work only in the first.
enum class Table { Live, None, NotStarted };

// Seats 0 to 3 map to local seats 2, 3, 0, 1; only three members are announced, so seat 1 (local
// 3) has no member.
void SetTable(Table table) {
  if (table == Table::None) {
    UserPrefs::CurrentGame.reset();
    return;
  }
  // Builds a new game in the optional, so nothing from an earlier table is left in it.
  CurrentGameBO& game = UserPrefs::CurrentGame.emplace();
  game.GameId = table == Table::Live ? 9071 : 0;
  // The index is the seat in the frame and the value is the position in the member list. Seat 2
  // gives 0, which is Sam; seat 0 gives 2, which is Rami; seat 3 gives 1, the member without a
  // name.
  game.CurrentMembersDetail.localSeats = {2, 3, 0, 1};
  MinMemberDataBO sam;
  sam.memberID = 48213;
  sam.displayName = "Sam";
  // The display name is left unset on purpose. Seat 3 is then written "(Player::51002)", with
  // nothing between the colons, and still counts as a seated member.
  MinMemberDataBO noName;
  noName.memberID = 51002;
  MinMemberDataBO rami;
  rami.memberID = 60417;
  rami.displayName = "Rami";
  game.MinimumMemebersDetail = {sam, noName, rami};
}

// Splits at commas and keeps empty fields: "a,,b," gives "a", "", "b" and "". An empty frame gives
// no fields at all rather than one empty field, which is the empty array the first table row
// needs.
std::vector<std::string> Fields(std::string_view frame) {
  std::vector<std::string> fields;
  if (frame.empty()) return fields;
  for (std::size_t start = 0;;) {
    const auto comma = frame.find(',', start);
    // For the last field the comma is npos. The length is then far larger than what remains, and
    // substr cuts it at the end of the frame.
    fields.emplace_back(frame.substr(start, comma - start));
    if (comma == std::string_view::npos) return fields;
    start = comma + 1;
  }
}

// A row gives the frame, the state of the table and the full result. A frame that fails still has
// expected arguments, because those read before the failure are kept.
struct CommandCase {
  const char* frame;  // split at ","; "" is the empty array
  Table table;
  const char* name;
  // For example, "9071,41,2,QS" lacks its last field: gameId, seat, Member: and card are expected
  // here, yet the name is UnknownCommand and the frame is not recognised.
  Args args;
  bool recognised;
};

// Prints the frame in quotes, so that the empty frame is visible in a failure message.
void PrintTo(const CommandCase& c, std::ostream* os) {
  *os << '"' << c.frame << '"';
}

class LogManagerCommandNames : public ::testing::TestWithParam<CommandCase> {};

// Checks the three outputs of GetCmdInfo together: the returned flag, the name and the arguments
// read.
TEST_P(LogManagerCommandNames, NameTheCommandAndItsArguments) {
  TestEngine engine;
  // The table has to be set before the call, because seats are turned into members through the
  // current game.
  SetTable(GetParam().table);
  const std::vector<std::string> fields = Fields(GetParam().frame);
  // Starts with a text that no row expects. A frame that is not recognised must therefore write
  // UnknownCommand over it and cannot just leave the name alone.
  std::string name = "before";
  Args args;

  EXPECT_EQ(LogManager::GetCmdInfo(fields, name, args), GetParam().recognised);
  EXPECT_EQ(name, GetParam().name);
  EXPECT_EQ(args, GetParam().args);
}

// The same frame "9071,41,2,QS,0" is run with both values: with the live table seat 2 becomes Sam,
// without one reading stops after the seat. A recognised row with no table shows a command that
// needs no seat lookup.
constexpr Table kLive = Table::Live;
constexpr Table kNone = Table::None;

// The first field chooses the family: -10 for the lobby, 102 for a visitor, another number for a
// table. Lobby code 911 is a Heartbeat only if the last field is -911; otherwise the fields after
// the member are rejoined with commas as the message. Unlisted codes such as 777 keep their number
// as the name. Surplus fields are ignored, as in the 551 row with "extra". For spectators the
// count sets how many are read: 0 ignores the "111" after it, and 3 with one id present fails.
INSTANTIATE_TEST_SUITE_P(
    Frames, LogManagerCommandNames,
    ::testing::Values(
        // Not a frame.
        CommandCase{"", kLive, "UnknownCommand", {}, false},
        CommandCase{",551,1", kLive, "UnknownCommand", {}, false},
        CommandCase{"x12,1,0", kLive, "UnknownCommand", {}, false},
        CommandCase{"99999999999,1,0", kLive, "UnknownCommand", {}, false},
        // Lobby frames.
        CommandCase{"-10", kLive, "UnknownCommand", {}, false},
        CommandCase{"-10,JOIN,1", kLive, "UnknownCommand", {}, false},
        CommandCase{"-10,911,48213,hello,-911", kLive, "Heartbeat", {}, true},
        CommandCase{"-10,911,48213,hello,world",
                    kLive,
                    "SendToMember",
                    {{"targetMemberId", "48213"}, {"msg", "hello,world"}},
                    true},
        CommandCase{"-10,911,48213,-911,x,,y",
                    kLive,
                    "SendToMember",
                    {{"targetMemberId", "48213"}, {"msg", "-911,x,,y"}},
                    true},
        CommandCase{"-10,911,48213", kLive, "UnknownCommand", {}, false},
        CommandCase{"-10,911,48213,hello", kLive, "UnknownCommand", {}, false},
        CommandCase{"-10,-911", kLive, "Heartbeat", {}, true},
        CommandCase{"-10,-911,1,2", kLive, "Heartbeat", {}, true},
        CommandCase{"-10,777,skipped,a,b", kLive, "777", {{"arg1", "a"}, {"arg2", "b"}}, true},
        CommandCase{"-10,777", kLive, "777", {}, true},
        CommandCase{"-10,551,9071,2,1,secret",
                    kLive,
                    "LobbyRequestJoinGame",
                    {{"gameId", "9071"}, {"seat", "2"}, {"skipPass", "1"}, {"pass", "secret"}},
                    true},
        CommandCase{"-10,551,9071", kLive, "UnknownCommand", {{"gameId", "9071"}}, false},
        CommandCase{"-10,551,9071,2,1,secret,extra",
                    kLive,
                    "LobbyRequestJoinGame",
                    {{"gameId", "9071"}, {"seat", "2"}, {"skipPass", "1"}, {"pass", "secret"}},
                    true},
        CommandCase{"-10,802,48213,Amman,41,1,pw,15,3,800",
                    kLive,
                    "NewFriendlyGame",
                    {{"memberId", "48213"},
                     {"location", "Amman"},
                     {"terminalScore", "41"},
                     {"private", "1"},
                     {"password", "pw"},
                     {"gameTimer", "15"},
                     {"minLevel", "3"},
                     {"gameType", "800"}},
                    true},
        CommandCase{"-10,805,48213,Amman,41,1,pw,15,3,12",
                    kLive,
                    "JoinPremiumGame",
                    {{"memberId", "48213"},
                     {"location", "Amman"},
                     {"terminalScore", "41"},
                     {"private", "1"},
                     {"password", "pw"},
                     {"gameTimer", "15"},
                     {"minLevel", "3"},
                     {"kolvisaGameTypeSettingsId", "12"}},
                    true},
        CommandCase{"-10,804,48213,9071,0,3",
                    kLive,
                    "JoinFriendlyGame",
                    {{"memberId", "48213"}, {"gameId", "9071"}, {"senderSeat", "0"}, {"seat", "3"}},
                    true},
        CommandCase{"-10,903,9071,48213,2",
                    kLive,
                    "ReconnectRequest",
                    {{"gameId", "9071"}, {"memberId", "48213"}, {"seatId", "2"}},
                    true},
        // The visitor identification.
        CommandCase{"102,48213,Sam,1,2,2026,15,4,5,web,1.2.3",
                    kNone,
                    "VisitorIdentification",
                    {{"memberId", "48213"},
                     {"memberName", "Sam"},
                     {"date", "1/2/2026 15:4:5"},
                     {"lobbyVisitorSource", "web"},
                     {"version", "1.2.3"}},
                    true},
        CommandCase{"102,48213,Sam,1,2,2026,15,4",
                    kNone,
                    "UnknownCommand",
                    {{"memberId", "48213"}, {"memberName", "Sam"}},
                    false},
        CommandCase{"102,48213,Sam,1,2,2026,15,4,5,web",
                    kNone,
                    "UnknownCommand",
                    {{"memberId", "48213"},
                     {"memberName", "Sam"},
                     {"date", "1/2/2026 15:4:5"},
                     {"lobbyVisitorSource", "web"}},
                    false},
        // Table frames.
        CommandCase{"9071", kLive, "UnknownCommand", {}, false},
        CommandCase{"9071,play", kLive, "UnknownCommand", {}, false},
        CommandCase{"9071,3,12,30,41",
                    kNone,
                    "GameScores",
                    {{"gameId", "9071"}, {"teamScore1", "12"}, {"teamScore2", "30"}, {"terminalScore", "41"}},
                    true},
        CommandCase{"9071,12,whatever", kNone, "ScoreSheetData", {{"gameId", "9071"}}, true},
        CommandCase{"9071,555,a,b", kNone, "555", {{"gameId", "9071"}, {"arg2", "a"}, {"arg3", "b"}}, true},
        CommandCase{"9071,41,2,QS,0",
                    kLive,
                    "PlayerXPlayedCard",
                    {{"gameId", "9071"},
                     {"seat", "2"},
                     {"Member:", "(Player:Sam:48213)"},
                     {"card", "QS"},
                     {"fastPlay", "0"}},
                    true},
        CommandCase{"9071,41,2,QS,0", kNone, "UnknownCommand", {{"gameId", "9071"}, {"seat", "2"}}, false},
        CommandCase{"9071,41,2,QS,0",
                    Table::NotStarted,
                    "UnknownCommand",
                    {{"gameId", "9071"}, {"seat", "2"}},
                    false},
        CommandCase{"9071,41,7,QS,0", kLive, "UnknownCommand", {{"gameId", "9071"}, {"seat", "7"}}, false},
        CommandCase{"9071,41,-1,QS,0", kLive, "UnknownCommand", {{"gameId", "9071"}, {"seat", "-1"}}, false},
        CommandCase{"9071,41,1,QS,0", kLive, "UnknownCommand", {{"gameId", "9071"}, {"seat", "1"}}, false},
        CommandCase{
            "9071,41,two,QS,0", kLive, "UnknownCommand", {{"gameId", "9071"}, {"seat", "two"}}, false},
        CommandCase{"9071,41,2,QS",
                    kLive,
                    "UnknownCommand",
                    {{"gameId", "9071"}, {"seat", "2"}, {"Member:", "(Player:Sam:48213)"}, {"card", "QS"}},
                    false},
        CommandCase{"9071,68,3",
                    kLive,
                    "PlayerXReady",
                    {{"gameId", "9071"}, {"seat", "3"}, {"Member:", "(Player::51002)"}},
                    true},
        CommandCase{
            "9071,22,0,H",
            kLive,
            "RequestPlayerXPlay",
            {{"gameId", "9071"}, {"playerId", "0"}, {"Member:", "(Player:Rami:60417)"}, {"suit", "H"}},
            true},
        CommandCase{"9071,7,0,AS,KS,QS,JS,TS,9S,8S,7S,6S,5S,4S,3S,2S",
                    kLive,
                    "PlayerXCards",
                    {{"gameId", "9071"},
                     {"playerId", "0"},
                     {"Member:", "(Player:Rami:60417)"},
                     {"card1", "AS"},
                     {"card2", "KS"},
                     {"card3", "QS"},
                     {"card4", "JS"},
                     {"card5", "TS"},
                     {"card6", "9S"},
                     {"card7", "8S"},
                     {"card8", "7S"},
                     {"card9", "6S"},
                     {"card10", "5S"},
                     {"card11", "4S"},
                     {"card12", "3S"},
                     {"card13", "2S"}},
                    true},
        CommandCase{
            "9071,10,2,111,222",
            kNone,
            "SpectatorsList",
            {{"gameId", "9071"}, {"numberOfSpectators", "2"}, {"spectator1", "111"}, {"spectator2", "222"}},
            true},
        CommandCase{"9071,10,0,111",
                    kNone,
                    "SpectatorsList",
                    {{"gameId", "9071"}, {"numberOfSpectators", "0"}},
                    true},
        CommandCase{"9071,10,3,111",
                    kNone,
                    "UnknownCommand",
                    {{"gameId", "9071"}, {"numberOfSpectators", "3"}, {"spectator1", "111"}},
                    false},
        CommandCase{"9071,10,many,111", kNone, "UnknownCommand", {{"gameId", "9071"}}, false},
        CommandCase{"9071,109,48213,9071,4,100,5,0",
                    kNone,
                    "EntryFee",
                    {{"gameId", "9071"},
                     {"memeberId", "48213"},
                     {"gameId", "9071"},
                     {"backgrounId", "4"},
                     {"glAmount", "100"},
                     {"crAmount", "5"},
                     {"lpAmount", "0"}},
                    true}));

// Both lookups follow the same path from seat text to member. Seat 1 leads to position 3 in a list
// of three members, 4 and 7 lie beyond the four seats, and "2 " fails because the whole text has
// to be a number.
TEST(LogManager, TheSeatLookupsNameTheSeatedMember) {
  TestEngine engine;
  SetTable(Table::Live);
  EXPECT_EQ(LogManager::GetMemberIdFromSeat("2"), "(Player:Sam:48213)");
  EXPECT_EQ(LogManager::GetMemberIdFromPlayerId("0"), "(Player:Rami:60417)");
  for (const char* seat : {"1", "4", "7", "-1", "", "2 ", "x"}) {
    EXPECT_EQ(LogManager::GetMemberIdFromSeat(seat), std::nullopt) << seat;
    EXPECT_EQ(LogManager::GetMemberIdFromPlayerId(seat), std::nullopt) << seat;
  }
  // Seat 2 named Sam above, so an empty result now can only come from the missing game.
  SetTable(Table::None);
  EXPECT_EQ(LogManager::GetMemberIdFromSeat("2"), std::nullopt);
}

}  // namespace

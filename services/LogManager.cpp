/*
 * Writes trace lines for network traffic and decodes frames, already split into fields, into a
 * command name and named arguments. GetCmdInfo reads field 0 and picks the lobby or the table
 * decoder; each treats its irregular commands separately, looks the others up in a static table of
 * rows, and numbers the arguments of codes the table lacks. The decoders append to args as they
 * read and finish through Decoded, which sets the name. Socket frames are printed straight to the
 * console, while the "[ServerApi]: " lines pass through Write and the manager's shared builder.
 */
#include "services/LogManager.h"

#include <algorithm>
#include <chrono>
#include <cstddef>

#include "core/GameManager.h"
#include "core/IntegerText.h"
#include "core/UserPrefs.h"
#include "core/records/GameRecords.h"
#include "core/records/MemberRecords.h"
#include "platform/engine/Clock.h"
#include "platform/engine/Console.h"
#include "platform/engine/MainThread.h"
#include "platform/engine/Registry.h"
#include "platform/text/Format.h"

namespace {

using CmdArgs = LogManager::CmdArgs;
using Fields = std::span<const std::string>;

constexpr std::string_view kUnknownCommand = "UnknownCommand";
constexpr int kLobbyFrame = -10;
// Met in two places: as a lobby command code in field 1, and in field 4 of a 911 frame. Both
// decode to the name "Heartbeat".
constexpr int kHeartbeat = -911;

// A command whose arguments are the fields from field 2 on, one key each; `member` puts the
// "Member:" pair of field 2's seat right after field 2's pair.
struct Row {
  int code;
  std::string_view name;
  std::vector<std::string_view> keys;
  // When set, a seat in field 2 that cannot be resolved to a member fails the whole row.
  bool member = false;
};

// Gives the first row with that code, or null. The pointer leads into the vector passed in; the
// callers pass the static tables, so it stays valid after the call.
const Row* FindRow(const std::vector<Row>& rows, int code) {
  const auto found =
      std::find_if(rows.begin(), rows.end(), [code](const Row& row) { return row.code == code; });
  return found == rows.end() ? nullptr : &*found;
}

// The three statics are built on the first call, and their order matters: premiumPlay copies
// instantPlay, and rows copies both.
const std::vector<Row>& LobbyRows() {
  static const std::vector<std::string_view> instantPlay{
      "memberId", "location", "terminalScore", "private", "password", "gameTimer", "minLevel", "gameType"};
  // The same eight keys with the last one, "gameType", replaced. A key appended to instantPlay
  // would become the one replaced here, so new keys must not go at its end without a change to
  // this step.
  static const std::vector<std::string_view> premiumPlay = [] {
    std::vector<std::string_view> keys = instantPlay;
    keys.back() = "kolvisaGameTypeSettingsId";
    return keys;
  }();
  // A name can stand for two layouts: 803 and 804 are both "JoinFriendlyGame", but their third key
  // is "password" in one and "senderSeat" in the other.
  static const std::vector<Row> rows{
      {551, "LobbyRequestJoinGame", {"gameId", "seat", "skipPass", "pass"}},
      {800, "InstantPlayFFA", instantPlay},
      {801,
       "InstantPlayRotating",
       {"memberId", "kolvisaGameTypeSettingsId", "rotatingGameSubId", "entry", "entryCurrency", "prize",
        "prizeCurrency", "minLevel"}},
      {802, "NewFriendlyGame", instantPlay},
      {803, "JoinFriendlyGame", {"memberId", "gameId", "password", "skipPass", "seat"}},
      {804, "JoinFriendlyGame", {"memberId", "gameId", "senderSeat", "seat"}},
      {805, "JoinPremiumGame", premiumPlay},
      {806, "NewQuorinFriendChallenge", instantPlay},
      {900, "MemberInfo", {"memberId", "grapeLeaves", "memberOrGuest"}},
      {902, "ReconnectNotification", {"memberId", "gameId", "seatId"}},
      {903, "ReconnectRequest", {"gameId", "memberId", "seatId"}},
      {930, "UpdateQuorinFriendEntryFee", {"gameId", "memberId", "terminalScore", "entryFee", "prize"}},
      {kHeartbeat, "Heartbeat", {}},
  };
  return rows;
}

// A row without keys decodes successfully whatever fields follow, and those fields are not
// reported: command 12 yields only the "gameId" pair its caller added. Command 10 has no row
// because its length varies; SpectatorsList reads it.
const std::vector<Row>& GameRows() {
  static const std::vector<Row> rows{
      {1, "GameState", {"state"}},
      {2, "FattiyyehNumber", {"number"}},
      {3, "GameScores", {"teamScore1", "teamScore2", "terminalScore"}},
      {4, "SuddenDeathTimeRemaining", {"time"}},
      {5, "KolvisaDetails", {"playerId", "value", "suit"}, true},
      {6, "PlayersState", {"playerId", "player1", "player2", "player3", "player4"}, true},
      {7,
       "PlayerXCards",
       {"playerId", "card1", "card2", "card3", "card4", "card5", "card6", "card7", "card8", "card9", "card10",
        "card11", "card12", "card13"},
       true},
      {8, "RoundXWinner", {"roundId", "winningTeam"}},
      {9, "CardsOnTable", {"roundId", "card1", "card2", "card3", "card4"}},
      {11, "LastRoundCards", {"card1", "card2", "card3", "card4", "winner", "initiator"}},
      {12, "ScoreSheetData", {}},
      {13, "Sayonara", {}},
      {14, "Polling", {}},
      {15, "GenericOnScreenMessage", {}},
      {16, "ReadyStates", {}},
      {17, "HandWonCount", {}},
      {18, "BettingStatus", {}},
      {19, "GameTimers", {}},
      {20, "TableBackground", {}},
      {21, "RequestPlayerXBet", {"seat", "minBetValue"}},
      {22, "RequestPlayerXPlay", {"playerId", "suit"}, true},
      {23, "RequestPlayerPickKolvisa", {"seat"}},
      {25, "ErrorDetected", {}},
      {27, "DisplayBurstRoutine", {}},
      {28, "MemberJoinedOrLeftTable", {"memberId", "status"}},
      {41, "PlayerXPlayedCard", {"seat", "card", "fastPlay"}, true},
      {42, "PlayerXPickedSuit", {"seat", "suit", "fastPlay"}, true},
      {43, "PlayerXBetted", {"seat", "bet", "fastPlay"}, true},
      {62, "SpectatorBecomePlayerX", {"seat"}},
      {63, "Player0RequestAi", {"seat"}},
      {68, "PlayerXReady", {"seat"}, true},
      {69, "Chat", {"memeberId", "message"}},
      {71, "DisconnectMe", {"gameId", "memeberId"}},
      {80, "GameRequestBots", {"gameId", "seat"}},
      {91, "GameOver", {}},
      {97, "NewFattiyyehStarted", {}},
      {99, "GameCreatedAndReady", {}},
      {103, "Player0RequestsMachine", {"gameId", "memeberId"}},
      {109, "EntryFee", {"memeberId", "gameId", "backgrounId", "glAmount", "crAmount", "lpAmount"}},
      {110, "FeePaid", {"memeberId", "gameId", "glAmount", "crAmount", "lpAmount"}},
      {117, "GameOverScore", {}},
  };
  return rows;
}

// Every read is checked against the field count first: a short frame is a failed decoding.
bool Add(Fields cmd, std::size_t field, std::string key, CmdArgs& args) {
  if (field >= cmd.size()) return false;
  args.emplace_back(std::move(key), cmd[field]);
  return true;
}

// Empty both for a field that is absent and for one that does not parse, so callers handle the two
// alike.
std::optional<int> IntField(Fields cmd, std::size_t field) {
  if (field >= cmd.size()) return std::nullopt;
  return IntegerText::Parse<int>(cmd[field]);
}

// Fields beyond the row's keys are ignored; a missing one fails the row but leaves the earlier
// pairs in args. For the frame 700,41,2,15,0 it adds seat=2, the "Member:" pair, card=15 and
// fastPlay=0. Without the final 0 it returns false after adding card.
bool AddRow(Fields cmd, const Row& row, CmdArgs& args) {
  for (std::size_t i = 0; i < row.keys.size(); ++i) {
    if (!Add(cmd, 2 + i, std::string(row.keys[i]), args)) return false;
    if (i == 0 && row.member) {
      // Field 2 is known to exist here, because Add has just read it for the first key.
      std::optional<std::string> member = LogManager::GetMemberIdFromSeat(cmd[2]);
      if (!member) return false;
      args.emplace_back("Member:", std::move(*member));
    }
  }
  return true;
}

// An unlisted command: "arg" + (field number - shift) for each field from `first` on.
void AddNumbered(Fields cmd, std::size_t first, std::size_t shift, CmdArgs& args) {
  for (std::size_t field = first; field < cmd.size(); ++field)
    args.emplace_back("arg" + std::to_string(field - shift), cmd[field]);
}

// Each decoding path ends here, so name is set on success and failure alike. A failure ignores
// `known`, which is why callers may pass {}.
bool Decoded(bool ok, std::string_view known, std::string& name) {
  name = ok ? known : kUnknownCommand;
  return ok;
}

// 911 is a heartbeat when field 4 is -911, else a message to a member.
bool HeartbeatOrMessage(Fields cmd, std::string& name, CmdArgs& args) {
  // Field 4 decides between the two meanings, so a frame of fewer than five fields counts as
  // unreadable.
  if (cmd.size() <= 4) return Decoded(false, {}, name);
  // An empty optional compares unequal to the number, so ordinary text in field 4 falls through to
  // the message branch.
  if (IntegerText::Parse<int>(cmd[4]) == kHeartbeat) return Decoded(true, "Heartbeat", name);
  args.emplace_back("targetMemberId", cmd[2]);
  std::string msg;
  // The split at "," also cut the message at its own commas, so the pieces are joined again. In
  // -10,911,55,Hi, you the fields "Hi" and " you" become "Hi, you".
  for (std::size_t field = 3; field < cmd.size(); ++field) {
    if (field > 3) msg += ',';
    msg += cmd[field];
  }
  args.emplace_back("msg", std::move(msg));
  return Decoded(true, "SendToMember", name);
}

bool VisitorIdentification(Fields cmd, std::string& name, CmdArgs& args) {
  constexpr std::size_t kDateFirst = 3;
  constexpr std::size_t kDateLast = 8;
  // The date's fields are indexed directly below, so the frame must be known to reach field 8
  // first. This frame has no command in field 1; the member id is there instead.
  bool ok = Add(cmd, 1, "memberId", args) && Add(cmd, 2, "memberName", args) && kDateLast < cmd.size();
  if (ok) {
    // Fields 3 to 8 are joined as received, without padding: the values 3,4,5,6,7,8 give "3/4/5
    // 6:7:8".
    args.emplace_back("date", platform::Format("{0}/{1}/{2} {3}:{4}:{5}", cmd[kDateFirst],
                                               cmd[kDateFirst + 1], cmd[kDateFirst + 2], cmd[kDateFirst + 3],
                                               cmd[kDateFirst + 4], cmd[kDateLast]));
    ok = Add(cmd, 9, "lobbyVisitorSource", args) && Add(cmd, 10, "version", args);
  }
  return Decoded(ok, "VisitorIdentification", name);
}

// Field 2 says how many fields must follow. 700,10,2,a,b gives numberOfSpectators=2, spectator1=a
// and spectator2=b; a count of 3 on the same fields fails after adding both. A count of zero or
// less succeeds with no spectators.
bool SpectatorsList(Fields cmd, std::string& name, CmdArgs& args) {
  const std::optional<int> count = IntField(cmd, 2);
  bool ok = count.has_value();
  if (ok) args.emplace_back("numberOfSpectators", cmd[2]);
  // The loop stops at the first missing field, so an overlarge count cannot carry it past the end
  // of the frame.
  for (int i = 1; ok && i <= count.value_or(0); ++i)
    ok = Add(cmd, 2 + static_cast<std::size_t>(i), "spectator" + std::to_string(i), args);
  return Decoded(ok, "SpectatorsList", name);
}

}  // namespace

std::string LogManager::SocketCommandLine(std::string_view frame, bool sent) {
  const auto now = std::chrono::floor<std::chrono::milliseconds>(platform::Clock::LocalNow());
  std::string line = platform::FormatDate(now, "MM/dd/yyyy HH:mm:ss");
  line += sent ? " LogSocketCommand: [SEND] " : " LogSocketCommand: [RECEIVE] ";
  line += frame;
  return line;
}

// Called from the socket's receive thread too: it touches nothing but the clock and the console,
// both of which lock for themselves.
void LogManager::LogSocketCommand(std::string_view frame, bool sent) {
  platform::Console::Log(SocketCommandLine(frame, sent));
}

void LogManager::LogRequest(std::string_view url, std::string_view method) {
  // The arguments change places, since Write puts its channel first: method "GET" and url "/a"
  // give "[ServerApi]: GET/a".
  Write(method, url);
}

void LogManager::LogStatus(std::string_view channel, std::string_view text) {
  Write(channel, text);
}

void LogManager::Write(std::string_view channel, std::string_view text) {
  // The shared builder takes no lock.
  KOLVISA_MAIN_THREAD_ONLY("LogManager's [ServerApi] lines");
  // Without a live manager (a test of a lower layer) the line still reaches the in-app log.
  LogManager* manager = Instance();
  std::string spare;
  // A reference, so that the line is built in the manager's own string, whose reserved buffer can
  // be reused from line to line. Calls must therefore not overlap.
  std::string& line = manager ? manager->text : spare;
  line.clear();
  line += "[ServerApi]: ";
  line += channel;
  line += text;
  GameManager::addDataToString(line, manager && manager->showInConsole);
}

bool LogManager::GetCmdInfo(std::span<const std::string> cmd, std::string& name, CmdArgs& args) {
  // The empty test must come first, as cmd[0] may not be read on an empty span.
  const std::optional<int> code = cmd.empty() ? std::nullopt : IntegerText::Parse<int>(cmd[0]);
  if (!code) return Decoded(false, {}, name);
  if (*code == kLobbyFrame) return GetLobbyCmdInfo(cmd, name, args);
  return GetGameCmdInfo(cmd, *code, name, args);
}

bool LogManager::GetLobbyCmdInfo(std::span<const std::string> cmd, std::string& name, CmdArgs& args) {
  const std::optional<int> code = IntField(cmd, 1);
  if (!code) return Decoded(false, {}, name);
  // Tested before the table, because 911 has no row and would otherwise be reported as an unlisted
  // command.
  if (*code == 911) return HeartbeatOrMessage(cmd, name, args);
  if (const Row* row = FindRow(LobbyRows(), *code)) return Decoded(AddRow(cmd, *row, args), row->name, name);
  // The numbering starts at field 3: -10,777,a,b,c gives arg1=b and arg2=c under the name "777".
  AddNumbered(cmd, 3, 2, args);
  return Decoded(true, cmd[1], name);
}

bool LogManager::GetGameCmdInfo(std::span<const std::string> cmd, int code, std::string& name,
                                CmdArgs& args) {
  // Decided before field 1 is read as a command, since in this frame it holds the member id. No
  // "gameId" pair is added either.
  if (code == 102) return VisitorIdentification(cmd, name, args);
  const std::optional<int> command = IntField(cmd, 1);
  if (!command) return Decoded(false, {}, name);
  // Added before the command is examined, so it comes first and stays in args if the rest fails.
  // Rows with a "gameId" key of their own, such as 71 and 80, produce that key twice.
  args.emplace_back("gameId", cmd[0]);
  if (*command == 10) return SpectatorsList(cmd, name, args);
  if (const Row* row = FindRow(GameRows(), *command))
    return Decoded(AddRow(cmd, *row, args), row->name, name);
  // Here an argument keeps its field number: 700,55,a,b gives arg2=a and arg3=b.
  AddNumbered(cmd, 2, 0, args);
  return Decoded(true, cmd[1], name);
}

// Both look-ups read the seat through the live table's local seats into its member list.
std::optional<std::string> LogManager::GetMemberIdFromPlayerId(std::string_view playerId) {
  return GetMemberIdFromSeat(playerId);
}

// Goes through two arrays: the absolute seat picks an entry of localSeats, and that entry picks
// the member. With localSeats[2] equal to 0, seat "2" names the first member of the list.
std::optional<std::string> LogManager::GetMemberIdFromSeat(std::string_view seat) {
  const std::optional<int> absolute = IntegerText::Parse<int>(seat);
  // CurrentGame is tested before its GameId is read; an id of 0 or below counts as no live table.
  if (!absolute || !UserPrefs::CurrentGame || UserPrefs::CurrentGame->GameId <= 0) return std::nullopt;
  const CurrentGameBO& game = *UserPrefs::CurrentGame;
  const auto& localSeats = game.CurrentMembersDetail.localSeats;
  if (*absolute < 0 || static_cast<std::size_t>(*absolute) >= localSeats.size()) return std::nullopt;
  const int local = localSeats[static_cast<std::size_t>(*absolute)];
  const std::vector<MinMemberDataBO>& members = game.MinimumMemebersDetail;
  // The mapped seat needs its own range check, because passing the first one says nothing about
  // the length of the member list.
  if (local < 0 || static_cast<std::size_t>(local) >= members.size()) return std::nullopt;
  const MinMemberDataBO& member = members[static_cast<std::size_t>(local)];
  // A member without a display name still gets a result, with nothing between the colons:
  // "(Player::55)" for id 55.
  return "(Player:" + member.displayName.value_or("") + ":" + std::to_string(member.memberID) + ")";
}

REGISTER_COMPONENT(LogManager, showInConsole);

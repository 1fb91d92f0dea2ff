/*
 * Builds the text of outgoing frames and sends nothing itself; the caller hands the returned
 * string to the socket. Table or Lobby starts a builder with the first two fields, the public
 * function appends the rest, and Close gives the finished text. The order of the chained calls is
 * the order of the fields, so moving a call changes the frame. The one state kept between calls is
 * the flag in TablePassword that limits its console message to one.
 */
#include "table/TableFrames.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <iterator>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

#include "net/socket/COMMConstants.h"
#include "net/socket/CommunicationConstants.h"
#include "net/socket/SocketFrameBuilder.h"
#include "platform/engine/Console.h"
#include "platform/settings/Settings.h"

namespace TableFrames {
namespace {

using Command = CommunicationConstants::CommunicationMsgs_e;
using LobbyCode = COMMConstants::LobbyMessages;

// The chained calls work on one builder and hand back a reference to it, so the temporary is moved
// into the return value before it ends with the statement.
SocketFrameBuilder Table(int gameId, Command command) {
  return std::move(SocketFrameBuilder().Number(gameId).Code(command));
}

// Takes a plain int because CasualJoin passes its game type as the code; callers with an
// enumerator cast it. No game id leads these frames, so functions that need one add it as a later
// field.
SocketFrameBuilder Lobby(int code) {
  return std::move(SocketFrameBuilder().Code(LobbyCode::LOBBY_HEADER).Number(code));
}

}  // namespace

std::string NewHand(int gameId) {
  return Table(gameId, Command::Player0RequestsNewFattiyyeh).Number(0).Close();
}

std::string ComputerPlayer(int gameId, int seat) {
  return Table(gameId, Command::Player0RequestsAi).Number(seat).Close();
}

std::string EmptySeat(int gameId, int seat) {
  return Table(gameId, Command::Player0BootsPlayerOrAI).Number(seat).Close();
}

std::string EmptySeat(int gameId, std::string_view seat) {
  // The seat text is not parsed or checked for range; it goes out as the layout gave it, apart
  // from what the builder does to keep it one field.
  return Table(gameId, Command::Player0BootsPlayerOrAI).Text(seat).Close();
}

std::string ComputerPlayer(int gameId, std::string_view seat) {
  return Table(gameId, Command::Player0RequestsAi).Text(seat).Close();
}

std::string Ready(int gameId, int seat) {
  return Table(gameId, Command::playerReady).Number(seat).Close();
}

std::string Leave(int gameId, int memberId) {
  // The game id goes out twice, first as the frame's address and again as a field of the command.
  return Table(gameId, Command::DisconnectMe).Number(gameId).Number(memberId).Close();
}

std::string Announce(int gameId, int memberId) {
  return Table(gameId, Command::MemberIDGameID).Number(-1).Number(memberId).Number(gameId).Close();
}

std::string ComputerPlayersAndReady(int gameId) {
  // Only the first two frames have a comma between them; the rest follow each other directly.
  // ComputerPlayers separates all of its frames, so it can't stand in for this text.
  return ComputerPlayer(gameId, 1) + "," + ComputerPlayer(gameId, 2) + ComputerPlayer(gameId, 3) +
         Ready(gameId, 0);
}

std::string InvitationAnswer(int inviterId, std::chrono::system_clock::time_point localNow, int gameId,
                             int memberId, std::string_view screenName, bool accepted) {
  return Lobby(static_cast<int>(LobbyCode::SPECIFIC_MESSAGE_LOBBY))
      .Number(inviterId)
      .Text(LobbyDateTime(localNow))
      .Number(11)
      .Number(gameId)
      .Number(memberId)
      .Text(screenName)
      .Number(accepted ? 1 : 0)
      .Close();
}

std::string FriendlyJoin(int memberId, int gameId) {
  return Lobby(803).Number(memberId).Number(gameId).Text(TablePassword()).Number(1).Number(-1).Close();
}

std::string FriendlyCreate(int memberId, int typeSetting) {
  return Lobby(static_cast<int>(LobbyCode::NEW_FRIEND_CHALLENGE))
      .Number(memberId)
      .Number(1)
      .Number(kFriendlyCreateWinScore)
      .Number(1)
      .Text(TablePassword())
      .Number(1)
      .Number(0)
      .Number(typeSetting)
      .Close();
}

std::string GameLength(int gameId, std::string_view length) {
  return Table(gameId, Command::GameLength).Text(length).Close();
}

std::string SwapNotice(int gameId) {
  // Two codes in a row: Echo is the command, and PlayersSwapped travels as its first field.
  return Table(gameId, Command::Echo).Code(Command::PlayersSwapped).Number(1).Close();
}

std::string SwapSeats(int gameId, int seatA, int seatB) {
  return Table(gameId, Command::SwapSeats).Number(seatA).Number(seatB).Close();
}

std::string ComputerPlayers(int gameId, const std::vector<int>& seats) {
  std::string text;
  for (const int seat : seats) {
    // The comma goes before each frame except the first, so seats 1 and 3 give two frames with one
    // comma between them. An empty list gives an empty text.
    if (!text.empty()) text += ',';
    text += ComputerPlayer(gameId, seat);
  }
  return text;
}

std::string EnableVoice(int gameId) {
  return Table(gameId, Command::EnableVoice).Number(1).Close();
}

std::string RoomChat(int gameId, std::string_view screenName, std::string_view text) {
  std::string escaped;
  for (const char c : text) {
    // A "*" closes a frame, so one typed by the player would end the line early. "a*b" becomes
    // "a{|delim|}b" before Text sees it.
    if (c == '*')
      escaped += "{|delim|}";
    else
      escaped += c;
  }
  return Table(gameId, Command::chat).Text(screenName).Text(escaped).Close();
}

std::string MicrophoneFee(int gameId, int memberId, int crystals) {
  // Shares its command with EntryFee. The field after the game id is 4 here and 5 there, and this
  // frame has no league points at its end.
  return Table(gameId, Command::PayEntryFee)
      .Number(memberId)
      .Number(gameId)
      .Number(4)
      .Number(0)
      .Number(crystals)
      .Close();
}

std::string Bid(int gameId, int seat, int bid) {
  return Table(gameId, Command::Player_Bet).Number(seat).Number(bid).Number(0).Close();
}

std::string Trump(int gameId, int seat, std::string_view suit) {
  return Table(gameId, Command::Player_Picked_Suit).Number(seat).Text(suit).Number(0).Close();
}

std::string BurstClaim(int gameId, int seat) {
  return Table(gameId, Command::Player_Requests_Burst).Number(seat).Close();
}

std::string PlayedCard(int gameId, int seat, std::string_view card, double milliseconds) {
  // The shortest text that reads back as the same double, "." as the decimal point.
  char ms[32];
  // The 32 characters hold the longest shortest-form double, so the error code needs no test. No
  // terminating zero is written, which is why the length comes from written.ptr. 1234.5 gives
  // "1234.5", while 100000 gives the shorter "1e+05".
  const auto written = std::to_chars(ms, ms + sizeof ms, milliseconds);
  return Table(gameId, Command::Player_Played)
      .Number(seat)
      .Text(card)
      .Text(std::string_view(ms, static_cast<std::size_t>(written.ptr - ms)))
      .Close();
}

std::string ThrownCard(int gameId, int seat, std::string_view card) {
  // The same command as PlayedCard; only the absent last field tells the two apart.
  return Table(gameId, Command::Player_Played).Number(seat).Text(card).Close();
}

std::string TimeOver(int gameId, int seat, int what) {
  return Table(gameId, Command::Player_Timed_Out).Number(seat).Number(what).Close();
}

std::string Chat(int gameId, std::string_view screenName, std::string_view message, int seat) {
  return Table(gameId, Command::chat).Text(screenName).Text(message).Number(seat).Close();
}

std::string Taunt(int gameId, int memberId, std::string_view record) {
  return Table(gameId, Command::Taunt).Number(memberId).Text(record).Close();
}

std::string Pause(int gameId, int memberId, bool paused) {
  return Table(gameId, Command::AppPaused).Number(memberId).Number(paused ? 1 : 0).Close();
}

std::string EntryFee(int gameId, int memberId, int coins, int crystals, int leaguePoints) {
  return Table(gameId, Command::PayEntryFee)
      .Number(memberId)
      .Number(gameId)
      .Number(5)
      .Number(coins)
      .Number(crystals)
      .Number(leaguePoints)
      .Close();
}

namespace {

// Shortest round-trip decimal text with a "." whatever the locale.
std::string InvariantDecimal(float value) {
  // to_chars would write an infinity or a NaN as "inf" or "nan", which JSON doesn't allow as a
  // number.
  if (!std::isfinite(value)) return "0";
  char text[32];
  // Converting the float itself, not a double made from it, keeps 0.1f as "0.1" without the extra
  // digits of the wider type.
  const auto [end, ec] = std::to_chars(std::begin(text), std::end(text), value);
  if (ec != std::errc{}) return "0";
  return std::string(text, end);
}

}  // namespace

std::string BoosterUsed(int gameId, int memberId, int seat, int closetItemId, float xpBoost,
                        float coinsBoost) {
  std::string frame = Table(gameId, Command::BoosterUsed)
                          .Number(gameId)
                          .Number(memberId)
                          .Number(seat)
                          .Number(closetItemId)
                          .Close();
  // The builder turns a "," into a space; the JSON is made of our own numbers only.
  frame.pop_back();
  // The "*" that Close wrote was taken off above and is put back after the JSON. Boosts of 1.5 and
  // 2 append ,{"XPBoost":1.5,"GLBoost":2}* to the fields.
  frame +=
      ",{\"XPBoost\":" + InvariantDecimal(xpBoost) + ",\"GLBoost\":" + InvariantDecimal(coinsBoost) + "}*";
  return frame;
}

std::string CasualJoin(int gameType, int memberId, int winScore, int computerPlayers, int minLevel,
                       int typeSetting, std::optional<bool> fastMatching) {
  SocketFrameBuilder frame = Lobby(gameType);
  frame.Number(memberId).Number(1).Number(winScore).Number(computerPlayers).Text(TablePassword());
  frame.Number(1).Number(minLevel).Number(typeSetting);
  // An empty optional leaves the field out and makes the frame one field shorter, whereas false is
  // still sent, as 0. Test the optional itself here, not its value.
  if (fastMatching) frame.Number(*fastMatching ? 1 : 0);
  return frame.Close();
}

std::string ArenaJoin(int memberId, const ArenaEntry& entry) {
  return Lobby(801)
      .Number(memberId)
      .Number(entry.rotatingGameId)
      .Number(entry.rotatingSubId)
      .Number(entry.entryFee)
      .Text(entry.currencyFlag)
      .Number(entry.coinsPrize)
      .Number(entry.crystalsPrize)
      .Number(0)
      .Number(entry.rewardId)
      .Number(entry.bundleId)
      .Number(entry.winScore)
      .Close();
}

std::string LobbyDateTime(std::chrono::system_clock::time_point localNow) {
  using namespace std::chrono;
  // No time zone is applied, so the caller must pass a time point already shifted to local time.
  // floor rounds down even before the epoch, which keeps the time of day from going negative.
  // 90061.5 seconds after the epoch splits into day 1 and 3661.5 seconds, written as 01:01:01.
  const auto day = floor<days>(localNow);
  const year_month_day date{day};
  const hh_mm_ss time{floor<seconds>(localNow - day)};
  char text[32];
  std::snprintf(text, sizeof text, "%02u/%02u/%04d %02d:%02d:%02d", static_cast<unsigned>(date.month()),
                static_cast<unsigned>(date.day()), static_cast<int>(date.year()),
                static_cast<int>(time.hours().count()), static_cast<int>(time.minutes().count()),
                static_cast<int>(time.seconds().count()));
  return text;
}

std::string TablePassword() {
  const std::string password = platform::Settings::Text("TablePassword");
  // The length is tested first and each character can only turn the result false, so "123" and
  // "12a4" both fail and an empty setting does too.
  bool digits = password.size() == 4;
  for (char c : password) digits = digits && c >= '0' && c <= '9';
  static bool named = false;
  // exchange runs only for a malformed password because && stops early, so a good one read first
  // doesn't use up the single message.
  if (!digits && !std::exchange(named, true))
    platform::Console::Error(
        "settings: TablePassword should be four digits; the server will refuse the joins");
  return password;
}

}  // namespace TableFrames

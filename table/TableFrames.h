// The frames the card table's decoders and screens send, each written in one place in the order
// of its fields. Every text from outside goes through FrameText::Field (SocketFrameBuilder).
#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace TableFrames {

// [G, 40, 0]: the start of a game or of the next hand.
std::string NewHand(int gameId);
// [G, 63, seat]: the computer player for a seat.
std::string ComputerPlayer(int gameId, int seat);
// The same with the seat as a text from a layout; it goes out as one field.
std::string ComputerPlayer(int gameId, std::string_view seat);
// [G, 66, seat]: the seat emptied of its player or computer player (the host's call).
std::string EmptySeat(int gameId, int seat);
// The same with the seat as a text from a layout; it goes out as one field.
std::string EmptySeat(int gameId, std::string_view seat);
// [G, 68, seat]: the seat taken.
std::string Ready(int gameId, int seat);
// [G, 71, G, member]: leaving the table.
std::string Leave(int gameId, int memberId);
// [G, 101, -1, member, G]: the player announced at a game just created or joined.
std::string Announce(int gameId, int memberId);
// The VIP table's request for computer players on seats 1 to 3 and the player ready on seat 0, in
// one text, as the server reads it (with its "," after the first frame).
std::string ComputerPlayersAndReady(int gameId);
// [-10, 504, inviter, date-time, 11, G, member, screen name, 1 or 0]: the answer to an invitation.
std::string InvitationAnswer(int inviterId, std::chrono::system_clock::time_point localNow, int gameId,
                             int memberId, std::string_view screenName, bool accepted);
// [-10, 803, member, G, password, 1, -1]: joining a friend's room.
std::string FriendlyJoin(int memberId, int gameId);
// The game length a friendly room is created with, until its host picks another.
inline constexpr int kFriendlyCreateWinScore = 31;
// [-10, 806, member, 1, 31, 1, password, 1, 0, setting]: the host creating a friendly room.
std::string FriendlyCreate(int memberId, int typeSetting);
// [G, 152, length]: the friendly room's game length ("61", "41", "31", "21" or "1").
std::string GameLength(int gameId, std::string_view length);
// [G, 1003, 7064, 1]: the host's swap, relayed to the others.
std::string SwapNotice(int gameId);
// [G, 61, a, b]: the players of seats a and b exchanged.
std::string SwapSeats(int gameId, int seatA, int seatB);
// [G, 63, seat] for each seat, in one text with a "," after every frame but the last.
std::string ComputerPlayers(int gameId, const std::vector<int>& seats);
// [G, 7063, 1]: voice chat switched on in the friendly room.
std::string EnableVoice(int gameId);
// [G, 69, screen name, text]: a friendly room's chat line; every "*" of the text is written
// "{|delim|}" before the text is made one field.
std::string RoomChat(int gameId, std::string_view screenName, std::string_view text);
// [G, 109, member, G, 4, 0, crystals]: the friendly room's microphone paid.
std::string MicrophoneFee(int gameId, int memberId, int crystals);

// [G, 43, seat, bid, 0]: the player's bid, -1 for a pass.
std::string Bid(int gameId, int seat, int bid);
// [G, 42, seat, suit, 0]: the trump named.
std::string Trump(int gameId, int seat, std::string_view suit);
// [G, 45, seat]: the burst claimed.
std::string BurstClaim(int gameId, int seat);
// [G, 41, seat, card, ms]: a card played, with the milliseconds since the request to play.
std::string PlayedCard(int gameId, int seat, std::string_view card, double milliseconds);
// [G, 41, seat, card]: a card of the thrown-card hand, without a response time.
std::string ThrownCard(int gameId, int seat, std::string_view card);
// [G, 69, screen name, message, seat]: a table chat line, a canned key or "-e-" and an emoticon.
std::string Chat(int gameId, std::string_view screenName, std::string_view message, int seat);
// [G, 6969, member, record]: a taunt, its record in Base64.
std::string Taunt(int gameId, int memberId, std::string_view record);
// [G, 46, seat, what]: the player's turn ran out; 2 a bid, 3 the trump, 4 a card to play.
std::string TimeOver(int gameId, int seat, int what);
// [G, 78, member, 1 or 0]: the application paused or resumed.
std::string Pause(int gameId, int memberId, bool paused);
// [G, 109, member, G, 5, coins, crystals, league points]: the table's entry fee paid.
std::string EntryFee(int gameId, int memberId, int coins, int crystals, int leaguePoints);
// [G, 111, G, member, seat, closet item, {"XPBoost":xp,"GLBoost":coins}]: the booster worn into
// the game; the JSON keeps its commas and its numbers are written in the invariant form, a value
// that is no number as 0.
std::string BoosterUsed(int gameId, int memberId, int seat, int closetItemId, float xpBoost,
                        float coinsBoost);
// [-10, type, member, 1, win score, computer players, password, 1, level, setting, fast]: joining
// a casual, VIP or league table; the play-again join of the waiting room leaves out the fast flag.
std::string CasualJoin(int gameType, int memberId, int winScore, int computerPlayers, int minLevel,
                       int typeSetting, std::optional<bool> fastMatching);
// [-10, 801, member, game, sub, fee, currency, coins prize, crystals prize, 0, reward, bundle, win
// score]: joining an arena table.
struct ArenaEntry {
  int rotatingGameId = 0;
  int rotatingSubId = 0;
  int entryFee = 0;
  std::string currencyFlag;
  int coinsPrize = 0;
  int crystalsPrize = 0;
  int rewardId = 0;
  int bundleId = 0;
  int winScore = 0;
};
std::string ArenaJoin(int memberId, const ArenaEntry& entry);

// Local wall time as the lobby writes it: "MM/dd/yyyy HH:mm:ss".
std::string LobbyDateTime(std::chrono::system_clock::time_point localNow);
// The "TablePassword" setting, four digits; a missing or malformed one is named once on the
// console and sent as it is (the server refuses the join).
std::string TablePassword();

}  // namespace TableFrames

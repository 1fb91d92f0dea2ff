// The frames the card table's decoders and screens send, each written in one place in the order
// of its fields. Every text from outside goes through FrameText::Field (SocketFrameBuilder).
#pragma once

#include <chrono>
#include <string>
#include <string_view>

namespace TableFrames {

// [G, 40, 0]: the start of a game or of the next hand.
std::string NewHand(int gameId);
// [G, 63, seat]: the computer player for a seat.
std::string ComputerPlayer(int gameId, int seat);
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

// Local wall time as the lobby writes it: "MM/dd/yyyy HH:mm:ss".
std::string LobbyDateTime(std::chrono::system_clock::time_point localNow);
// The "TablePassword" setting, four digits; a missing or malformed one is named once on the
// console and sent as it is (the server refuses the join).
std::string TablePassword();

}  // namespace TableFrames

#include "table/TableFrames.h"

#include <cstdio>
#include <utility>

#include "net/socket/COMMConstants.h"
#include "net/socket/CommunicationConstants.h"
#include "net/socket/SocketFrameBuilder.h"
#include "platform/engine/Console.h"
#include "platform/settings/Settings.h"

namespace TableFrames {
namespace {

using Command = CommunicationConstants::CommunicationMsgs_e;
using LobbyCode = COMMConstants::LobbyMessages;

SocketFrameBuilder Table(int gameId, Command command) {
  return std::move(SocketFrameBuilder().Number(gameId).Code(command));
}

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

std::string Ready(int gameId, int seat) {
  return Table(gameId, Command::playerReady).Number(seat).Close();
}

std::string Leave(int gameId, int memberId) {
  return Table(gameId, Command::DisconnectMe).Number(gameId).Number(memberId).Close();
}

std::string Announce(int gameId, int memberId) {
  return Table(gameId, Command::MemberIDGameID).Number(-1).Number(memberId).Number(gameId).Close();
}

std::string ComputerPlayersAndReady(int gameId) {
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

std::string LobbyDateTime(std::chrono::system_clock::time_point localNow) {
  using namespace std::chrono;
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
  bool digits = password.size() == 4;
  for (char c : password) digits = digits && c >= '0' && c <= '9';
  static bool named = false;
  if (!digits && !std::exchange(named, true))
    platform::Console::Error(
        "settings: TablePassword should be four digits; the server will refuse the joins");
  return password;
}

}  // namespace TableFrames

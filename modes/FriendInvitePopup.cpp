#include "modes/FriendInvitePopup.h"

#include <chrono>

#include "core/UserPrefs.h"
#include "net/socket/COMMConstants.h"
#include "net/socket/ClientManager.h"
#include "net/socket/SocketFrameBuilder.h"
#include "platform/engine/Clock.h"
#include "platform/engine/Console.h"
#include "platform/engine/Registry.h"
#include "platform/text/Format.h"

namespace {

constexpr int kGameInvitation = 7;
// The receiver turns it back into "," before reading the JSON.
constexpr std::string_view kCommaToken = "2Xx@xX2";

std::string InvitationJson(int gameId) {
  const GameSettingsBO& settings = UserPrefs::GameSettings;
  std::string json = "{";
  const auto member = [&json](std::string_view name, const std::string& value) {
    if (json.size() > 1) json += kCommaToken;
    json += "\"";
    json += name;
    json += "\":";
    json += value;
  };
  member("gameid", std::to_string(gameId));
  member("EntryFee", std::to_string(settings.EntryFeeCoins));
  // The service reads the fee again as the prize.
  member("WinPrize", std::to_string(settings.EntryFeeCoins));
  member("privateGame", "true");
  member("ThemeID", std::to_string(settings.ThemeID));
  member("GameTypeSetting", std::to_string(settings.GameTypeSetting));
  return json + "}";
}

}  // namespace

std::string FriendInvitePopup::InvitationFrame(int friendId) {
  using Lobby = COMMConstants::LobbyMessages;
  const int gameId = UserPrefs::LiveGame().GameId;
  const auto now = std::chrono::time_point_cast<std::chrono::milliseconds>(platform::Clock::LocalNow());
  return SocketFrameBuilder()
      .Code(Lobby::LOBBY_HEADER)
      .Code(Lobby::SPECIFIC_MESSAGE_LOBBY)
      .Number(friendId)
      .Text(platform::FormatDate(now, "MM/dd/yyyy HH:mm:ss"))
      .Number(kGameInvitation)
      .Number(gameId)
      .Number(UserPrefs::MemberInfo.Id)
      .Text(UserPrefs::MemberInfo.ScreenName)
      .Text(InvitationJson(gameId))
      .Close();
}

void FriendInvitePopup::SendInvitation(int friendId) {
  if (ClientManager* client = ClientManager::instance.load())
    client->Send(InvitationFrame(friendId), true);
  else
    platform::Console::Warning("[FriendInvitePopup] no game socket; the invitation of member " +
                               std::to_string(friendId) + " is not sent");
}

REGISTER_COMPONENT(FriendInvitePopup);

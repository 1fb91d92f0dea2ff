/*
 * Reads friends' live states from a service reply and passes on playing-status pushes.
 * GetFriendsStatus starts the request and gives it ReadFriendsStatus as its parser, which reads
 * each element through ReadStatus. The two paths treat bad input differently: a push of the wrong
 * shape is dropped silently, while a malformed reply throws through Refuse.
 */
#include "social/FriendsManager.h"

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/IntegerText.h"
#include "net/rest/ParseHelper.h"
#include "net/rest/WebRequest.h"
#include "net/services/ServicesManager.h"
#include "platform/engine/Registry.h"
#include "platform/settings/Settings.h"

using nlohmann::json;

namespace {

// The reply is never quoted: a message of these may reach a log line.
[[noreturn]] void Refuse(const std::string& what) {
  throw std::invalid_argument("friends-status reply: " + what);
}

// A missing or null id reads as 0. Number and text take the same way through text, so 17 and "17"
// both give 17, while 17.5 is refused before parsing.
int ReadRoomId(const json& room) {
  const auto id = room.find("roomId");
  if (id == room.end() || id->is_null()) return 0;
  if (!id->is_number_integer() && !id->is_string()) Refuse("\"roomId\" is no integer");
  const std::optional<std::int32_t> number = IntegerText::Parse<std::int32_t>(ParseHelper::NodeText(*id));
  if (!number) Refuse("\"roomId\" is no 32-bit integer");
  return *number;
}

}  // namespace

void FriendsManager::SocketMessageReceived(const json& message) {
  if (!message.is_object()) return;
  const auto data = message.find("data");
  if (data == message.end() || !data->is_object()) return;
  const auto status = data->find("friendPlayingStatus");
  // Only presence is checked; the node's own shape is left to the event's listeners.
  if (status == data->end() || status->is_null()) return;
  OnFriendPlayingStatus.Raise(*status);
}

std::string FriendsManager::friendsApiUrl() {
  std::string origin = platform::Settings::Text("FriendsServiceUrl");
  while (!origin.empty() && origin.back() == '/') origin.pop_back();
  // Stripped of every trailing "/", because GetFriendsStatus puts its own before the application
  // segment.
  return origin;
}

std::shared_ptr<WebRequest<std::vector<FullFriendStatus>>> FriendsManager::GetFriendsStatus() {
  // The token travels in the header only: WebRequest logs the address, never a header.
  return WebRequest<std::vector<FullFriendStatus>>::Get(
      *this, friendsApiUrl() + "/" + std::string(appName) + "/friends-status",
      {{"api-version", std::string(apiVersion)}}, {{"Authorization", ServicesManager::LoginToken}},
      ReadFriendsStatus);
}

std::vector<FullFriendStatus> FriendsManager::ReadFriendsStatus(const std::string& body) {
  const json reply = ParseHelper::ParseNodes(body);
  if (!reply.is_object()) Refuse("not a JSON object");
  const auto friends = reply.find("friends");
  if (friends == reply.end() || !friends->is_array()) Refuse("no \"friends\" list");
  std::vector<FullFriendStatus> states;
  states.reserve(friends->size());
  // One malformed status throws out of the loop, so a caller gets the whole list or none of it.
  for (const json& element : *friends) states.push_back(ReadStatus(element));
  return states;
}

FullFriendStatus FriendsManager::ReadStatus(const json& status) {
  if (!status.is_object()) Refuse("a status is no object");
  FullFriendStatus read;
  const auto userId = status.find("userId");
  if (userId == status.end() || !(userId->is_string() || userId->is_number_integer()))
    Refuse("a status without a \"userId\"");
  read.UserId = ParseHelper::NodeText(*userId);
  const auto online = status.find("online");
  if (online == status.end() || !online->is_boolean()) Refuse("a status without \"online\"");
  read.Online = online->get<bool>();

  const auto playing = status.find("playingStatus");
  // A friend without a playing status is valid: the game flags and room keep the record's initial
  // values.
  if (playing == status.end() || playing->is_null()) return read;
  if (!playing->is_object()) Refuse("\"playingStatus\" is no object");
  // More lenient than the other members: a missing or non-text "status" is passed over, not
  // refused. Text other than "playing" or "matching" clears both flags, and the room is still
  // read.
  if (const auto state = playing->find("status"); state != playing->end() && state->is_string()) {
    const std::string& text = state->get_ref<const std::string&>();
    read.PlayingGame = text == "playing";
    read.CreatingGame = text == "matching";
  }
  const auto room = playing->find("room");
  if (room == playing->end() || room->is_null()) return read;
  if (!room->is_object()) Refuse("\"room\" is no object");
  read.RoomId = ReadRoomId(*room);
  return read;
}

REGISTER_COMPONENT(FriendsManager);

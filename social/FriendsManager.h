// The friends-status service's client: the friends' live states on request, and a friend's
// playing status from the services websocket as an event for the friends screens to follow.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "core/SingletonBase.h"
#include "core/records/SocialRecords.h"
#include "platform/engine/Event.h"

template <typename T>
class WebRequest;

class FriendsManager : public SingletonBase<FriendsManager> {
 public:
  // Declared with the records, so the reply parser below this folder can read a status too.
  using FullFriendStatus = ::FullFriendStatus;

  // The application segment of every request path; the service spells it capitalised, unlike
  // the services websocket's address.
  static constexpr std::string_view appName = "Kolvisa";
  // The value of "api-version" on every request.
  static constexpr std::string_view apiVersion = "1.0";

  // The "friendPlayingStatus" node: "friendId" and "playingStatus" {"status", "room" {"roomId",
  // "winScore"}}, as the service sent it.
  platform::Event<const nlohmann::json&> OnFriendPlayingStatus;

  // A websocket message whose "service" is "friends"; without "friendPlayingStatus" in its
  // "data" it raises nothing.
  void SocketMessageReceived(const nlohmann::json& message);

  // GET "{friendsApiUrl}/Kolvisa/friends-status?api-version=1.0" with the services token as its
  // "Authorization", stepped on this component. The result is the states in the reply's order;
  // a reply that does not read as such ends the request unsuccessful.
  std::shared_ptr<WebRequest<std::vector<FullFriendStatus>>> GetFriendsStatus();

  // The service's origin: the setting "FriendsServiceUrl" without a trailing "/".
  static std::string friendsApiUrl();
  // The "friends" array of a status reply, each element a status object; throws for anything
  // else.
  static std::vector<FullFriendStatus> ReadFriendsStatus(const std::string& body);
  // One status object: "userId" (text or number), "online" (boolean) and the optional
  // "playingStatus" {"status" "playing"/"matching"/other, optional "room" {"roomId"}}; throws
  // for a value of another kind.
  static FullFriendStatus ReadStatus(const nlohmann::json& status);
};

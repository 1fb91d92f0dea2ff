// The friends-status service's client. So far it hears the services websocket only: a friend's
// playing status becomes an event for the friends screens to follow.
#pragma once

#include <nlohmann/json_fwd.hpp>

#include "core/SingletonBase.h"
#include "platform/engine/Event.h"

class FriendsManager : public SingletonBase<FriendsManager> {
 public:
  // The "friendPlayingStatus" node: "friendId" and "playingStatus" {"status", "room" {"roomId",
  // "winScore"}}, as the service sent it.
  platform::Event<const nlohmann::json&> OnFriendPlayingStatus;

  // A websocket message whose "service" is "friends"; without "friendPlayingStatus" in its
  // "data" it raises nothing.
  void SocketMessageReceived(const nlohmann::json& message);
};

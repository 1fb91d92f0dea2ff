// The chat service's client. So far it hears the services websocket only: each chat push becomes
// one event per kind of news it carries, for the private chat to follow.
#pragma once

#include <nlohmann/json_fwd.hpp>

#include "core/SingletonBase.h"
#include "platform/engine/Event.h"

class ChatManager : public SingletonBase<ChatManager> {
 public:
  // Each passes the member's node of the message's "data" as the service sent it.
  platform::Event<const nlohmann::json&> OnNewChatMessage;    // "newChatMessage"
  platform::Event<const nlohmann::json&> OnMessageRead;       // "messageRead"
  platform::Event<const nlohmann::json&> OnPeerTyping;        // "peerTyping"
  platform::Event<const nlohmann::json&> OnPeerOnlineStatus;  // "peerOnlineStatus"

  // A websocket message whose "service" is "chat"; members absent from "data" raise nothing.
  void SocketMessageReceived(const nlohmann::json& message);
};

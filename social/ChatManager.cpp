/*
 * Splits a chat push from the websocket into events. SocketMessageReceived looks up each known
 * kind in the message's "data" and hands the node found to that kind's event.
 */
#include "social/ChatManager.h"

#include <nlohmann/json.hpp>
#include <string_view>
#include <utility>

#include "platform/engine/Registry.h"

namespace {

// The member's node, or null when the message has no such member (a null value counts as none).
const nlohmann::json* Member(const nlohmann::json& message, std::string_view name) {
  const auto data = message.find("data");
  // On a message that is no object, find yields end(), so the lookup above is harmless.
  if (!message.is_object() || data == message.end() || !data->is_object()) return nullptr;
  const auto member = data->find(name);
  if (member == data->end() || member->is_null()) return nullptr;
  return &*member;
}

}  // namespace

void ChatManager::SocketMessageReceived(const nlohmann::json& message) {
  const std::pair<std::string_view, platform::Event<const nlohmann::json&>*> kinds[] = {
      {"newChatMessage", &OnNewChatMessage},
      {"messageRead", &OnMessageRead},
      {"peerTyping", &OnPeerTyping},
      {"peerOnlineStatus", &OnPeerOnlineStatus},
  };
  // Kinds are tested independently: a push with two raises two events, in table order.
  for (const auto& [name, event] : kinds)
    if (const nlohmann::json* member = Member(message, name)) event->Raise(*member);
}

REGISTER_COMPONENT(ChatManager);

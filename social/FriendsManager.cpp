#include "social/FriendsManager.h"

#include <nlohmann/json.hpp>

#include "platform/engine/Registry.h"

void FriendsManager::SocketMessageReceived(const nlohmann::json& message) {
  if (!message.is_object()) return;
  const auto data = message.find("data");
  if (data == message.end() || !data->is_object()) return;
  const auto status = data->find("friendPlayingStatus");
  if (status == data->end() || status->is_null()) return;
  OnFriendPlayingStatus.Raise(*status);
}

REGISTER_COMPONENT(FriendsManager);

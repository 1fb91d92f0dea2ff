// Notification records as the notification reply leaves them, for the tests of what shows them.
#pragma once

#include <string>
#include <utility>

#include "core/records/SocialRecords.h"

namespace testing_support {

// A pending friend request from `requesterId`.
inline Items FriendRequest(int id, int requesterId, std::string name) {
  Items item;
  item.Id = id;
  item.IsType = Items::isType::FRIEND_REQUEST;
  item.requesterId = requesterId;
  item.requesterName = std::move(name);
  return item;
}

}  // namespace testing_support

// What the reply parser, the periodic requests and the services websocket ask of the social layer
// built above them: the notification hub, the notification poll and the chat and friends clients.
#pragma once

#include <memory>
#include <optional>
#include <string_view>
#include <vector>

#include <nlohmann/json_fwd.hpp>

struct FriendCollectionBO;
struct FullFriendStatus;
struct GeneralNotificationsBO;
struct MemberBO;
template <typename T>
class WebRequest;

class SocialLink {
 public:
  static constexpr std::string_view kName = "SocialLink";
  virtual ~SocialLink() = default;

  // NotificationEventManager: a member record was read (the own member, or a full record).
  virtual void MemberInfoUpdated(const MemberBO& member) = 0;
  // NotificationEventManager: a profile-view record, absent when none was read.
  virtual void MemberInfoByIdReceived(const std::optional<MemberBO>& member) = 0;
  // NotificationEventManager: the friends list was read and merged with the friends' states.
  virtual void FriendsListUpdated(const FriendCollectionBO& friends) = 0;
  // NotificationEventManager: the notification list was handled.
  virtual void NotificationListUpdated(const GeneralNotificationsBO& notifications) = 0;
  // NotificationManager::SyncNotifications: the poll of the unread notifications.
  virtual void SyncNotifications() = 0;
  // ChatManager::SocketMessageReceived: a services websocket message whose "service" is "chat".
  virtual void ChatSocketMessageReceived(const nlohmann::json& message) = 0;
  // FriendsManager::SocketMessageReceived: one whose "service" is "friends".
  virtual void FriendsSocketMessageReceived(const nlohmann::json& message) = 0;
  // FriendsManager::GetFriendsStatus: the friends' live states, already started; empty when there
  // is no friends client to ask.
  virtual std::shared_ptr<WebRequest<std::vector<FullFriendStatus>>> GetFriendsStatus() = 0;
};

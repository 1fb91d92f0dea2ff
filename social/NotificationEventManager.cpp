/*
 * Passes each stored record on to its event's subscribers by reference, with a null sender, and
 * keeps no copy of it.
 */
#include "social/NotificationEventManager.h"

#include "platform/engine/Registry.h"

void NotificationEventManager::FriendsListUpdated(const FriendCollectionBO& friendsList) {
  OnFriendsListUpdated.Raise(nullptr, friendsList);
}

void NotificationEventManager::NotificationListUpdated(const GeneralNotificationsBO& notificationsList) {
  OnNotificationListUpdated.Raise(nullptr, notificationsList);
}

void NotificationEventManager::MemberInfoUpdated(const MemberBO& memberInfo) {
  OnMemberInfoUpdated.Raise(nullptr, memberInfo);
}

// Raised even for an empty record, so subscribers must test the optional before reading it.
void NotificationEventManager::MemberInfoByIdReceived(const std::optional<MemberBO>& memberInfo) {
  OnGetMemberInfoByIdReceived.Raise(nullptr, memberInfo);
}

REGISTER_COMPONENT(NotificationEventManager);

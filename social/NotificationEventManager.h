// The hub through which the reply parser announces a stored friends list, notification page or
// member record, so screens subscribe instead of polling UserPrefs. Raising an event without
// subscribers does nothing.
#pragma once

#include <optional>

#include "core/SingletonBase.h"
#include "core/records/MemberRecords.h"
#include "core/records/SocialRecords.h"
#include "platform/engine/Event.h"

class NotificationEventManager : public SingletonBase<NotificationEventManager> {
 public:
  // The launch scene has none: the first reply or subscriber that needs the hub makes it.
  static constexpr bool kCreatedOnFirstUse = true;

  // Each event passes the sender (always null here) and the record.
  platform::Event<const void*, const FriendCollectionBO&> OnFriendsListUpdated;
  platform::Event<const void*, const GeneralNotificationsBO&> OnNotificationListUpdated;
  platform::Event<const void*, const MemberBO&> OnMemberInfoUpdated;
  // The record may be absent: the reply was not a member.
  platform::Event<const void*, const std::optional<MemberBO>&> OnGetMemberInfoByIdReceived;

  void FriendsListUpdated(const FriendCollectionBO& friendsList);
  void NotificationListUpdated(const GeneralNotificationsBO& notificationsList);
  void MemberInfoUpdated(const MemberBO& memberInfo);
  void MemberInfoByIdReceived(const std::optional<MemberBO>& memberInfo);
};

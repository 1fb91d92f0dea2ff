// What the reply parser and the periodic requests ask of the social layer built above them: the
// notification hub and the notification poll.
#pragma once

#include <optional>
#include <string_view>

struct GeneralNotificationsBO;
struct MemberBO;

class SocialLink {
 public:
  static constexpr std::string_view kName = "SocialLink";
  virtual ~SocialLink() = default;

  // NotificationEventManager: a member record was read (the own member, or a full record).
  virtual void MemberInfoUpdated(const MemberBO& member) = 0;
  // NotificationEventManager: a profile-view record, absent when none was read.
  virtual void MemberInfoByIdReceived(const std::optional<MemberBO>& member) = 0;
  // NotificationEventManager: the notification list was handled.
  virtual void NotificationListUpdated(const GeneralNotificationsBO& notifications) = 0;
  // NotificationManager::SyncNotifications: the poll of the unread notifications.
  virtual void SyncNotifications() = 0;
};

// The notification centre's poll of the unread notifications. Only the poll itself is here: it
// has no 5 s poll of its own yet and nothing else of the notification centre.
#pragma once

#include "core/SingletonBase.h"

class NotificationManager : public SingletonBase<NotificationManager> {
 public:
  // The launch scene has none: the first welcomed socket asks for it.
  static constexpr bool kCreatedOnFirstUse = true;

  // Asks for the signed-in member's last 20 unread notifications when the game socket is
  // welcomed, a member is signed in and the login was approved; otherwise nothing. The reply
  // reaches UserPrefs::generalNotifications through the reply parser.
  void SyncNotifications();
};

// The unread notifications kept fresh: a poll of the game service every 5 s while the game socket
// is welcomed and a member is signed in. The answers to a friend request chosen in the
// notification list are not sent from here yet.
#pragma once

#include <chrono>
#include <optional>

#include "core/SingletonBase.h"
#include "platform/engine/Clock.h"

class NotificationManager : public SingletonBase<NotificationManager> {
 public:
  // The launch scene has none: the first welcomed socket asks for it.
  static constexpr bool kCreatedOnFirstUse = true;
  // The time between two checks of the poll.
  static constexpr std::chrono::seconds syncNotificationsTimePeriod{5};

  // Asks for the signed-in member's last 20 unread notifications when the game socket is
  // welcomed, a member is signed in and the login was approved; otherwise nothing. The reply
  // reaches UserPrefs::generalNotifications through the reply parser.
  void SyncNotifications();

  // False while a friend-request answer is being sent: the poll waits for it.
  bool putNotifRequestsIsFinished = true;

 protected:
  // The poll: a check is due on the first frame, then 5 s after the last one, whether or not
  // that one sent anything.
  void Update() override;

 private:
  // Absent until the first check.
  std::optional<platform::Clock::TimePoint> lastSyncDateTime;
};

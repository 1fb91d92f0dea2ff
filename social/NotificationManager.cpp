/*
 * Polls for notifications, with Update deciding when and SyncNotifications whether a request may
 * go out.
 */
#include "social/NotificationManager.h"

#include "core/UserPrefs.h"
#include "core/protocol/Constants.h"
#include "net/parse/ParseManager.h"
#include "net/rest/NetworkManager.h"
#include "net/socket/ClientManager.h"
#include "platform/engine/Registry.h"

REGISTER_COMPONENT(NotificationManager);

void NotificationManager::SyncNotifications() {
  if (!ClientManager::SocketWelcomed() || UserPrefs::MemberId() <= 0 || UserPrefs::LogInApproved != 1) return;
  StartRoutine(NetworkManager::Request(Constants::GENERAL_NOTIFICATION, UserPrefs::MemberId()));
}

void NotificationManager::Update() {
  if (!putNotifRequestsIsFinished) return;
  const platform::Clock::TimePoint now = platform::Clock::UtcNow();
  // With a check at 10 s, a frame at 14.9 s returns here and one at 15 s goes on. An empty
  // lastSyncDateTime lets the first check through.
  if (lastSyncDateTime && now - *lastSyncDateTime < syncNotificationsTimePeriod) return;
  SyncNotifications();
  lastSyncDateTime = now;
}

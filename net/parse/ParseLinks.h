// What the reply parser asks of the folders above it: the notification hub and the arena screen. The
// application installs each link at start-up; a call whose link is missing is named on the console and does
// nothing, so the parser and its tests run without those layers.
#pragma once

#include <functional>
#include <optional>

struct FriendCollectionBO;
struct GeneralNotificationsBO;
struct MemberBO;

class ParseLinks {
 public:
  // NotificationEventManager: a member record was read (the own member, or a full record).
  static inline std::function<void(const MemberBO&)> MemberInfoUpdated;
  // NotificationEventManager: a profile-view record, absent when none was read.
  static inline std::function<void(const std::optional<MemberBO>&)> MemberInfoByIdReceived;
  // NotificationEventManager: the notification list was handled.
  static inline std::function<void(const GeneralNotificationsBO&)> NotificationListUpdated;
  // NotificationEventManager: the friends list was stored and merged.
  static inline std::function<void(const FriendCollectionBO&)> FriendsListUpdated;
  // ArenaScreen::UpdateData on the arena screen in the scene; nothing when there is none.
  static inline std::function<void()> UpdateArenaScreen;

  // Forgets every link (tests).
  static void Reset();
};

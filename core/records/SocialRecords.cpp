/*
 * Notification display works as a list of exceptions: AddToIgnoreList stores the flags that the
 * two checks look up by id.
 */
#include "core/records/SocialRecords.h"

void GeneralNotificationsBO::AddToIgnoreList(int id, bool canShowPopup, bool canShowTopHoverPopup,
                                             bool canShowInNotificationCenter) {
  // Creates the entry or overwrites all three flags of the old one together.
  _notificationIgnoreList[id] =
      NotificationIgnoreItem{canShowPopup, canShowTopHoverPopup, canShowInNotificationCenter};
}

bool GeneralNotificationsBO::CanShowInNotificationList(int id) const {
  const auto rule = _notificationIgnoreList.find(id);
  return rule == _notificationIgnoreList.end() || rule->second.CanShowInNotificationCenter;
}

bool GeneralNotificationsBO::CanShowPopup(int id) const {
  const auto rule = _notificationIgnoreList.find(id);
  return rule == _notificationIgnoreList.end() || rule->second.CanShowPopup;
}

// A week that is present but empty still counts as loaded.
bool LeaderBoardBO::IsLoaded() const {
  return CurrentWeek.has_value() && PreviousWeek.has_value();
}

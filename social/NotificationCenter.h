// The notification centre while it is open. Only what the rest of the client asks of it is here:
// whether it is open, and hiding one notification. It lacks the centre itself: there is no list
// screen, so nothing in this client opens one yet.
#pragma once

#include "platform/engine/Component.h"
#include "platform/engine/StaticReset.h"

struct Items;

class NotificationCenter : public platform::Component {
 public:
  // The open notification centre; nullptr while closed.
  static inline NotificationCenter* Instance = nullptr;
  FRESH_PER_TEST(Instance);

  // Keeps the notification out of the centre, the popups and the banner, tells the server it was
  // read (Constants::GENERAL_NOTIFICATION_RESPONSE) and sets its id to 0 in
  // UserPrefs::generalNotifications.
  // Static, with the request run by the notification poll's manager, because a dialog closes the
  // centre before it marks the notification it carried. An item without an id is logged only.
  static void hideNotificaiton(const Items& item);

 protected:
  void Awake() override;
  void OnDestroy() override;
};

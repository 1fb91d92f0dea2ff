// The notification centre while it is open. Only what the rest of the client asks of it is here:
// whether it is open, and hiding one notification (told to the server and zeroed in the stored
// list); it has no list screen yet.
#pragma once

#include "platform/engine/Component.h"
#include "platform/engine/StaticReset.h"

struct Items;

class NotificationCenter : public platform::Component {
 public:
  // The open notification centre; nullptr while closed.
  static inline NotificationCenter* Instance = nullptr;
  FRESH_PER_TEST(Instance);

  // Marks `item` hidden on the server and takes its id out of the stored notifications.
  void hideNotificaiton(const Items& item);

 protected:
  void Awake() override;
  void OnDestroy() override;
};

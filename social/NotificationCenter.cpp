#include "social/NotificationCenter.h"

#include "core/records/SocialRecords.h"
#include "platform/engine/Registry.h"

void NotificationCenter::Awake() {
  Instance = this;
}

void NotificationCenter::hideNotificaiton(const Items& /*item*/) {}

void NotificationCenter::OnDestroy() {
  if (Instance == this) Instance = nullptr;
}

REGISTER_COMPONENT(NotificationCenter);

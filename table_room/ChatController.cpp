#include "table_room/ChatController.h"

#include "platform/engine/Registry.h"
#include "platform/engine/SceneObject.h"

void ChatController::SetActiveChatPanel(bool activeValue, bool needChangeRootChatPanel) {
  tabsActive = activeValue;
  if (needChangeRootChatPanel) object().SetActive(activeValue);
}

REGISTER_COMPONENT(ChatController, chatDisabled, tauntDisabled, EnabledCooldown);

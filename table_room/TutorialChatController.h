// The chat panel of the tutorial table: the table panel's tabs, rows, cooldowns and taunt-pack
// purchases, but nothing is said at the table. A chosen line or taunt only runs the cooldowns of
// all three tabs and closes the panel; nothing is received and no bubble shows. Its taunts are
// shown to nobody, so using one uses up nothing.
#pragma once

#include "table_room/ChatPanelBase.h"

class TutorialChatController : public ChatPanelBase {
 protected:
  void ReportPurchaseResources(const ClosetItemsBO& pack) override;
};

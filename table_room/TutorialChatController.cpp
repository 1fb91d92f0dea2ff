/*
 * Registers the tutorial table's chat panel with its layout fields and supplies its purchase
 * report; the remaining behaviour is inherited from ChatPanelBase.
 */
#include "table_room/TutorialChatController.h"

#include <string>

#include "core/records/ShopRecords.h"
#include "platform/engine/Registry.h"
#include "platform/engine/SceneObject.h"
#include "platform/widgets/Grid.h"
#include "platform/widgets/Label.h"
#include "platform/widgets/Sprite.h"
#include "platform/widgets/Toggle.h"
#include "services/GAManager.h"
#include "table_room/ChatBtnCoolDown.h"

REGISTER_COMPONENT(TutorialChatController, cannedMsgIDs, emoticonSpriteNames, chatBubbleShowTime, chatPanel,
                   cannedChatMsgPrefab, tauntChatMsgPrefab, emoticonChatMsgPrefab, chatBtn, cannedMsgToggle,
                   emoticonMsgToggle, tauntMsgToggle, cannedMsgCooldown, emoticonMsgCooldown,
                   tauntMsgCooldown, cannedMsgSubMenuGO, emoticonMsgSubMenuGO, tauntMsgSubMenuGO, chatBubbles,
                   chatBubbleLabels, chatBubbleSprites, cannedMsgGrid, tauntMsgGrid, emoticonMsgGrid);

// One purchase becomes two events with the same item name, the quantity gained as a source and the
// price paid as a sink. Example: a pack with id 7, quantity 20 and price 50 reports a source of 20
// and a sink of 50, both under Shop_ClosetItemsBO_7.
void TutorialChatController::ReportPurchaseResources(const ClosetItemsBO& pack) {
  // Both in crystals, under the record's item name: the tutorial table's own report.
  const std::string item = "Shop_ClosetItemsBO_" + std::to_string(pack.Id);
  GAManager::ResourceEvent(platform::ResourceFlowType::Source, "Crystals", pack.ProductQuantity,
                           "Purchase_TXN", item);
  GAManager::ResourceEvent(platform::ResourceFlowType::Sink, "Crystals", pack.CrystalPrice, "Purchase_TXN",
                           item);
}

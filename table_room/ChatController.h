// The table's chat and taunt panel: three tabs of canned lines, emoticons and taunts. Lines and
// emoticons go out as chat frames and come back from the server as bubbles by the sender's
// avatar; a taunt is a closet item used up in a taunt frame and played between two seats; taunt
// packs are bought with crystals from the tab. The table shows and hides the panel and applies the
// room's rules (cooldown, no chat, no taunts).
#pragma once

#include <string>

#include "platform/engine/Event.h"
#include "platform/engine/Object.h"
#include "platform/engine/Routine.h"
#include "table_room/ChatPanelBase.h"

class KolvisaUILayer;

class ChatController : public ChatPanelBase {
 public:
  // Looked up when the panel becomes active.
  platform::Ref<KolvisaUILayer> UILayer;
  // Only ever switched on, by the room's rules.
  bool chatDisabled = false;
  bool tauntDisabled = false;

  // No chat or emoticons: their tabs hidden, the taunt tab shown; received lines show nothing.
  void DisableChatAndEmoji();
  // No taunts: the taunt tab hidden; received taunts play nothing.
  void DisableTaunt();

  using ChatPanelBase::BuyTauntPack;
  using ChatPanelBase::RefreshTauntRows;
  using ChatPanelBase::SendChatMessage;
  using ChatPanelBase::TauntUseClicked;

 protected:
  void OnEnable() override;
  void OnDisable() override;

  bool ListsTauntRow(TauntScript::TauntEnum taunt) const override;
  void StartCooldowns() override;
  void ChatChosen(const std::string& message) override;
  void TauntThrown(int prodID, int localTarget) override;
  void ReportPurchaseResources(const ClosetItemsBO& pack) override;

 private:
  platform::Routine BubbleRoutine(platform::Ref<platform::SceneObject> bubble);

  void OnUIMessage(int message);
  void ReceiveChat();
  void ReceiveTaunt();
  void Consume(int prodID);

  platform::EventToken uiToken_ = 0;
};

// The table's chat and taunt panel: three tabs of canned lines, emoticons and taunts. Lines and
// emoticons go out as chat frames and come back from the server as bubbles by the sender's
// avatar; a taunt is a closet item used up in a taunt frame and played between two seats; taunt
// packs are bought with crystals from the tab. The table shows and hides the panel and applies the
// room's rules (cooldown, no chat, no taunts).
#pragma once

#include <string>
#include <vector>

#include "platform/engine/Component.h"
#include "platform/engine/Event.h"
#include "platform/engine/Layout.h"
#include "platform/engine/Object.h"
#include "platform/engine/Resources.h"
#include "platform/engine/Routine.h"
#include "table/TauntScript.h"

class ChatBtnCoolDown;
class KolvisaUILayer;
struct ClosetItemsBO;

namespace platform {
class Grid;
class Label;
class SceneObject;
class Sprite;
class Toggle;
}  // namespace platform

class ChatController : public platform::Component {
 public:
  // On the wire an emoticon is this prefix and the sprite name.
  static constexpr const char* kEmoticonPrefix = "-e-";
  static constexpr const char* kTargetPickerLayout = "GamePlay/TauntTargetSelect";
  static constexpr const char* kLoaderLayout = "MenusPrefab/Loader";

  std::vector<std::string> cannedMsgIDs{
      "TXT_CANNEDCHAT_1",  "TXT_CANNEDCHAT_2",  "TXT_CANNEDCHAT_4",  "TXT_CANNEDCHAT_5",  "TXT_CANNEDCHAT_6",
      "TXT_CANNEDCHAT_8",  "TXT_CANNEDCHAT_9",  "TXT_CANNEDCHAT_10", "TXT_CANNEDCHAT_11", "TXT_CANNEDCHAT_12",
      "TXT_CANNEDCHAT_13", "TXT_CANNEDCHAT_14", "TXT_CANNEDCHAT_15", "TXT_CANNEDCHAT_16", "TXT_CANNEDCHAT_17",
      "TXT_CANNEDCHAT_18", "TXT_CANNEDCHAT_19"};
  std::vector<std::string> emoticonSpriteNames{"01", "15", "20", "22", "27", "34", "35", "42",
                                               "44", "53", "59", "64", "66", "70", "72"};
  // Looked up when the panel becomes active.
  platform::Ref<KolvisaUILayer> UILayer;
  // Looked up on the object tagged "GameLogicObject".
  platform::Ref<TauntScript> tauntScript;
  // From the start of a bubble's fade-in to the start of its fade-out.
  float chatBubbleShowTime = 3.5f;
  // The strip of tab buttons.
  platform::Ref<platform::SceneObject> chatPanel;
  platform::ResourceRef<platform::Layout> cannedChatMsgPrefab;
  platform::ResourceRef<platform::Layout> tauntChatMsgPrefab;
  platform::ResourceRef<platform::Layout> emoticonChatMsgPrefab;
  // The table's chat button; may be absent.
  platform::Ref<platform::Toggle> chatBtn;
  platform::Ref<platform::Toggle> cannedMsgToggle;
  platform::Ref<platform::Toggle> emoticonMsgToggle;
  platform::Ref<platform::Toggle> tauntMsgToggle;
  platform::Ref<ChatBtnCoolDown> cannedMsgCooldown;
  platform::Ref<ChatBtnCoolDown> emoticonMsgCooldown;
  platform::Ref<ChatBtnCoolDown> tauntMsgCooldown;
  platform::Ref<platform::SceneObject> cannedMsgSubMenuGO;
  platform::Ref<platform::SceneObject> emoticonMsgSubMenuGO;
  platform::Ref<platform::SceneObject> tauntMsgSubMenuGO;
  // By local seat, 0 the player's own.
  std::vector<platform::Ref<platform::SceneObject>> chatBubbles;
  std::vector<platform::Ref<platform::Label>> chatBubbleLabels;
  std::vector<platform::Ref<platform::Sprite>> chatBubbleSprites;
  platform::Ref<platform::Grid> cannedMsgGrid;
  platform::Ref<platform::Grid> tauntMsgGrid;
  platform::Ref<platform::Grid> emoticonMsgGrid;
  bool isEmoticonsInited = false;
  // Where the target picker and the loader go: the table's "FrontUIRoot".
  platform::Ref<platform::SceneObject> gamePlayRoot;
  // Only ever switched on, by the room's rules.
  bool chatDisabled = false;
  bool tauntDisabled = false;

  // Sets the tab toggle of each shown sub-menu to `activeValue`; with `needChangeRootChatPanel`
  // also shows or hides the tab strip.
  void SetActiveChatPanel(bool activeValue, bool needChangeRootChatPanel);
  // The three tab buttons usable again.
  void ResetCooldown();
  // Sends lock the tab buttons from now on.
  void EnableCooldown();
  // No chat or emoticons: their tabs hidden, the taunt tab shown; received lines show nothing.
  void DisableChatAndEmoji();
  // No taunts: the taunt tab hidden; received taunts play nothing.
  void DisableTaunt();

  // A tab's toggle changed: its sub-menu shown or hidden, and filled when shown.
  void SubMenuToggleChanged(platform::Toggle& changed);
  // Uses one of the player's taunts of that product: at once on the own seat for a thumbs-up or a
  // hurry-up, through the target picker for the others.
  void TauntUseClicked(int prodID);
  // A canned key, or the emoticon prefix and a sprite name.
  void SendChatMessage(const std::string& message);
  // The row labels, amounts and buttons of the taunt tab from the closet and the store list.
  void RefreshTauntRows();
  // Buys one pack of the product with crystals.
  void BuyTauntPack(int prodID);

  // The taunt's member name, or its number outside the enumeration.
  static std::string TauntName(int productId);

 protected:
  void OnEnable() override;
  void OnDisable() override;
  void Start() override;

 private:
  struct Tab {
    platform::Toggle* toggle;
    platform::SceneObject* subMenu;
  };
  std::vector<Tab> Tabs() const;
  std::vector<ChatBtnCoolDown*> Cooldowns() const;

  platform::Routine FirstFrame();
  platform::Routine ResetScrollNextFrame(platform::Ref<platform::SceneObject> subMenu);
  platform::Routine BubbleRoutine(platform::Ref<platform::SceneObject> bubble);
  platform::Routine PurchaseRoutine(ClosetItemsBO pack);

  void OnUIMessage(int message);
  void ReceiveChat();
  void ReceiveTaunt();
  void FillCanned();
  void FillEmoticons();
  void FillTaunts();
  void StartCooldowns();
  void CloseChat();
  void Consume(int prodID);
  void SendTaunt(int tauntType, int localTarget);
  platform::SceneObject* FrontRoot();
  TauntScript* Taunts();

  platform::EventToken uiToken_ = 0;
  std::vector<platform::EventToken> toggleTokens_;
};

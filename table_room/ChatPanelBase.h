// What the chat panels of the card table share: three tabs of canned lines, emoticons and taunts
// with their rows, the cooldown of the tab buttons, the taunt rows drawn from the closet and the
// store list, the target picker of a taunt and the purchase of taunt packs with crystals. What a
// chosen line or a thrown taunt does, and how a purchase is reported, is each panel's own.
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
struct ClosetItemsBO;

namespace platform {
class Grid;
class Label;
class SceneObject;
class Sprite;
class Toggle;
}  // namespace platform

class ChatPanelBase : public platform::Component {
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

  // Sets the tab toggle of each shown sub-menu to `activeValue`; with `needChangeRootChatPanel`
  // also shows or hides the tab strip.
  void SetActiveChatPanel(bool activeValue, bool needChangeRootChatPanel);
  // The three tab buttons usable again.
  void ResetCooldown();
  // Sends lock the tab buttons from now on.
  void EnableCooldown();
  // A tab's toggle changed: its sub-menu shown or hidden, and filled when shown.
  void SubMenuToggleChanged(platform::Toggle& changed);

  // The taunt's member name, or its number outside the enumeration.
  static std::string TauntName(int productId);

 protected:
  void OnEnable() override;
  void Start() override;

  // A canned key, or the emoticon prefix and a sprite name: the panel's own use of it, then the
  // cooldowns and the chat closed.
  void SendChatMessage(const std::string& message);
  // One of the player's taunts of that product: at once on the own seat for a thumbs-up or a
  // hurry-up, through the target picker for the others.
  void TauntUseClicked(int prodID);
  // The row labels, amounts and buttons of the taunt tab from the closet and the store list.
  void RefreshTauntRows();
  // Buys one pack of the product with crystals.
  void BuyTauntPack(int prodID);

  // Whether the taunt tab has a row for the taunt when it is first filled.
  virtual bool ListsTauntRow(TauntScript::TauntEnum /*taunt*/) const { return true; }
  // After every send: all three tab buttons, each when its cooldown is enabled.
  virtual void StartCooldowns();
  // What a chosen line does beyond the cooldowns and closing.
  virtual void ChatChosen(const std::string& /*message*/) {}
  // What a taunt whose target is known does beyond the cooldowns and closing.
  virtual void TauntThrown(int /*prodID*/, int /*localTarget*/) {}
  // The two resource events of a pack bought.
  virtual void ReportPurchaseResources(const ClosetItemsBO& pack) = 0;

  void CloseChat();
  platform::SceneObject* FrontRoot();
  TauntScript* Taunts();
  // The first closet entry of the product, or null.
  static ClosetItemsBO* OwnedItem(int productId);

 private:
  struct Tab {
    platform::Toggle* toggle;
    platform::SceneObject* subMenu;
  };
  std::vector<Tab> Tabs() const;
  std::vector<ChatBtnCoolDown*> Cooldowns() const;

  platform::Routine FirstFrame();
  platform::Routine ResetScrollNextFrame(platform::Ref<platform::SceneObject> subMenu);
  platform::Routine PurchaseRoutine(ClosetItemsBO pack);

  void FillCanned();
  void FillEmoticons();
  void FillTaunts();
  void ThrowTaunt(int prodID, int localTarget);

  std::vector<platform::EventToken> toggleTokens_;
};

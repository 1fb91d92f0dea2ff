/*
 * Runs the chat panel's three tabs, from a toggle change to a sent line, a thrown taunt or a
 * bought pack. Start subscribes to the tab toggles; a toggle switched on shows its sub-menu and
 * fills its grid, and the row buttons lead to SendChatMessage, TauntUseClicked or BuyTauntPack.
 * Sends and throws go through hooks that a derived panel overrides, then start the cooldowns and
 * close the chat. Taunt handlers keep only product ids and look amounts and prices up again in the
 * UserPrefs lists, because a purchase reloads the closet. Handlers hold a checked Ref, since a
 * click can outlast the panel.
 */
#include "table_room/ChatPanelBase.h"

#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include <nlohmann/json.hpp>

#include "core/Extensions.h"
#include "core/GameManager.h"
#include "core/IntegerText.h"
#include "core/UserPrefs.h"
#include "core/links/Link.h"
#include "core/protocol/Constants.h"
#include "core/records/GameRecords.h"
#include "core/records/ShopRecords.h"
#include "modes/links/ModesLink.h"
#include "net/rest/NetworkManager.h"
#include "net/services/GameDataRequests.h"
#include "platform/engine/Console.h"
#include "platform/engine/Scene.h"
#include "platform/engine/SceneObject.h"
#include "platform/text/Format.h"
#include "platform/text/Localization.h"
#include "platform/widgets/Button.h"
#include "platform/widgets/Grid.h"
#include "platform/widgets/Label.h"
#include "platform/widgets/Panel.h"
#include "platform/widgets/ScrollView.h"
#include "platform/widgets/Sprite.h"
#include "platform/widgets/Toggle.h"
#include "services/AppEventsManager.h"
#include "services/GAManager.h"
#include "table/TauntTargetSelect.h"
#include "table_room/ChatBtnCoolDown.h"
#include "ui/dialogs/GenericDialogueBox.h"

namespace {

using Taunt = TauntScript::TauntEnum;

// The order here is the order of the rows. A taunt missing from this list gets no row, whatever
// ListsTauntRow answers.
constexpr Taunt kTauntRows[] = {Taunt::Punch,     Taunt::Slap,      Taunt::Chair_Throw,
                                Taunt::Thumbs_Up, Taunt::Go_Faster, Taunt::High_Five};

// For text shown as it stands; text with placeholders has to be formatted before ArabicFix, as
// RefreshTauntRows does for the pack description.
std::string Localized(std::string_view key) {
  return GameManager::ArabicFix(platform::Localization::Get(key));
}

// Matches on Id, while OwnedItem matches closet entries on ProductId. The pointer leads into the
// UserPrefs list, so it must not be kept across a wait that could replace that list;
// PurchaseRoutine takes a copy for this reason.
const ClosetItemsBO* StorePack(int productId) {
  if (!UserPrefs::TauntItems) return nullptr;
  for (const ClosetItemsBO& pack : *UserPrefs::TauntItems)
    if (pack.Id == productId) return &pack;
  return nullptr;
}

// Empty when there is no current room, so the purchase events can still be sent.
std::string RoomType() {
  const GameDataBO* room = UserPrefs::GameSettings.GetGameData();
  return room ? room->RoomType : std::string();
}

// Prefers a label on the child itself and falls back to one below it, so the path may name either
// the label or its container. A missing child or label is passed over, which lets row layouts
// differ.
void SetText(platform::SceneObject& row, std::string_view path, const std::string& text) {
  platform::SceneObject* child = row.Find(path);
  platform::Label* label = child ? child->GetComponent<platform::Label>() : nullptr;
  if (!label && child) label = child->GetComponentInChildren<platform::Label>(true);
  if (label) label->SetText(text);
}

void Show(platform::SceneObject& row, std::string_view path, bool shown) {
  if (platform::SceneObject* child = row.Find(path)) child->SetActive(shown);
}

platform::Button* ButtonAt(platform::SceneObject& row, std::string_view path) {
  platform::SceneObject* child = row.Find(path);
  return child ? child->GetComponent<platform::Button>() : nullptr;
}

// Works by tag rather than by a kept pointer, so it also clears loaders that the purchase routine
// has no reference to.
void RemoveTagged(std::string_view tag) {
  for (platform::SceneObject* loader : platform::Scene::FindAllWithTag(tag)) platform::Destroy(loader);
}

}  // namespace

// The switch has no default: a number that matches no case falls out of it and is returned as
// digits.
std::string ChatPanelBase::TauntName(int productId) {
  switch (static_cast<Taunt>(productId)) {
    case Taunt::Punch:
      return "Punch";
    case Taunt::Slap:
      return "Slap";
    case Taunt::Chair_Throw:
      return "Chair_Throw";
    case Taunt::Thumbs_Up:
      return "Thumbs_Up";
    case Taunt::Go_Faster:
      return "Go_Faster";
    case Taunt::High_Five:
      return "High_Five";
    case Taunt::None:
      return "None";
  }
  return std::to_string(productId);
}

// Points into the live closet list, so a caller can change the entry in place but must look it up
// again after a closet reload.
ClosetItemsBO* ChatPanelBase::OwnedItem(int productId) {
  if (!UserPrefs::Closet.ClosetItems) return nullptr;
  for (ClosetItemsBO& item : *UserPrefs::Closet.ClosetItems)
    if (item.ProductId == productId) return &item;
  return nullptr;
}

// Built anew on each call from the Refs, so a toggle or sub-menu that is unset or gone comes out
// as null. Callers check both members before use.
std::vector<ChatPanelBase::Tab> ChatPanelBase::Tabs() const {
  return {{cannedMsgToggle.get(), cannedMsgSubMenuGO.get()},
          {emoticonMsgToggle.get(), emoticonMsgSubMenuGO.get()},
          {tauntMsgToggle.get(), tauntMsgSubMenuGO.get()}};
}

std::vector<ChatBtnCoolDown*> ChatPanelBase::Cooldowns() const {
  return {cannedMsgCooldown.get(), emoticonMsgCooldown.get(), tauntMsgCooldown.get()};
}

// A panel hidden during a cooldown comes back with its tab buttons usable.
void ChatPanelBase::OnEnable() {
  ResetCooldown();
}

// The toggles are subscribed before FirstFrame runs. Each handler carries a Ref to its own toggle,
// because the event passes only the new value and SubMenuToggleChanged needs to know which tab
// changed.
void ChatPanelBase::Start() {
  platform::Ref<ChatPanelBase> self(this);
  for (const Tab& tab : Tabs()) {
    if (!tab.toggle) continue;
    platform::Ref<platform::Toggle> toggle(tab.toggle);
    toggleTokens_.push_back(tab.toggle->onValueChanged.Add([self, toggle](bool) {
      if (ChatPanelBase* chat = self.get(); chat && toggle) chat->SubMenuToggleChanged(*toggle.get());
    }));
  }
  StartRoutine(FirstFrame());
}

// Brings the panel to its starting state: tab strip shown, bubbles and sub-menus hidden. Without a
// Panel component there is no frame to wait for and the rest runs straight on.
platform::Routine ChatPanelBase::FirstFrame() {
  // The panel is drawn afresh once its rows and anchors have settled.
  if (auto* panel = GetComponent<platform::Panel>()) {
    panel->SetEnabled(false);
    co_await platform::Frames{1};
    panel->SetEnabled(true);
  }
  if (platform::SceneObject* tabs = chatPanel.get()) tabs->SetActive(true);
  for (const auto& bubble : chatBubbles)
    if (platform::SceneObject* shown = bubble.get()) shown->SetActive(false);
  for (const Tab& tab : Tabs())
    if (tab.subMenu) tab.subMenu->SetActive(false);
  // Called for their side effect: both look-ups store what they find, so later calls need not
  // search the scene.
  Taunts();
  FrontRoot();
  isEmoticonsInited = false;
}

// Searches again on each call until the object is found, so the result may be null early on and
// valid later.
TauntScript* ChatPanelBase::Taunts() {
  if (!tauntScript)
    if (platform::SceneObject* logic = platform::Scene::FindWithTag("GameLogicObject"))
      tauntScript = logic->GetComponent<TauntScript>();
  return tauntScript.get();
}

// Finds the root by tag first, then by name under the topmost object. Null when both fail, so
// callers check it before putting a picker or loader there; a failed search is repeated on the
// next call.
platform::SceneObject* ChatPanelBase::FrontRoot() {
  if (!gamePlayRoot) {
    platform::SceneObject* front = platform::Scene::FindWithTag("FrontUIRoot");
    if (!front) {
      // The table's own layout names its front root.
      front = object().Topmost().Find("FrontUIRoot");
    }
    gamePlayRoot = front;
  }
  return gamePlayRoot.get();
}

// Does not touch the sub-menus itself: it changes the toggles and leaves showing or hiding to
// SubMenuToggleChanged. Tabs whose sub-menu is already hidden are left alone.
void ChatPanelBase::SetActiveChatPanel(bool activeValue, bool needChangeRootChatPanel) {
  for (const Tab& tab : Tabs())
    if (tab.toggle && tab.subMenu && tab.subMenu->activeSelf()) tab.toggle->SetValue(activeValue);
  if (needChangeRootChatPanel)
    if (platform::SceneObject* tabs = chatPanel.get()) tabs->SetActive(activeValue);
}

void ChatPanelBase::ResetCooldown() {
  for (ChatBtnCoolDown* cooldown : Cooldowns())
    if (cooldown) cooldown->ResetCooldown();
}

void ChatPanelBase::EnableCooldown() {
  for (ChatBtnCoolDown* cooldown : Cooldowns())
    if (cooldown) cooldown->EnableCooldown();
}

// A tab switched off is only hidden and keeps its rows. For the taunt tab the order matters:
// FillTaunts creates the rows once, then RefreshTauntRows writes the current amounts into them at
// each opening.
void ChatPanelBase::SubMenuToggleChanged(platform::Toggle& changed) {
  for (const Tab& tab : Tabs()) {
    if (tab.toggle != &changed) continue;
    const bool shown = changed.value();
    if (tab.subMenu) tab.subMenu->SetActive(shown);
    if (!shown) return;
    if (&changed == cannedMsgToggle.get()) FillCanned();
    if (&changed == emoticonMsgToggle.get()) FillEmoticons();
    if (&changed == tauntMsgToggle.get()) {
      FillTaunts();
      RefreshTauntRows();
    }
    return;
  }
}

// The frame's wait lets newly added rows take their places before the scroll position is reset.
// The sub-menu is held by Ref because it can be destroyed during that frame.
platform::Routine ChatPanelBase::ResetScrollNextFrame(platform::Ref<platform::SceneObject> subMenu) {
  co_await platform::Frames{1};
  platform::SceneObject* menu = subMenu.get();
  if (!menu) co_return;
  if (auto* scroll = menu->GetComponentInChildren<platform::ScrollView>(true)) scroll->ResetPosition();
}

// Fills the grid only while it has no children, so a second opening neither doubles the rows nor
// moves the scroll position.
void ChatPanelBase::FillCanned() {
  platform::Grid* grid = cannedMsgGrid.get();
  if (!grid || grid->object().transform().childCount() > 0) return;
  const auto layout = cannedChatMsgPrefab.Get();
  if (!layout) {
    platform::Console::Warning(object().name() + ": no canned-line row \"" + cannedChatMsgPrefab.path() +
                               "\"");
    return;
  }
  platform::Ref<ChatPanelBase> self(this);
  for (const std::string& key : cannedMsgIDs) {
    platform::SceneObject* row = platform::Resources::Instantiate(layout, &grid->object());
    if (!row) continue;
    // The row's name is the message: the click handler sends it back as the untranslated key,
    // while the label shows the translation. Renaming a row would change what is sent.
    row->SetName(key);
    if (auto* label = row->GetComponentInChildren<platform::Label>(true)) label->SetText(Localized(key));
    platform::Ref<platform::SceneObject> rowRef(row);
    // ReplaceAll drops handlers already on the button, so one click sends one message.
    if (auto* button = row->GetComponentInChildren<platform::Button>(true))
      button->onClick.ReplaceAll([self, rowRef] {
        if (ChatPanelBase* chat = self.get(); chat && rowRef) chat->SendChatMessage(rowRef->name());
      });
    grid->Reposition();
  }
  StartRoutine(ResetScrollNextFrame(cannedMsgSubMenuGO));
}

// Unlike the canned tab, this one relies on isEmoticonsInited instead of the child count, and it
// resets the scroll position at every opening.
void ChatPanelBase::FillEmoticons() {
  platform::Grid* grid = emoticonMsgGrid.get();
  if (grid && !isEmoticonsInited) {
    const auto layout = emoticonChatMsgPrefab.Get();
    if (!layout)
      platform::Console::Warning(object().name() + ": no emoticon row \"" + emoticonChatMsgPrefab.path() +
                                 "\"");
    platform::Ref<ChatPanelBase> self(this);
    // Without a layout the loop runs over an empty list, and the flag set below keeps the warning
    // from being repeated at each opening.
    for (const std::string& name : layout ? emoticonSpriteNames : std::vector<std::string>{}) {
      platform::SceneObject* row = platform::Resources::Instantiate(layout, &grid->object());
      if (!row) continue;
      row->SetName(name);
      platform::Sprite* sprite = row->GetComponentInChildren<platform::Sprite>(true);
      if (sprite) sprite->SetSpriteName(name);
      platform::Ref<platform::Sprite> spriteRef(sprite);
      if (auto* button = row->GetComponentInChildren<platform::Button>(true))
        button->onClick.ReplaceAll([self, spriteRef] {
          // The name is read from the sprite at the click, so what goes out is the picture shown:
          // sprite 15 is sent as "-e-15".
          if (ChatPanelBase* chat = self.get(); chat && spriteRef)
            chat->SendChatMessage(kEmoticonPrefix + spriteRef->spriteName());
        });
    }
    grid->Reposition();
    isEmoticonsInited = true;
  }
  StartRoutine(ResetScrollNextFrame(emoticonMsgSubMenuGO));
}

// ListsTauntRow is asked only during this one fill; a rule that changes later does not add or
// remove rows.
void ChatPanelBase::FillTaunts() {
  platform::Grid* grid = tauntMsgGrid.get();
  if (!grid || grid->object().transform().childCount() > 0) return;
  const auto layout = tauntChatMsgPrefab.Get();
  if (!layout) {
    platform::Console::Warning(object().name() + ": no taunt row \"" + tauntChatMsgPrefab.path() + "\"");
    return;
  }
  platform::Ref<ChatPanelBase> self(this);
  for (Taunt taunt : kTauntRows) {
    if (!ListsTauntRow(taunt)) continue;
    const int id = static_cast<int>(taunt);
    const std::string name = std::to_string(id);
    platform::SceneObject* row = platform::Resources::Instantiate(layout, &grid->object());
    if (!row) continue;
    row->SetName(name);
    if (auto* sprite = row->GetComponent<platform::Sprite>()) sprite->SetSpriteName(name);
    if (auto* button = row->GetComponent<platform::Button>()) {
      // All four button states get the same name, so the picture keeps showing the product id that
      // RefreshTauntRows reads back from the sprite.
      button->normalSprite = button->hoverSprite = button->pressedSprite = button->disabledSprite = name;
      button->onClick.ReplaceAll([self, id] {
        if (ChatPanelBase* chat = self.get()) chat->TauntUseClicked(id);
      });
    }
    grid->Reposition();
  }
  StartRoutine(ResetScrollNextFrame(tauntMsgSubMenuGO));
}

// Takes each row's id from its sprite name and switches the row between use and buy. It can be
// called at any time: an empty grid does nothing, and rows without a numeric sprite name or a
// store entry are skipped.
void ChatPanelBase::RefreshTauntRows() {
  platform::Grid* grid = tauntMsgGrid.get();
  if (!grid) return;
  const bool arabic = UserPrefs::LangType == UserPrefs::LangTypeEnum::AR;
  platform::Ref<ChatPanelBase> self(this);
  platform::Transform& rows = grid->object().transform();
  for (int i = 0; i < rows.childCount(); ++i) {
    platform::SceneObject& row = rows.GetChild(i)->object();
    auto* sprite = row.GetComponent<platform::Sprite>();
    const std::optional<int> parsed = sprite ? IntegerText::Parse<int>(sprite->spriteName()) : std::nullopt;
    if (!parsed) continue;
    const int id = *parsed;
    const ClosetItemsBO* pack = StorePack(id);
    if (!pack) continue;
    const ClosetItemsBO* owned = OwnedItem(id);
    sprite->SetSpriteName(std::to_string(id));
    const std::string name = arabic ? GameManager::ArabicFix(pack->Name_AR) : pack->Name;
    if (!row.Find("Canvas")) return;
    SetText(row, "Canvas/Name", name);
    // An entry can stay in the closet with nothing left, so the quantity is tested as well: an
    // entry with 0 shows the buy side, just like a product never owned.
    if (owned && owned->Quantity > 0) {
      SetText(row, "AmountLbl", StringExt::FormatAmount(owned->Quantity));
      Show(row, "BUY", false);
      Show(row, "USE", true);
      Show(row, "Canvas/USE", true);
      SetText(row, "Canvas/USE", Localized("taunt_use"));
      Show(row, "Description", false);
      if (platform::Button* use = ButtonAt(row, "USE"))
        use->onClick.ReplaceAll([self, id] {
          if (ChatPanelBase* chat = self.get()) chat->TauntUseClicked(id);
        });
    } else {
      SetText(row, "AmountLbl", "0");
      Show(row, "BUY", true);
      Show(row, "USE", false);
      Show(row, "Canvas/USE", false);
      SetText(row, "BUY/Price/Lbl", GameManager::ArabicFix(StringExt::FormatAmount(pack->CrystalPrice)));
      // Formatted first, then fixed once: a second pass over fixed text would read backwards.
      SetText(row, "Canvas/Description",
              GameManager::ArabicFix(platform::Format(platform::Localization::Get("taunt_buy"),
                                                      StringExt::FormatAmount(pack->Quantity))));
      if (platform::Button* buy = ButtonAt(row, "BUY"))
        buy->onClick.ReplaceAll([self, id] {
          if (ChatPanelBase* chat = self.get()) chat->BuyTauntPack(id);
        });
    }
  }
}

void ChatPanelBase::StartCooldowns() {
  for (ChatBtnCoolDown* cooldown : Cooldowns())
    if (cooldown) cooldown->StartCooldown();
}

// Switches off the chat button and every tab, then any sub-menu still showing has its toggle
// switched off again. The tab strip itself keeps its state.
void ChatPanelBase::CloseChat() {
  if (platform::Toggle* button = chatBtn.get()) button->SetValue(false);
  for (const Tab& tab : Tabs())
    if (tab.toggle) tab.toggle->SetValue(false);
  SetActiveChatPanel(false, false);
}

// The derived panel acts on the message first; the buttons lock and the tabs close afterwards.
void ChatPanelBase::SendChatMessage(const std::string& message) {
  ChatChosen(message);
  StartCooldowns();
  CloseChat();
}

void ChatPanelBase::ThrowTaunt(int prodID, int localTarget) {
  TauntThrown(prodID, localTarget);
  StartCooldowns();
  CloseChat();
}

// Checks the closet again at the click, since the row may have been drawn before the last taunt
// was used up. Nothing is thrown or closed when none is left.
void ChatPanelBase::TauntUseClicked(int prodID) {
  const ClosetItemsBO* owned = OwnedItem(prodID);
  if (!owned || owned->Quantity <= 0) return;
  const auto taunt = static_cast<Taunt>(prodID);
  if (taunt == Taunt::Thumbs_Up || taunt == Taunt::Go_Faster) {
    ThrowTaunt(prodID, 0);
  } else {
    platform::SceneObject* front = FrontRoot();
    platform::SceneObject* picker =
        front ? platform::Resources::Instantiate(kTargetPickerLayout, front) : nullptr;
    TauntTargetSelect* select = picker ? picker->GetComponent<TauntTargetSelect>() : nullptr;
    if (!select) {
      platform::Console::Warning(object().name() + ": no target picker \"" + kTargetPickerLayout +
                                 "\" to throw a taunt with");
    } else {
      platform::Ref<ChatPanelBase> self(this);
      // The throw waits for the player's choice. The chat closes right away below, but the
      // cooldowns start only in ThrowTaunt, once a seat is picked.
      select->OnTargetSelected.Add([self, prodID](int localSeat) {
        if (ChatPanelBase* chat = self.get()) chat->ThrowTaunt(prodID, localSeat);
      });
    }
  }
  CloseChat();
}

void ChatPanelBase::BuyTauntPack(int prodID) {
  const ClosetItemsBO* pack = StorePack(prodID);
  if (!pack) return;
  // Exactly enough is enough: with a price of 50, a balance of 50 goes on to buy and 49 opens the
  // refill.
  if (UserPrefs::MemberInfo.Crystals < pack->CrystalPrice) {
    const int price = pack->CrystalPrice;
    Link<ModesLink>::Ask<platform::SceneObject*>(
        "OpenCurrencyRefill", "the crystal refill for a taunt pack", nullptr,
        [&](ModesLink& modes) { return modes.OpenCurrencyRefill(ModesLink::Currency::CRYSTALS, price); });
    return;
  }
  if (platform::SceneObject* front = FrontRoot()) {
    if (platform::SceneObject* loader = platform::Resources::Instantiate(kLoaderLayout, front)) {
      // The tag is what RemoveTagged searches for at the end of the purchase; without it the
      // loader would stay on screen.
      loader->SetName("Loading");
      loader->SetTag("Loading");
    }
  }
  StartRoutine(PurchaseRoutine(*pack));
}

// The pack is taken by value because the routine uses its price and quantity after several waits,
// when the store list may have been replaced.
platform::Routine ChatPanelBase::PurchaseRoutine(ClosetItemsBO pack) {
  const int memberId = UserPrefs::MemberInfo.Id;
  GAManager::DesignEvent("GUI:ShopScreen:BuyProduct_" + object().name());
  // A failed answer leaves the flag as an earlier purchase set it.
  UserPrefs::storePurchase.success = false;
  const Endpoint& cart = Constants::NEW_ITEM_TO_CART_AND_CLOSET1;
  // One attempt: a repeat after a time-out could buy the pack twice; the closet reload shows
  // what the back end granted.
  nlohmann::ordered_json body;
  body["ProductId"] = pack.Id;
  body["Attributes"] = "";
  co_await NetworkManager::PostRequest(body.dump(), Constants::Address(cart.path, memberId, true, true),
                                       cart.kind, cart.securityHeader, NetworkManager::MAX_RETRY,
                                       cart.timeoutTimer);
  if (GameDataRequests* requests = GameDataRequests::Instance()) requests->SyncMemberData(true, false);
  // Awaited, so the closet is reloaded before RefreshTauntRows draws the amounts from it.
  co_await NetworkManager::Request(Constants::GET_CLOSET_FOR_MEMBER, memberId);
  // Started without waiting, so the result dialogue does not depend on how long the member reload
  // takes.
  StartRoutine(
      NetworkManager::Request(Constants::GET_MEMBER_BY_ID, memberId, true, true, "Private", false, true));
  RemoveTagged("Loading");
  // Failure is the assumption. This routine only clears the success flag, so it has to be set
  // while the requests above are awaited.
  std::string message = "INFO_FAILURE";
  if (UserPrefs::storePurchase.success) {
    ReportPurchaseResources(pack);
    const std::string item = "ClosetItemsBO_" + std::to_string(pack.Id);
    const std::string room = RoomType();
    AppEventsManager::SendCrystalSink(pack.CrystalPrice, AppEventsManager::EventSource::Game_InGame, room,
                                      item);
    AppEventsManager::SendItemEarn(item, pack.Quantity, AppEventsManager::EventSource::Game_InGame, room);
    // BuyTauntPack compares prices with this balance: after a pack for 50, a balance of 120
    // becomes 70 for the next check.
    UserPrefs::MemberInfo.Crystals -= pack.CrystalPrice;
    message = "INFO_SUCCESS";
  }
  GenericDialogueBox::ShowLocalized("INFO", message, {GenericDialogueBox::ButtonType::OK});
  RemoveTagged("Loading");
  // Redrawn after a failure too, since the reloaded closet may differ from what the rows show.
  RefreshTauntRows();
}

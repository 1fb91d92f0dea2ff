#include "table_room/ChatController.h"

#include <cmath>
#include <cstddef>
#include <exception>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "core/GameManager.h"
#include "core/IntegerText.h"
#include "core/SoundManager.h"
#include "core/UserPrefs.h"
#include "core/links/Link.h"
#include "core/protocol/Constants.h"
#include "core/records/GameRecords.h"
#include "core/records/ShopRecords.h"
#include "modes/links/ModesLink.h"
#include "net/rest/NetworkManager.h"
#include "net/services/GameDataRequests.h"
#include "net/socket/COMMConstants.h"
#include "net/socket/FrameText.h"
#include "platform/engine/Console.h"
#include "platform/engine/Registry.h"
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
#include "platform/widgets/tween/TweenComponents.h"
#include "services/AppEventsManager.h"
#include "services/GAManager.h"
#include "table/KolvisaUILayer.h"
#include "table/TableFrames.h"
#include "table/TableHelpers.h"
#include "table/TauntTargetSelect.h"
#include "table_room/ChatBtnCoolDown.h"
#include "ui/dialogs/GenericDialogueBox.h"

REGISTER_COMPONENT(ChatController, cannedMsgIDs, emoticonSpriteNames, chatBubbleShowTime, chatPanel,
                   cannedChatMsgPrefab, tauntChatMsgPrefab, emoticonChatMsgPrefab, chatBtn, cannedMsgToggle,
                   emoticonMsgToggle, tauntMsgToggle, cannedMsgCooldown, emoticonMsgCooldown,
                   tauntMsgCooldown, cannedMsgSubMenuGO, emoticonMsgSubMenuGO, tauntMsgSubMenuGO, chatBubbles,
                   chatBubbleLabels, chatBubbleSprites, cannedMsgGrid, tauntMsgGrid, emoticonMsgGrid,
                   chatDisabled, tauntDisabled);

namespace {

constexpr std::string_view kWho = "ChatController";
constexpr float kBubbleFadeSeconds = 0.5f;
using Taunt = TauntScript::TauntEnum;
using UI = COMMConstants::UIMessages;

constexpr Taunt kTauntRows[] = {Taunt::Punch,     Taunt::Slap,      Taunt::Chair_Throw,
                                Taunt::Thumbs_Up, Taunt::Go_Faster, Taunt::High_Five};

void Log(const std::string& line) {
  platform::Console::Warning(std::string(kWho) + ": " + line);
}

void Play(SoundManager::SoundType sound) {
  if (SoundManager* manager = SoundManager::Instance()) manager->PlaySound(sound);
}

bool IsSeat(int seat) {
  return seat >= 0 && seat <= 3;
}

std::string Localized(std::string_view key) {
  return GameManager::ArabicFix(platform::Localization::Get(key));
}

ClosetItemsBO* OwnedItem(int productId) {
  if (!UserPrefs::Closet.ClosetItems) return nullptr;
  for (ClosetItemsBO& item : *UserPrefs::Closet.ClosetItems)
    if (item.ProductId == productId) return &item;
  return nullptr;
}

const ClosetItemsBO* StorePack(int productId) {
  if (!UserPrefs::TauntItems) return nullptr;
  for (const ClosetItemsBO& pack : *UserPrefs::TauntItems)
    if (pack.Id == productId) return &pack;
  return nullptr;
}

std::string RoomType() {
  const GameDataBO* room = UserPrefs::GameSettings.GetGameData();
  return room ? room->RoomType : std::string();
}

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

void RemoveTagged(std::string_view tag) {
  for (platform::SceneObject* loader : platform::Scene::FindAllWithTag(tag)) platform::Destroy(loader);
}

}  // namespace

std::string ChatController::TauntName(int productId) {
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

std::vector<ChatController::Tab> ChatController::Tabs() const {
  return {{cannedMsgToggle.get(), cannedMsgSubMenuGO.get()},
          {emoticonMsgToggle.get(), emoticonMsgSubMenuGO.get()},
          {tauntMsgToggle.get(), tauntMsgSubMenuGO.get()}};
}

std::vector<ChatBtnCoolDown*> ChatController::Cooldowns() const {
  return {cannedMsgCooldown.get(), emoticonMsgCooldown.get(), tauntMsgCooldown.get()};
}

void ChatController::OnEnable() {
  if (!UILayer) {
    platform::SceneObject* decoder = platform::Scene::Find("KolvisaUIMessage");
    if (!decoder || !decoder->GetComponent<KolvisaUILayer>())
      decoder = platform::Scene::FindWithTag("KolvisaUIMessage");
    if (decoder) UILayer = decoder->GetComponent<KolvisaUILayer>();
  }
  if (UILayer && uiToken_ == 0) {
    platform::Ref<ChatController> self(this);
    uiToken_ = KolvisaUILayer::OnUIMessageChange.Add([self](int message) {
      if (ChatController* chat = self.get()) chat->OnUIMessage(message);
    });
  }
  ResetCooldown();
}

void ChatController::OnDisable() {
  if (uiToken_ != 0) KolvisaUILayer::OnUIMessageChange.Remove(uiToken_);
  uiToken_ = 0;
}

void ChatController::Start() {
  platform::Ref<ChatController> self(this);
  for (const Tab& tab : Tabs()) {
    if (!tab.toggle) continue;
    platform::Ref<platform::Toggle> toggle(tab.toggle);
    toggleTokens_.push_back(tab.toggle->onValueChanged.Add([self, toggle](bool) {
      if (ChatController* chat = self.get(); chat && toggle) chat->SubMenuToggleChanged(*toggle.get());
    }));
  }
  StartRoutine(FirstFrame());
}

platform::Routine ChatController::FirstFrame() {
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
  Taunts();
  FrontRoot();
  isEmoticonsInited = false;
}

TauntScript* ChatController::Taunts() {
  if (!tauntScript)
    if (platform::SceneObject* logic = platform::Scene::FindWithTag("GameLogicObject"))
      tauntScript = logic->GetComponent<TauntScript>();
  return tauntScript.get();
}

platform::SceneObject* ChatController::FrontRoot() {
  if (!gamePlayRoot) {
    platform::SceneObject* front = platform::Scene::FindWithTag("FrontUIRoot");
    if (!front) {
      // The table's own layout names its front root.
      platform::SceneObject* root = &object();
      while (root->parent()) root = root->parent();
      front = root->Find("FrontUIRoot");
    }
    gamePlayRoot = front;
  }
  return gamePlayRoot.get();
}

void ChatController::SetActiveChatPanel(bool activeValue, bool needChangeRootChatPanel) {
  for (const Tab& tab : Tabs())
    if (tab.toggle && tab.subMenu && tab.subMenu->activeSelf()) tab.toggle->SetValue(activeValue);
  if (needChangeRootChatPanel)
    if (platform::SceneObject* tabs = chatPanel.get()) tabs->SetActive(activeValue);
}

void ChatController::ResetCooldown() {
  for (ChatBtnCoolDown* cooldown : Cooldowns())
    if (cooldown) cooldown->ResetCooldown();
}

void ChatController::EnableCooldown() {
  for (ChatBtnCoolDown* cooldown : Cooldowns())
    if (cooldown) cooldown->EnableCooldown();
}

void ChatController::DisableChatAndEmoji() {
  chatDisabled = true;
  for (platform::Toggle* toggle : {cannedMsgToggle.get(), emoticonMsgToggle.get()})
    if (toggle) toggle->object().SetActive(false);
  if (platform::Toggle* toggle = tauntMsgToggle.get()) toggle->object().SetActive(true);
}

void ChatController::DisableTaunt() {
  tauntDisabled = true;
  if (platform::Toggle* toggle = tauntMsgToggle.get()) toggle->object().SetActive(false);
}

void ChatController::SubMenuToggleChanged(platform::Toggle& changed) {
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

platform::Routine ChatController::ResetScrollNextFrame(platform::Ref<platform::SceneObject> subMenu) {
  co_await platform::Frames{1};
  platform::SceneObject* menu = subMenu.get();
  if (!menu) co_return;
  if (auto* scroll = menu->GetComponentInChildren<platform::ScrollView>(true)) scroll->ResetPosition();
}

void ChatController::FillCanned() {
  platform::Grid* grid = cannedMsgGrid.get();
  if (!grid || grid->object().transform().childCount() > 0) return;
  const auto layout = cannedChatMsgPrefab.Get();
  if (!layout) {
    Log("no canned-line row \"" + cannedChatMsgPrefab.path() + "\"");
    return;
  }
  platform::Ref<ChatController> self(this);
  for (const std::string& key : cannedMsgIDs) {
    platform::SceneObject* row = platform::Resources::Instantiate(layout, &grid->object());
    if (!row) continue;
    row->SetName(key);
    if (auto* label = row->GetComponentInChildren<platform::Label>(true)) label->SetText(Localized(key));
    platform::Ref<platform::SceneObject> rowRef(row);
    if (auto* button = row->GetComponentInChildren<platform::Button>(true))
      button->onClick.ReplaceAll([self, rowRef] {
        if (ChatController* chat = self.get(); chat && rowRef) chat->SendChatMessage(rowRef->name());
      });
    grid->Reposition();
  }
  StartRoutine(ResetScrollNextFrame(cannedMsgSubMenuGO));
}

void ChatController::FillEmoticons() {
  platform::Grid* grid = emoticonMsgGrid.get();
  if (grid && !isEmoticonsInited) {
    const auto layout = emoticonChatMsgPrefab.Get();
    if (!layout) Log("no emoticon row \"" + emoticonChatMsgPrefab.path() + "\"");
    platform::Ref<ChatController> self(this);
    for (const std::string& name : layout ? emoticonSpriteNames : std::vector<std::string>{}) {
      platform::SceneObject* row = platform::Resources::Instantiate(layout, &grid->object());
      if (!row) continue;
      row->SetName(name);
      platform::Sprite* sprite = row->GetComponentInChildren<platform::Sprite>(true);
      if (sprite) sprite->SetSpriteName(name);
      platform::Ref<platform::Sprite> spriteRef(sprite);
      if (auto* button = row->GetComponentInChildren<platform::Button>(true))
        button->onClick.ReplaceAll([self, spriteRef] {
          if (ChatController* chat = self.get(); chat && spriteRef)
            chat->SendChatMessage(kEmoticonPrefix + spriteRef->spriteName());
        });
    }
    grid->Reposition();
    isEmoticonsInited = true;
  }
  StartRoutine(ResetScrollNextFrame(emoticonMsgSubMenuGO));
}

void ChatController::FillTaunts() {
  platform::Grid* grid = tauntMsgGrid.get();
  if (!grid || grid->object().transform().childCount() > 0) return;
  const auto layout = tauntChatMsgPrefab.Get();
  if (!layout) {
    Log("no taunt row \"" + tauntChatMsgPrefab.path() + "\"");
    return;
  }
  platform::Ref<ChatController> self(this);
  for (Taunt taunt : kTauntRows) {
    // Without chat only the taunts thrown at another seat stay.
    if (chatDisabled && (taunt == Taunt::Thumbs_Up || taunt == Taunt::Go_Faster || taunt == Taunt::High_Five))
      continue;
    const int id = static_cast<int>(taunt);
    const std::string name = std::to_string(id);
    platform::SceneObject* row = platform::Resources::Instantiate(layout, &grid->object());
    if (!row) continue;
    row->SetName(name);
    if (auto* sprite = row->GetComponent<platform::Sprite>()) sprite->SetSpriteName(name);
    if (auto* button = row->GetComponent<platform::Button>()) {
      button->normalSprite = button->hoverSprite = button->pressedSprite = button->disabledSprite = name;
      button->onClick.ReplaceAll([self, id] {
        if (ChatController* chat = self.get()) chat->TauntUseClicked(id);
      });
    }
    grid->Reposition();
  }
  StartRoutine(ResetScrollNextFrame(tauntMsgSubMenuGO));
}

void ChatController::RefreshTauntRows() {
  platform::Grid* grid = tauntMsgGrid.get();
  if (!grid) return;
  const bool arabic = UserPrefs::LangType == UserPrefs::LangTypeEnum::AR;
  platform::Ref<ChatController> self(this);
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
    if (owned && owned->Quantity > 0) {
      SetText(row, "AmountLbl", std::to_string(owned->Quantity));
      Show(row, "BUY", false);
      Show(row, "USE", true);
      Show(row, "Canvas/USE", true);
      SetText(row, "Canvas/USE", Localized("taunt_use"));
      Show(row, "Description", false);
      if (platform::Button* use = ButtonAt(row, "USE"))
        use->onClick.ReplaceAll([self, id] {
          if (ChatController* chat = self.get()) chat->TauntUseClicked(id);
        });
    } else {
      SetText(row, "AmountLbl", "0");
      Show(row, "BUY", true);
      Show(row, "USE", false);
      Show(row, "Canvas/USE", false);
      SetText(row, "BUY/Price/Lbl", GameManager::ArabicFix(std::to_string(pack->CrystalPrice)));
      SetText(row, "Canvas/Description",
              platform::Format(platform::Localization::Get("taunt_buy"), pack->Quantity));
      if (platform::Button* buy = ButtonAt(row, "BUY"))
        buy->onClick.ReplaceAll([self, id] {
          if (ChatController* chat = self.get()) chat->BuyTauntPack(id);
        });
    }
  }
}

void ChatController::StartCooldowns() {
  if (!chatDisabled)
    for (ChatBtnCoolDown* cooldown : {cannedMsgCooldown.get(), emoticonMsgCooldown.get()})
      if (cooldown) cooldown->StartCooldown();
  if (!tauntDisabled)
    if (ChatBtnCoolDown* cooldown = tauntMsgCooldown.get()) cooldown->StartCooldown();
}

void ChatController::CloseChat() {
  if (platform::Toggle* button = chatBtn.get()) button->SetValue(false);
  for (const Tab& tab : Tabs())
    if (tab.toggle) tab.toggle->SetValue(false);
  SetActiveChatPanel(false, false);
}

void ChatController::SendChatMessage(const std::string& message) {
  if (!message.empty()) {
    table_helpers::SendFrame(
        kWho, TableFrames::Chat(UserPrefs::GameSettings.GameId, UserPrefs::MemberInfo.ScreenName, message,
                                UserPrefs::LiveGameOrEmpty().PlayerSeat));
    GAManager::DesignEvent("GUI:GamePlay:SendChatMessage:" + message);
  }
  StartCooldowns();
  CloseChat();
}

void ChatController::OnUIMessage(int message) {
  if (message == static_cast<int>(UI::CHAT)) ReceiveChat();
  if (message == static_cast<int>(UI::TAUNT_MESSAGE)) ReceiveTaunt();
}

void ChatController::ReceiveChat() {
  const CurrentGameBO& game = UserPrefs::LiveGameOrEmpty();
  const ChatMessageBO chat = game.ChatMessage;
  int seat = chat.seatID;
  if (seat == -1) {
    for (int s = 0; s < 4; ++s) {
      const MemberBO* member = game.CurrentMembersDetail.GetMemberForSeat(s);
      if (member && member->Id != 0 && member->ScreenName == chat.ScreenName) {
        seat = s;
        break;
      }
    }
    if (seat == -1) {
      Log("a chat line from \"" + chat.ScreenName + "\", who sits at no seat; not shown");
      return;
    }
  }
  // The seat comes from the frame: one that is no seat of the table has no bubble.
  if (!IsSeat(seat)) {
    Log("a chat line for seat " + std::to_string(seat) + ", which is no seat of the table; not shown");
    return;
  }
  const std::string_view message = chat.Message;
  const bool emoticon = message.starts_with(kEmoticonPrefix);
  std::string shown;
  if (emoticon) {
    std::string name(message);
    for (std::size_t at = name.find(kEmoticonPrefix); at != std::string::npos;
         at = name.find(kEmoticonPrefix))
      name.erase(at, std::string_view(kEmoticonPrefix).size());
    shown = std::string(FrameText::Trim(name));
  } else {
    try {
      shown = Localized(FrameText::Trim(message));
    } catch (const std::exception& error) {
      Log(std::string("a chat line could not be turned into text: ") + error.what());
      return;
    }
  }
  if (chatDisabled) return;
  const int local = game.CurrentMembersDetail.localSeats[static_cast<std::size_t>(seat)];
  if (!IsSeat(local)) return;
  const auto index = static_cast<std::size_t>(local);
  platform::SceneObject* bubble = index < chatBubbles.size() ? chatBubbles[index].get() : nullptr;
  if (!bubble) {
    Log("no chat bubble for local seat " + std::to_string(local));
    return;
  }
  platform::Label* label = index < chatBubbleLabels.size() ? chatBubbleLabels[index].get() : nullptr;
  platform::Sprite* sprite = index < chatBubbleSprites.size() ? chatBubbleSprites[index].get() : nullptr;
  if (emoticon) {
    if (sprite) {
      sprite->object().SetActive(true);
      sprite->SetSpriteName(shown);
    }
    if (label) label->SetText("");
    Play(SoundManager::SoundType::EMOJI);
  } else {
    if (label) label->SetText(shown);
    if (sprite) sprite->object().SetActive(false);
    Play(SoundManager::SoundType::IN_GAME_TEXT_MESSAGE);
  }
  if (label) {
    const platform::Vector2 size = label->naturalSize();
    label->SetDimensions(static_cast<int>(std::lround(size.x)), static_cast<int>(std::lround(size.y)));
  }
  StartRoutine(BubbleRoutine(bubble));
}

platform::Routine ChatController::BubbleRoutine(platform::Ref<platform::SceneObject> bubble) {
  platform::SceneObject* shown = bubble.get();
  if (!shown) co_return;
  shown->SetActive(true);
  if (auto* widget = shown->GetComponent<platform::Widget>()) widget->SetAlpha(0);
  for (auto* tween : shown->GetComponents<platform::TweenAlpha>()) tween->SetEnabled(false);
  platform::TweenAlpha::Begin(*shown, kBubbleFadeSeconds, 1);
  co_await platform::Seconds{chatBubbleShowTime};
  if (platform::SceneObject* still = bubble.get()) platform::TweenAlpha::Begin(*still, kBubbleFadeSeconds, 0);
}

void ChatController::ReceiveTaunt() {
  if (tauntDisabled) return;
  const CurrentGameBO& game = UserPrefs::LiveGameOrEmpty();
  const TauntMessageBO& taunt = game.TauntMessage;
  if (!IsSeat(taunt.fromMember) || !IsSeat(taunt.toMember)) {
    Log("a taunt from seat " + std::to_string(taunt.fromMember) + " to seat " +
        std::to_string(taunt.toMember) + ", not both seats of the table; not played");
    return;
  }
  TauntScript* script = Taunts();
  if (!script) {
    Log("no taunt player on the table; a taunt not played");
    return;
  }
  const auto& local = game.CurrentMembersDetail.localSeats;
  script->PlayTaunt(static_cast<Taunt>(taunt.tauntType), local[static_cast<std::size_t>(taunt.fromMember)],
                    local[static_cast<std::size_t>(taunt.toMember)]);
}

void ChatController::TauntUseClicked(int prodID) {
  const ClosetItemsBO* owned = OwnedItem(prodID);
  if (!owned || owned->Quantity <= 0) return;
  const auto taunt = static_cast<Taunt>(prodID);
  if (taunt == Taunt::Thumbs_Up || taunt == Taunt::Go_Faster) {
    Consume(prodID);
    SendTaunt(prodID, 0);
  } else {
    platform::SceneObject* front = FrontRoot();
    platform::SceneObject* picker =
        front ? platform::Resources::Instantiate(kTargetPickerLayout, front) : nullptr;
    TauntTargetSelect* select = picker ? picker->GetComponent<TauntTargetSelect>() : nullptr;
    if (!select) {
      Log(std::string("no target picker \"") + kTargetPickerLayout + "\" to throw a taunt with");
    } else {
      platform::Ref<ChatController> self(this);
      select->OnTargetSelected.Add([self, prodID](int localSeat) {
        if (ChatController* chat = self.get()) {
          chat->Consume(prodID);
          chat->SendTaunt(prodID, localSeat);
        }
      });
    }
  }
  CloseChat();
}

void ChatController::Consume(int prodID) {
  ClosetItemsBO* owned = OwnedItem(prodID);
  if (!owned) return;
  --owned->Quantity;
  StartRoutine(NetworkManager::Request(Constants::CONSUME_ITEM_FOR_CLOSET, UserPrefs::MemberId(), owned->Id,
                                       UserPrefs::CurrentGameId()));
}

void ChatController::SendTaunt(int tauntType, int localTarget) {
  const CurrentGameBO& game = UserPrefs::LiveGameOrEmpty();
  TauntMessageBO record;
  record.tauntType = tauntType;
  record.fromMember = game.PlayerSeat;
  for (int seat = 0; seat < 4; ++seat)
    if (game.CurrentMembersDetail.localSeats[static_cast<std::size_t>(seat)] == localTarget) {
      record.toMember = seat;
      break;
    }
  table_helpers::SendFrame(
      kWho, TableFrames::Taunt(UserPrefs::CurrentGameId(), UserPrefs::MemberId(), record.Serialize()));
  GAManager::ResourceEvent(platform::ResourceFlowType::Sink, "Taunts", 1, "Used",
                           "Taunt_" + TauntName(tauntType));
  StartCooldowns();
  CloseChat();
}

void ChatController::BuyTauntPack(int prodID) {
  const ClosetItemsBO* pack = StorePack(prodID);
  if (!pack) return;
  if (UserPrefs::MemberInfo.Crystals < pack->CrystalPrice) {
    const int price = pack->CrystalPrice;
    Link<ModesLink>::Ask<platform::SceneObject*>(
        "OpenCurrencyRefill", "the crystal refill for a taunt pack", nullptr,
        [&](ModesLink& modes) { return modes.OpenCurrencyRefill(ModesLink::Currency::CRYSTALS, price); });
    return;
  }
  if (platform::SceneObject* front = FrontRoot()) {
    if (platform::SceneObject* loader = platform::Resources::Instantiate(kLoaderLayout, front)) {
      loader->SetName("Loading");
      loader->SetTag("Loading");
    }
  }
  StartRoutine(PurchaseRoutine(*pack));
}

platform::Routine ChatController::PurchaseRoutine(ClosetItemsBO pack) {
  const int memberId = UserPrefs::MemberInfo.Id;
  GAManager::DesignEvent("GUI:ShopScreen:BuyProduct_" + object().name());
  // A failed answer leaves the flag as an earlier purchase set it.
  UserPrefs::storePurchase.success = false;
  const Endpoint& cart = Constants::NEW_ITEM_TO_CART_AND_CLOSET1;
  // One attempt: a repeat after a time-out could buy the pack twice; the closet reload shows
  // what the back end granted.
  co_await NetworkManager::PostRequest("{\"ProductId\":" + std::to_string(pack.Id) + ",\"Attributes\":\"\"}",
                                       Constants::Address(cart.path, memberId, true, true), cart.kind,
                                       cart.securityHeader, NetworkManager::MAX_RETRY, cart.timeoutTimer);
  if (GameDataRequests* requests = GameDataRequests::Instance()) requests->SyncMemberData(true, false);
  co_await NetworkManager::Request(Constants::GET_CLOSET_FOR_MEMBER, memberId);
  StartRoutine(
      NetworkManager::Request(Constants::GET_MEMBER_BY_ID, memberId, true, true, "Private", false, true));
  RemoveTagged("Loading");
  std::string message = "INFO_FAILURE";
  if (UserPrefs::storePurchase.success) {
    const std::string name = TauntName(pack.Id);
    GAManager::ResourceEvent(platform::ResourceFlowType::Source, "Taunts", pack.Quantity, "Purchase_TXN",
                             "Shop_" + name);
    GAManager::ResourceEvent(platform::ResourceFlowType::Sink, "Crystals", pack.CrystalPrice, "Purchase_TXN",
                             "Shop_" + name);
    const std::string item = "ClosetItemsBO_" + std::to_string(pack.Id);
    const std::string room = RoomType();
    AppEventsManager::SendCrystalSink(pack.CrystalPrice, AppEventsManager::EventSource::Game_InGame, room,
                                      item);
    AppEventsManager::SendItemEarn(item, pack.Quantity, AppEventsManager::EventSource::Game_InGame, room);
    UserPrefs::MemberInfo.Crystals -= pack.CrystalPrice;
    message = "INFO_SUCCESS";
  }
  GenericDialogueBox::ShowLocalized("INFO", message, {GenericDialogueBox::ButtonType::OK});
  RemoveTagged("Loading");
  RefreshTauntRows();
}

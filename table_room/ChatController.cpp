/*
 * Carries chat lines and taunts between the player, the game socket and the table. Outgoing ones
 * become frames through table_helpers::SendFrame. For incoming ones a UI message number arrives
 * first, and the handler then reads the content from the live game record. Frames use table seats
 * while bubbles and taunts use local seats; localSeats, indexed by table seat, translates between
 * them. chatDisabled and tauntDisabled gate both the display and the cooldowns.
 */
#include "table_room/ChatController.h"

#include <cmath>
#include <cstddef>
#include <exception>
#include <string>
#include <string_view>

#include "core/GameManager.h"
#include "core/SoundManager.h"
#include "core/UserPrefs.h"
#include "core/protocol/Constants.h"
#include "core/records/GameRecords.h"
#include "core/records/ShopRecords.h"
#include "net/rest/NetworkManager.h"
#include "net/socket/COMMConstants.h"
#include "net/socket/FrameText.h"
#include "platform/engine/Console.h"
#include "platform/engine/Registry.h"
#include "platform/engine/Scene.h"
#include "platform/engine/SceneObject.h"
#include "platform/text/Localization.h"
#include "platform/widgets/Grid.h"
#include "platform/widgets/Label.h"
#include "platform/widgets/Sprite.h"
#include "platform/widgets/Toggle.h"
#include "platform/widgets/tween/TweenComponents.h"
#include "services/GAManager.h"
#include "table/KolvisaUILayer.h"
#include "table/TableFrames.h"
#include "table/TableHelpers.h"
#include "table_room/ChatBtnCoolDown.h"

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

void Log(const std::string& line) {
  platform::Console::Warning(std::string(kWho) + ": " + line);
}

void Play(SoundManager::SoundType sound) {
  if (SoundManager* manager = SoundManager::Instance()) manager->PlaySound(sound);
}

// Fits both table and local seats; it must pass before a seat from a frame is used as an index.
bool IsSeat(int seat) {
  return seat >= 0 && seat <= 3;
}

std::string Localized(std::string_view key) {
  return GameManager::ArabicFix(platform::Localization::Get(key));
}

}  // namespace

// The decoder is looked up by name, then by tag if that object is missing or lacks the component.
// If neither works, nothing is subscribed and the next enable tries again. A nonzero uiToken_
// means already subscribed, which keeps one message from being handled twice.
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
  ChatPanelBase::OnEnable();
}

// Clearing the token is what lets the next OnEnable subscribe again.
void ChatController::OnDisable() {
  if (uiToken_ != 0) KolvisaUILayer::OnUIMessageChange.Remove(uiToken_);
  uiToken_ = 0;
}

// Shows the taunt tab whatever tauntDisabled says, so when both are to be off, DisableTaunt has to
// be called after this.
void ChatController::DisableChatAndEmoji() {
  chatDisabled = true;
  for (platform::Toggle* toggle : {cannedMsgToggle.get(), emoticonMsgToggle.get()})
    if (toggle) toggle->object().SetActive(false);
  if (platform::Toggle* toggle = tauntMsgToggle.get()) toggle->object().SetActive(true);
}

// Besides hiding the tab, the flag makes ReceiveTaunt ignore incoming taunts and StartCooldowns
// skip the taunt button.
void ChatController::DisableTaunt() {
  tauntDisabled = true;
  if (platform::Toggle* toggle = tauntMsgToggle.get()) toggle->object().SetActive(false);
}

bool ChatController::ListsTauntRow(TauntScript::TauntEnum taunt) const {
  // Without chat only the taunts thrown at another seat stay.
  return !chatDisabled ||
         (taunt != Taunt::Thumbs_Up && taunt != Taunt::Go_Faster && taunt != Taunt::High_Five);
}

void ChatController::StartCooldowns() {
  if (!chatDisabled)
    for (ChatBtnCoolDown* cooldown : {cannedMsgCooldown.get(), emoticonMsgCooldown.get()})
      if (cooldown) cooldown->StartCooldown();
  if (!tauntDisabled)
    if (ChatBtnCoolDown* cooldown = tauntMsgCooldown.get()) cooldown->StartCooldown();
}

// Draws no bubble itself; bubbles come from ReceiveChat. The seat sent is the player's table seat,
// not a local one.
void ChatController::ChatChosen(const std::string& message) {
  if (message.empty()) return;
  table_helpers::SendFrame(
      kWho, TableFrames::Chat(UserPrefs::GameSettings.GameId, UserPrefs::MemberInfo.ScreenName, message,
                              UserPrefs::LiveGameOrEmpty().PlayerSeat));
  GAManager::DesignEvent("GUI:GamePlay:SendChatMessage:" + message);
}

void ChatController::OnUIMessage(int message) {
  if (message == static_cast<int>(UI::CHAT)) ReceiveChat();
  if (message == static_cast<int>(UI::TAUNT_MESSAGE)) ReceiveTaunt();
}

// Resolves the sender's table seat, turns the message into a sprite name or a text, and shows it
// in the bubble of the matching local seat.
void ChatController::ReceiveChat() {
  const CurrentGameBO& game = UserPrefs::LiveGameOrEmpty();
  const ChatMessageBO chat = game.ChatMessage;
  int seat = chat.seatID;
  // -1 stands for no seat given, so the sender is searched by screen name. Entries with Id 0 are
  // passed over, and the first match wins.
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
    // Removes every occurrence of the prefix, not just the leading one, so what remains after
    // trimming is the bare sprite name.
    for (std::size_t at = name.find(kEmoticonPrefix); at != std::string::npos;
         at = name.find(kEmoticonPrefix))
      name.erase(at, std::string_view(kEmoticonPrefix).size());
    shown = std::string(FrameText::Trim(name));
  } else {
    // A line that cannot be converted is logged and dropped here, so the exception does not escape
    // into the event that delivered it.
    try {
      shown = Localized(FrameText::Trim(message));
    } catch (const std::exception& error) {
      Log(std::string("a chat line could not be turned into text: ") + error.what());
      return;
    }
  }
  // Tested this late so that bad seats and unreadable lines are logged even while chat is off.
  if (chatDisabled) return;
  // With localSeats {2, 3, 0, 1}, a line from table seat 0 goes to bubble 2. A local value outside
  // 0 to 3 is dropped without a log line.
  const int local = game.CurrentMembersDetail.localSeats[static_cast<std::size_t>(seat)];
  if (!IsSeat(local)) return;
  const auto index = static_cast<std::size_t>(local);
  // The three lists are bounds-checked separately. A missing bubble ends the call, while a missing
  // label or sprite just leaves that part out.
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
    // The bubble is reused, so the text of an earlier line has to be emptied; the text branch
    // hides the sprite for the same reason.
    if (label) label->SetText("");
    Play(SoundManager::SoundType::EMOJI);
  } else {
    if (label) label->SetText(shown);
    if (sprite) sprite->object().SetActive(false);
    Play(SoundManager::SoundType::IN_GAME_TEXT_MESSAGE);
  }
  if (label) {
    // Measured after the text is set, so the label fits the new line; a natural width of 83.6
    // becomes 84.
    const platform::Vector2 size = label->naturalSize();
    label->SetDimensions(static_cast<int>(std::lround(size.x)), static_cast<int>(std::lround(size.y)));
  }
  StartRoutine(BubbleRoutine(bubble));
}

// The show time includes the fade-in: with 3 s, the bubble is solid from 0.5 to 3 s and gone at
// 3.5 s. It is held as a Ref and looked up again after the wait, as the object may be destroyed
// meanwhile.
platform::Routine ChatController::BubbleRoutine(platform::Ref<platform::SceneObject> bubble) {
  platform::SceneObject* shown = bubble.get();
  if (!shown) co_return;
  shown->SetActive(true);
  if (auto* widget = shown->GetComponent<platform::Widget>()) widget->SetAlpha(0);
  // Stops fades left from an earlier line, which would otherwise pull the alpha against the new
  // one.
  for (auto* tween : shown->GetComponents<platform::TweenAlpha>()) tween->SetEnabled(false);
  platform::TweenAlpha::Begin(*shown, kBubbleFadeSeconds, 1);
  co_await platform::Seconds{chatBubbleShowTime};
  if (platform::SceneObject* still = bubble.get()) platform::TweenAlpha::Begin(*still, kBubbleFadeSeconds, 0);
}

// Both seats must be valid even for a taunt that ignores its target, because both index localSeats
// below.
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
  // The cast accepts any number: 207 becomes Punch, and PlayTaunt drops one that is no known
  // taunt.
  script->PlayTaunt(static_cast<Taunt>(taunt.tauntType), local[static_cast<std::size_t>(taunt.fromMember)],
                    local[static_cast<std::size_t>(taunt.toMember)]);
}

// Lowers the local count at once and starts the request without waiting for its answer. An item
// the player does not own changes nothing and sends nothing.
void ChatController::Consume(int prodID) {
  ClosetItemsBO* owned = OwnedItem(prodID);
  if (!owned) return;
  --owned->Quantity;
  StartRoutine(NetworkManager::Request(Constants::CONSUME_ITEM_FOR_CLOSET, UserPrefs::MemberId(), owned->Id,
                                       UserPrefs::CurrentGameId()));
}

// Takes a local seat, as the target overlay raises it, and sends a table seat. The frame goes out
// whether or not Consume found an owned item.
void ChatController::TauntThrown(int prodID, int localTarget) {
  Consume(prodID);
  const CurrentGameBO& game = UserPrefs::LiveGameOrEmpty();
  TauntMessageBO record;
  record.tauntType = prodID;
  record.fromMember = game.PlayerSeat;
  // Searches localSeats backwards, from value to index: with {2, 3, 0, 1}, local target 3 gives
  // table seat 1. Without a match toMember keeps its initial value.
  for (int seat = 0; seat < 4; ++seat)
    if (game.CurrentMembersDetail.localSeats[static_cast<std::size_t>(seat)] == localTarget) {
      record.toMember = seat;
      break;
    }
  table_helpers::SendFrame(
      kWho, TableFrames::Taunt(UserPrefs::CurrentGameId(), UserPrefs::MemberId(), record.Serialize()));
  GAManager::ResourceEvent(platform::ResourceFlowType::Sink, "Taunts", 1, "Used",
                           "Taunt_" + TauntName(prodID));
}

// Books a purchase as two events: a pack of 5 for 20 crystals is a gain of 5 Taunts and a spend of
// 20 Crystals, both under the same item name.
void ChatController::ReportPurchaseResources(const ClosetItemsBO& pack) {
  const std::string name = TauntName(pack.Id);
  GAManager::ResourceEvent(platform::ResourceFlowType::Source, "Taunts", pack.Quantity, "Purchase_TXN",
                           "Shop_" + name);
  GAManager::ResourceEvent(platform::ResourceFlowType::Sink, "Crystals", pack.CrystalPrice, "Purchase_TXN",
                           "Shop_" + name);
}

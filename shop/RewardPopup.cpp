/*
 * Builds a reward dialog from one of three layouts, fills its labels and slides it in. Both public
 * creators go through Open, which returns a popup not yet filled or moving; they write the texts
 * and start the slide last, so the dialog comes in complete. The collect button only leads to
 * ClosePopup: nothing here grants the reward, which must be done elsewhere. Closing runs in two
 * steps, the slide out and then DestroyAfterAnim, with closing_ guarding the first.
 */
#include "shop/RewardPopup.h"

#include <string>

#include "core/Extensions.h"
#include "core/GameManager.h"
#include "core/UserPrefs.h"
#include "core/records/RoomRecords.h"
#include "platform/engine/Console.h"
#include "platform/engine/Registry.h"
#include "platform/engine/Resources.h"
#include "platform/engine/Scene.h"
#include "platform/text/Format.h"
#include "platform/text/Localization.h"
#include "platform/widgets/Button.h"
#include "platform/widgets/Label.h"
#include "platform/widgets/OptionalRefs.h"
#include "ui/dialogs/DialogueSlide.h"

namespace {

constexpr const char* kLayout = "MenusPrefab/RewardPopup";
constexpr const char* kLevelUpLayout = "MenusPrefab/LevelUpRewardPopup";
constexpr const char* kMultipleLayout = "MenusPrefab/MultipleRewardPopup";
constexpr const char* kLevelUpTitleKey = "LEVEL_UP_TITLE";
constexpr const char* kUnlockedKey = "ROOM_UNLOCKED";
// The rows' heights in the popup of several grants: the topmost shown row sits here and each
// further one kRowStep lower.
constexpr float kFirstRowY = 90;
constexpr float kRowStep = 70;
constexpr const char* kTitleKey = "REWARD_POPUP_TITLE";
constexpr const char* kCollectKey = "REWARD_COLLECT";

// Translated and, in Arabic, shaped: the labels draw what they are given.
std::string Shown(const char* key) {
  return GameManager::ArabicFix(platform::Localization::Get(key));
}

}  // namespace

// Needs the component on the layout's root object, since only the new instance itself is searched
// and not its children.
RewardPopup* RewardPopup::Open(const char* layout) {
  platform::SceneObject* root = platform::Scene::FindWithTag("DialogueUI");
  if (!root) {
    platform::Console::Warning("[RewardPopup] no UI root tagged \"DialogueUI\"; no reward popup shown");
    return nullptr;
  }
  platform::SceneObject* instance = platform::Resources::Instantiate(layout, root);
  if (!instance) return nullptr;
  auto* popup = instance->GetComponent<RewardPopup>();
  if (!popup) {
    platform::Console::Error(std::string("[RewardPopup] the layout \"") + layout + "\" has no RewardPopup");
    // A layout without the component could never be closed by its button, so the instance is
    // removed rather than left under the root.
    platform::Destroy(instance);
    return nullptr;
  }
  return popup;
}

// The last argument is accepted but has no effect. The room is used only for the level-up window;
// for the plain form it may be anything, null included.
RewardPopup* RewardPopup::CreatePopup(RewardBO::RewardType type, int amount, int productId,
                                      bool levelUpWindow, const GameDataBO* unlockedRoom,
                                      bool /*mayDouble*/) {
  RewardPopup* popup = Open(levelUpWindow ? kLevelUpLayout : kLayout);
  if (!popup) return nullptr;
  popup->levelUpWindow = levelUpWindow;
  popup->Show(type, amount, productId);
  if (levelUpWindow) {
    // Has to come after Show, which writes the ordinary reward title into the same label.
    SetText(popup->TitleLbl, Shown(kLevelUpTitleKey));
    popup->ShowUnlockedRoom(unlockedRoom);
  }
  DialogueSlide::In(popup->bg.get(), popup->dialogueParent.get());
  return popup;
}

RewardPopup* RewardPopup::CreateMultiplePopup(std::string_view titleTerm, long long coins, long long crystals,
                                              int itemId, int itemAmount, int vipDays) {
  RewardPopup* popup = Open(kMultipleLayout);
  if (!popup) return nullptr;
  popup->rewardType = RewardBO::RewardType::Mutliple;
  // The item's id is stored even when it is zero and no item row is shown.
  popup->productId = itemId;
  SetText(popup->TitleLbl, GameManager::ArabicFix(platform::Localization::Get(std::string(titleTerm))));
  SetText(popup->CollectLbl, Shown(kCollectKey));
  popup->ShowGrants(coins, crystals, itemId, itemAmount, vipDays);
  DialogueSlide::In(popup->bg.get(), popup->dialogueParent.get());
  return popup;
}

void RewardPopup::ShowUnlockedRoom(const GameDataBO* room) {
  if (room) {
    // Arabic takes the Arabic title and every other language setting the English one.
    unlockedRoomTitle = UserPrefs::LangType == UserPrefs::LangTypeEnum::AR ? room->TitleAR : room->TitleEN;
    // The title is put into the sentence before shaping, so the text is shaped as a whole.
    SetText(UnlockedRoomLbl, GameManager::ArabicFix(platform::Format(
                                 platform::Localization::Get(kUnlockedKey), unlockedRoomTitle)));
  }
  // Set in both cases, so the row's state in the layout does not matter: a null room hides it.
  if (UnlockedRoom) UnlockedRoom->SetActive(room != nullptr);
}

void RewardPopup::ShowGrants(long long coins, long long crystals, int itemId, int itemAmount, int vipDays) {
  struct Row {
    // The entries refer to the popup's own fields instead of copying them, so the table must not
    // outlive this call.
    const platform::Ref<platform::SceneObject>& row;
    const platform::Ref<platform::Label>& label;
    long long amount;
  };
  // The order here is the order on screen. An item amount counts only with a positive item id, so
  // an id of 0 with an amount of 5 shows nothing.
  const Row rows[] = {{CoinsRow, CoinsLbl, coins},
                      {CrystalsRow, CrystalsLbl, crystals},
                      {ItemRow, ItemLbl, itemId > 0 ? itemAmount : 0},
                      {VipRow, VipLbl, vipDays}};
  long long kinds = 0;
  // The rows shown stack from the top without gaps, whichever grants came.
  float y = kFirstRowY;
  for (const Row& r : rows) {
    const bool shown = r.amount > 0;
    // Counted before the row is looked up, so a grant whose row the layout lacks still enters the
    // total.
    if (shown) ++kinds;
    if (!r.row) continue;
    r.row->SetActive(shown);
    if (!shown) continue;
    platform::Vector3 at = r.row->transform().localPosition();
    r.row->transform().SetLocalPosition({at.x, y, at.z});
    // Only a shown row uses up a step. Coins 500, crystals 0, two of item 7 and 3 VIP days put
    // coins at 90, the item at 20 and VIP at -50.
    y -= kRowStep;
    SetText(r.label, StringExt::FormatAmount(r.amount));
  }
  // For this form the amount is the number of different grants, 3 in that case, and not a sum of
  // what they are worth.
  amount = static_cast<int>(kinds);
}

const char* RewardPopup::RewardNameKey(RewardBO::RewardType type) {
  switch (type) {
    case RewardBO::RewardType::Crystals:
      return "REWARD_NAME_CRYSTALS";
    case RewardBO::RewardType::VIP:
      return "REWARD_NAME_VIP";
    case RewardBO::RewardType::Coins:
      return "REWARD_NAME_COINS";
    case RewardBO::RewardType::Sheesha:
      return "REWARD_NAME_SHEESHA";
    case RewardBO::RewardType::Taunts:
      return "REWARD_NAME_TAUNTS";
    case RewardBO::RewardType::Mutliple:
      return "REWARD_NAME_MULTIPLE";
  }
  // Reached only by a number outside the enumeration, such as one cast from data; it gets the
  // general name instead of a null key.
  return "REWARD_NAME_MULTIPLE";
}

void RewardPopup::Awake() {
  if (!CollectButton) {
    platform::Console::Warning("[RewardPopup] no collect button; only its owner can close it");
    return;
  }
  // The handler holds a Ref and tests it, so a click that comes after the popup has gone does
  // nothing.
  platform::Ref<RewardPopup> self(this);
  CollectButton->onClick.Add([self] {
    if (!self) return;
    GameManager::PlayClickSound();
    self->ClosePopup();
  });
}

// Records the reward as well as showing it, so the public fields agree with the labels. The
// product id has no label here.
void RewardPopup::Show(RewardBO::RewardType type, int shownAmount, int product) {
  rewardType = type;
  amount = shownAmount;
  productId = product;
  SetText(TitleLbl, Shown(kTitleKey));
  SetText(RewardNameLbl, Shown(RewardNameKey(type)));
  SetText(AmountLbl, StringExt::FormatAmount(shownAmount));
  SetText(CollectLbl, Shown(kCollectKey));
}

void RewardPopup::ClosePopup() {
  if (closing_ || IsMarkedForDestroy()) return;
  // Never cleared again: a popup that has begun to close cannot be reopened, and a new one has to
  // be created.
  closing_ = true;
  DialogueSlide::Out(bg.get(), object());
}

void RewardPopup::DestroyAfterAnim() {
  // The object may have been destroyed by someone else during the slide, so it is asked for only
  // once.
  if (!object().IsMarkedForDestroy()) platform::Destroy(&object());
}

REGISTER_COMPONENT(RewardPopup, bg, dialogueParent, TitleLbl, RewardNameLbl, AmountLbl, CollectButton,
                   CollectLbl, UnlockedRoom, UnlockedRoomLbl, CoinsRow, CoinsLbl, CrystalsRow, CrystalsLbl,
                   ItemRow, ItemLbl, VipRow, VipLbl);

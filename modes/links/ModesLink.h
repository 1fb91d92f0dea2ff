// What the home screen and the room carousel ask of the table room and the shop built above them:
// the first-game tutorial (TutorialManager), the store (ShopScreen), the currency refill
// (CurrencyRefill, with its outcomes), the VIP offers (SubscriptionPopup, FreeVIPPopup, FreeVIPTracker), the
// daily-rewards calendar (DailyRewards), the chest offer (ChestRewardDialogue) and the carousel's
// booster panel (SheeshaPanel).
#pragma once

#include <functional>
#include <optional>
#include <string_view>

#include "core/records/AdsPlacement.h"

#include "platform/engine/Routine.h"

namespace platform {
class SceneObject;
}  // namespace platform

struct GameDataBO;

class ModesLink {
 public:
  static constexpr std::string_view kName = "ModesLink";
  virtual ~ModesLink() = default;

  // TutorialManager::Hide, for the caller to wait on (it ends at once when nothing is shown), and
  // TutorialManager::MoveNextStep.
  virtual platform::Routine TutorialHide() = 0;
  virtual void TutorialMoveNextStep() = 0;

  // The store's pages (ShopScreen::ButtonActive), by their stored numbers.
  enum class StorePage { SHISHA = 0, TAUNT = 1, CRYSTAL = 2, GRAPELEAVE = 3, VIP = 4, MAINBUTTON = 5 };
  struct StoreRequest {
    // No page: the store's own first page.
    std::optional<StorePage> page;
    // True: the general store, whose back button returns to its page chooser; false: one page,
    // whose back button closes the store.
    bool isShop = true;
    // Hides the store's background layer (ShopScreen::layerObj).
    bool hideLayer = false;
    // ShopScreen::OnClosingShop: its back button closed it.
    std::function<void()> onClosing;
  };
  // "MenusPrefab/ShopScreen" under `parent`, set up before its first frame; the store's object, or
  // null (logged) when the layout does not load. The caller runs the screen transition to it.
  virtual platform::SceneObject* OpenStore(platform::SceneObject& parent, StoreRequest request) = 0;

  // CurrencyRefill::Currency.
  enum class Currency { COINS = 1, CRYSTALS = 2 };
  // CurrencyRefill::CreateDialogue then SetDialogue(currency, amount): the refill dialog under the
  // "DialogueUI" root asking for what `amount` lacks; its object, or null when it did not open.
  virtual platform::SceneObject* OpenCurrencyRefill(Currency currency, int amount) = 0;
  // What the caller follows of an open refill; an empty action is not followed.
  struct RefillEvents {
    // CurrencyRefill::OnQuitClicked: the player closed the dialog.
    std::function<void()> onQuit;
    // OnPurchaseSuccessful: a purchase made from the dialog succeeded.
    std::function<void()> onPurchase;
    // OnMoreOptionClicked: the store opened on the currency's page and the dialog closed.
    std::function<void()> onMoreOptions;
    // The OnClosingShop of that store (the object tagged "ShopScreen"): its back button closed it.
    std::function<void()> onStoreClosed;
  };
  // OpenCurrencyRefill with its events followed.
  virtual platform::SceneObject* OpenCurrencyRefillWithEvents(Currency currency, int amount,
                                                              RefillEvents events) = 0;

  // SubscriptionPopup::CreatePopup (one at a time) and IsPopupVisible.
  virtual void OpenSubscriptionPopup() = 0;
  virtual bool SubscriptionPopupVisible() = 0;
  // FreeVIPPopup::CreatePopup and IsPopupVisible; FreeVIPTracker::ShouldOfferVIP.
  virtual void OpenFreeVIPPopup() = 0;
  virtual bool FreeVIPPopupVisible() = 0;
  virtual bool ShouldOfferFreeVIP() = 0;
  // Activates the daily-rewards popup object when DailyRewards::Instance and its popup exist;
  // DailyRewards::IsPopupVisible.
  virtual void ShowDailyRewardsPopup() = 0;
  virtual bool DailyRewardsPopupVisible() = 0;

  // ChestRewardDialogue::ShouldShow: the placement's chest draw is won.
  virtual bool ChestShouldShow(AdsPlacement placement) = 0;
  // ChestRewardDialogue::CreateDialogue(placement) with `onFinished` added to its OnFinished
  // action (run once when the offer closes, whatever the player chose); false, running nothing,
  // when the offer did not open.
  virtual bool OpenChestReward(AdsPlacement placement, std::function<void()> onFinished) = 0;

  // The end-of-game reward popups (RewardPopup): a level's crystals with the level-up window and
  // the room the level unlocks (may be none), no double-reward offer; and several grants at once
  // under a title term. Each gives the popup's object, or null when it did not open.
  virtual platform::SceneObject* OpenLevelUpReward(int crystals, const GameDataBO* unlockedRoom) = 0;
  virtual platform::SceneObject* OpenMultipleRewardPopup(std::string_view titleTerm, long long coins,
                                                         long long crystals, int itemId, int itemAmount,
                                                         int vipDays) = 0;

  // The SheeshaPanel on `panel` (the carousel's booster panel object); each does nothing without
  // one there. Init: sets the panel's room and card (`card`, the card's object) and builds it for
  // the card of `roomIndex`.
  virtual void SheeshaPanelInit(platform::SceneObject& panel, const GameDataBO& room,
                                platform::SceneObject& card, int roomIndex) = 0;
  // OnUnEquipSheeshaClicked: takes the worn booster off on the server.
  virtual void SheeshaPanelUnEquip(platform::SceneObject& panel) = 0;
  // canShowLoading, then CreateLoading when it allows it.
  virtual void SheeshaPanelCreateLoading(platform::SceneObject& panel) = 0;
  // OnCloseClicked: drops a previewed booster, plays the close tween and reports the close.
  virtual void SheeshaPanelClose(platform::SceneObject& panel) = 0;
};

/*
 * Opens a dialog that states how much of a currency is missing and can hand the player on to the
 * store. CreateDialogue only opens it; the caller then runs SetDialogue, which computes the
 * shortfall and fills in the text. The dialog ends in one of two ways, told apart by
 * leavingForStore_: a plain close raises OnQuitClicked, while a successful move to the store
 * raises OnMoreOptionClicked.
 */
#include "shop/CurrencyRefill.h"

#include <algorithm>
#include <cstdint>
#include <string>

#include "core/Extensions.h"
#include "core/GameManager.h"
#include "core/UserPrefs.h"
#include "modes/GameSelectionScreen.h"
#include "modes/LevelSelectorScreen.h"
#include "platform/engine/Console.h"
#include "platform/engine/Registry.h"
#include "platform/engine/Scene.h"
#include "platform/engine/SceneObject.h"
#include "platform/text/Format.h"
#include "platform/text/Localization.h"
#include "platform/widgets/Button.h"
#include "platform/widgets/Label.h"
#include "shop/ShopPopup.h"
#include "shop/ShopScreen.h"
#include "ui/widgets/BaseTransition.h"
#include "ui/widgets/ScreenTransitionSystem.h"

namespace {

constexpr const char* kLayout = "MenusPrefab/CurrencyRefill";

// The screen the store opens over: the carousel while it is open, else the home screen, else the
// card table.
platform::SceneObject* StoreParent() {
  if (LevelSelectorScreen* carousel = LevelSelectorScreen::Instance) return &carousel->object();
  if (GameSelectionScreen* home = GameSelectionScreen::INSTANCE) return &home->object();
  // At the card table (the waiting room's play again) the store opens over the table screen.
  return platform::Scene::FindWithTag("GamePlayScreen");
}

}  // namespace

CurrencyRefill* CurrencyRefill::CreateDialogue() {
  ShopPopup* popup = ShopPopup::Open(kLayout, "CurrencyRefill");
  if (!popup) return nullptr;
  auto* refill = popup->object().GetComponent<CurrencyRefill>();
  if (!refill) {
    platform::Console::Error(std::string("[CurrencyRefill] the layout \"") + kLayout +
                             "\" has no CurrencyRefill");
    platform::Destroy(&popup->object());
    return nullptr;
  }
  return refill;
}

void CurrencyRefill::Awake() {
  const platform::Ref<CurrencyRefill> self(this);
  if (ShopPopup* popup = Popup()) {
    popup->OnClosed.Add([self] {
      // The popup also closes on the way to the store, and the flag keeps that close from being
      // reported as a quit.
      if (self && !self->leavingForStore_) self->OnQuitClicked.Raise();
    });
  }
  if (MoreOptionsBtn)
    MoreOptionsBtn->onClick.Add([self] {
      if (self) self->MoreOptionsClicked();
    });
  if (MoreOptionsLbl) MoreOptionsLbl->SetText(ShopPopup::Term("REFILL_MORE_OPTIONS"));
  for (const platform::Ref<platform::Label>& offer : OfferLbls)
    if (offer) offer->SetText(ShopPopup::Term("REFILL_OFFER_SOON"));
}

ShopPopup* CurrencyRefill::Popup() {
  return object().GetComponent<ShopPopup>();
}

void CurrencyRefill::SetDialogue(Currency currency, int amount) {
  // Any other value falls back to coins, so the tests below and in MoreOptionsClicked can treat
  // whatever is not COINS as crystals.
  if (currency != Currency::COINS && currency != Currency::CRYSTALS) {
    platform::Console::Warning("[CurrencyRefill] no currency " + std::to_string(static_cast<int>(currency)) +
                               "; the dialog asks for coins");
    currency = Currency::COINS;
  }
  currency_ = currency;
  const MemberBO& member = UserPrefs::MemberInfo;
  // The balance is read once per call, so a later change shows only after another SetDialogue. For
  // an amount of 500, holding 120 gives a shortfall of 380, holding 800 gives -300 clamped to 0,
  // and a balance of -50 gives 550.
  const std::int64_t held = currency == Currency::COINS ? static_cast<std::int64_t>(member.GrapeLeaves)
                                                        : static_cast<std::int64_t>(member.Crystals);
  // Wide enough that a negative balance or fee cannot overflow; what suffices lacks nothing.
  shortfall_ =
      static_cast<int>(std::clamp<std::int64_t>(static_cast<std::int64_t>(amount) - held, 0, INT32_MAX));
  const bool coins = currency == Currency::COINS;
  const std::string line = GameManager::ArabicFix(
      platform::Format(platform::Localization::Get(coins ? "COINS_NEEDED" : "CRYSTALS_NEEDED"),
                       StringExt::FormatAmount(shortfall_)));
  if (ShopPopup* popup = Popup())
    popup->Show(ShopPopup::Term(coins ? "SHOP_PAGE_GRAPELEAVE" : "SHOP_PAGE_CRYSTAL"), line);
}

void CurrencyRefill::MoreOptionsClicked() {
  ShopPopup* popup = Popup();
  // A second click while the dialog is leaving or closing would otherwise open the store again.
  if (leavingForStore_ || (popup && popup->isClosing())) return;
  GameManager::PlayClickSound();
  platform::SceneObject* parent = StoreParent();
  if (!parent) {
    platform::Console::Warning(
        "[CurrencyRefill] neither the carousel, the home screen nor the table is open; no store");
    return;
  }
  const ShopScreen::ButtonActive page =
      currency_ == Currency::COINS ? ShopScreen::ButtonActive::GRAPELEAVE : ShopScreen::ButtonActive::CRYSTAL;
  // The parent's colliders go off before the store opens over it. If the store fails to open they
  // are turned back on, since the parent would otherwise stay unresponsive, and the refill dialog
  // remains open for another try.
  GameManager::EnableColliders(parent, false);
  ShopScreen* store = ShopScreen::Open(*parent, page, false, false);
  if (!store) {
    GameManager::EnableColliders(parent, true);
    return;
  }
  // The transition is optional: without a system or a BaseTransition in the store, the store is
  // still open and the steps below still run.
  if (ScreenTransitionSystem* system = ScreenTransitionSystem::Instance())
    if (auto* transition = store->object().GetComponentInChildren<BaseTransition>(true))
      system->DoTransition(nullptr, transition, false);
  // Must be set before Close, because the OnClosed handler reads it. It is set only once the store
  // exists, so a failed attempt still lets a later close count as a quit.
  leavingForStore_ = true;
  if (popup) popup->Close();
  OnMoreOptionClicked.Raise();
}

REGISTER_COMPONENT(CurrencyRefill, MoreOptionsBtn, MoreOptionsLbl, OfferLbls);

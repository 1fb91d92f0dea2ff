/*
 * Runs the store as a single screen that switches between a chooser and its pages. Open stores the
 * wanted page and Start shows it; from then on each change goes through ShowPage, which keeps
 * ActiveButton in step with what is drawn. The pages share one label with a placeholder text. Back
 * either returns to the chooser or closes the screen, depending on isShop. Close notifies the
 * opener's side before the object goes, and OnDestroy follows up on the VIP rooms.
 */
#include "shop/ShopScreen.h"

#include <cstddef>
#include <string>

#include "core/GameManager.h"
#include "core/links/Link.h"
#include "core/links/ScreensLink.h"
#include "platform/engine/Console.h"
#include "platform/engine/Registry.h"
#include "platform/engine/Resources.h"
#include "platform/engine/Scene.h"
#include "platform/engine/SceneObject.h"
#include "platform/widgets/Button.h"
#include "platform/widgets/Label.h"
#include "platform/widgets/Panel.h"
#include "shop/ShopPopup.h"
#include "ui/widgets/BaseTransition.h"

namespace {

// Paired by position with PageBtns, so reordering one without the other sends buttons to the wrong
// pages.
constexpr ShopScreen::ButtonActive kChooserPages[] = {
    ShopScreen::ButtonActive::SHISHA, ShopScreen::ButtonActive::TAUNT, ShopScreen::ButtonActive::CRYSTAL,
    ShopScreen::ButtonActive::GRAPELEAVE, ShopScreen::ButtonActive::VIP};

void SetText(const platform::Ref<platform::Label>& label, std::string_view key) {
  if (label) label->SetText(ShopPopup::Term(key));
}

}  // namespace

ShopScreen* ShopScreen::Open(platform::SceneObject& parent, std::optional<ButtonActive> page, bool isShop,
                             bool hideLayer) {
  // The layout comes in under the opener's object, which Close later uses as the parent whose
  // colliders it switches on.
  platform::SceneObject* instance = platform::Resources::Instantiate(kLayout, &parent);
  if (!instance) {
    platform::Console::Error("[ShopScreen] the layout \"" + std::string(kLayout) + "\" did not load");
    return nullptr;
  }
  auto* store = instance->GetComponent<ShopScreen>();
  if (!store) {
    platform::Console::Error("[ShopScreen] the layout \"" + std::string(kLayout) + "\" has no ShopScreen");
    platform::Destroy(instance);
    return nullptr;
  }
  instance->SetName("ShopScreen");
  // Openers that did not make it (the currency refill's callers) find it by its tag.
  instance->SetTag("ShopScreen");
  store->isShop = isShop;
  // Only stored here, for Start to show; without a given page the store begins at the chooser.
  store->ActiveButton = page.value_or(ButtonActive::MAINBUTTON);
  if (hideLayer && store->layerObj) store->layerObj->SetActive(false);
  return store;
}

std::string_view ShopScreen::PageTitleKey(ButtonActive page) {
  switch (page) {
    case ButtonActive::SHISHA:
      return "SHOP_PAGE_SHISHA";
    case ButtonActive::TAUNT:
      return "SHOP_PAGE_TAUNT";
    case ButtonActive::CRYSTAL:
      return "SHOP_PAGE_CRYSTAL";
    case ButtonActive::GRAPELEAVE:
      return "SHOP_PAGE_GRAPELEAVE";
    case ButtonActive::VIP:
      return "SHOP_PAGE_VIP";
    case ButtonActive::MAINBUTTON:
      break;
  }
  // Shared by the chooser and by any number outside the enumeration.
  return "SHOP_TITLE";
}

void ShopScreen::Awake() {
  // The openers' screen transition passes to the store's own transition.
  if (!object().GetComponent<BaseTransition>()) {
    platform::Panel* panel = object().GetComponent<platform::Panel>();
    if (!panel) panel = &object().AddComponent<platform::Panel>();
    object().AddComponent<DefaultTransition>().basePanel = panel;
  }
  const platform::Ref<ShopScreen> self(this);
  if (BackBtn) {
    BackBtn->onClick.Add([self] {
      if (self) self->BackClicked();
    });
  } else {
    platform::Console::Warning("[ShopScreen] no back button; only its opener can close the store");
  }
  // Stops at the shorter of the two lists: three buttons get SHISHA, TAUNT and CRYSTAL, and a
  // sixth would stay without a page. An empty slot is skipped but keeps its position, so the later
  // buttons do not shift.
  for (std::size_t i = 0; i < PageBtns.size() && i < std::size(kChooserPages); ++i) {
    if (!PageBtns[i]) continue;
    const ButtonActive page = kChooserPages[i];
    PageBtns[i]->onClick.Add([self, page] {
      if (!self) return;
      GameManager::PlayClickSound();
      self->ShowPage(page);
    });
    if (auto* label = PageBtns[i]->object().GetComponentInChildren<platform::Label>())
      label->SetText(ShopPopup::Term(PageTitleKey(page)));
  }
  SetText(BackLbl, "BACK");
}

void ShopScreen::Start() {
  ShowPage(ActiveButton);
}

void ShopScreen::ShowPage(ButtonActive page) {
  const auto number = static_cast<int>(page);
  // The page may come from a number in a link or a layout, so it is checked first. MAINBUTTON is
  // the upper bound and must remain the last value; a page added behind it would be turned into
  // the chooser.
  if (number < 0 || number > static_cast<int>(ButtonActive::MAINBUTTON)) {
    platform::Console::Warning("[ShopScreen] no store page " + std::to_string(number) +
                               "; the chooser opens");
    page = ButtonActive::MAINBUTTON;
  }
  // Stored after the check, so BackClicked never sees an invalid page.
  ActiveButton = page;
  const bool chooser = page == ButtonActive::MAINBUTTON;
  if (Chooser) Chooser->SetActive(chooser);
  SetText(TitleLbl, PageTitleKey(page));
  if (PageLbl) {
    // The chooser and the page label exclude each other: one is hidden whenever the other shows.
    PageLbl->object().SetActive(!chooser);
    SetText(PageLbl, "SHOP_PAGE_EMPTY");
  }
}

void ShopScreen::BackClicked() {
  if (closing_) return;
  GameManager::PlayClickSound();
  // A full shop on its VIP page needs two presses, one to the chooser and one to close. A store
  // opened for a single page, with isShop false, closes on the first.
  if (isShop && ActiveButton != ButtonActive::MAINBUTTON) {
    ShowPage(ButtonActive::MAINBUTTON);
    return;
  }
  Close();
}

void ShopScreen::Close() {
  if (closing_ || object().IsMarkedForDestroy()) return;
  // Set before the event is raised, so a listener that calls Close again changes nothing.
  closing_ = true;
  // Lets the screen underneath take input again.
  GameManager::EnableColliders(object().parent(), true);
  // Listeners run while the store still exists, since its destruction is requested last.
  OnClosingShop.Raise();
  // Opened over the arena, the store hid the arena's description, which would have shown through.
  Link<ScreensLink>::Call("EnableArenaDescription", "the arena's description shown again",
                          [](ScreensLink& screens) { screens.EnableArenaDescription(true); });
  platform::Destroy(&object());
}

// Placed here and not in Close, so the rooms are also rebuilt when the store is destroyed without
// being closed, for example together with its parent.
void ShopScreen::OnDestroy() {
  Link<ScreensLink>::Call("ReinitPremiumScreen", "the VIP rooms' rebuild after the store",
                          [](ScreensLink& screens) { screens.ReinitPremiumScreen(); });
}

REGISTER_COMPONENT(ShopScreen, isShop, ActiveButton, layerObj, TitleLbl, PageLbl, BackBtn, BackLbl, Chooser,
                   PageBtns);

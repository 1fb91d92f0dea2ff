/*
 * Takes the worn booster off on the server first and only then in the local closet, the game state
 * and the carousel. The caller builds the panel, sets its room card and calls Init; later clicks
 * start one UnEquip routine at a time. Each way out of that routine passes through EndLoading, so
 * the overlay does not stay after an answer. UserPrefs holds the closet and the success flag
 * through which the request reports back.
 */
#include "shop/SheeshaPanel.h"

#include <optional>
#include <string>
#include <vector>

#include "core/GameManager.h"
#include "core/UserPrefs.h"
#include "core/protocol/Constants.h"
#include "modes/LevelSelectorScreen.h"
#include "net/rest/NetworkManager.h"
#include "platform/engine/Console.h"
#include "platform/engine/Registry.h"
#include "platform/engine/Resources.h"
#include "platform/engine/Scene.h"
#include "platform/engine/SceneObject.h"
#include "platform/widgets/Button.h"
#include "platform/widgets/Label.h"
#include "platform/widgets/tween/TweenComponents.h"
#include "shop/ShopPopup.h"
#include "ui/dialogs/GenericDialogueBox.h"

namespace {

// The closet entry of the worn booster: the one worn with the product the game settings name,
// else any worn one.
std::optional<ClosetItemsBO> WornBooster() {
  const std::optional<std::vector<ClosetItemsBO>>& closet = UserPrefs::Closet.ClosetItems;
  if (!closet) return std::nullopt;
  // With products 3 and 7 both worn and 7 named in the settings, 7 is returned even if 3 stands
  // first; if 7 is not worn, the first worn entry is.
  const int product = UserPrefs::GameSettings.equipSheeshaID;
  std::optional<ClosetItemsBO> worn;
  for (const ClosetItemsBO& item : *closet) {
    if (!item.IsWearing) continue;
    if (item.ProductId == product) return item;
    if (!worn) worn = item;
  }
  // The result is a copy, so changing it leaves the closet as it was; UnEquip has to look the
  // entry up again to mark it.
  return worn;
}

}  // namespace

SheeshaPanel* SheeshaPanel::Build(platform::SceneObject& host) {
  platform::SceneObject* built = platform::Resources::Instantiate(kLayout, &host);
  auto* panel = built ? built->GetComponent<SheeshaPanel>() : nullptr;
  if (!panel) {
    platform::Console::Error(std::string("[SheeshaPanel] the layout \"") + kLayout + "\" did not build");
    // The layout may have loaded without its component; the useless object is then removed from
    // the host.
    if (built) platform::Destroy(built);
    return nullptr;
  }
  built->SetName("SheeshaPanel");
  return panel;
}

void SheeshaPanel::Awake() {
  const platform::Ref<SheeshaPanel> self(this);
  if (CloseBtn) {
    if (auto* label = CloseBtn->object().GetComponentInChildren<platform::Label>())
      label->SetText(ShopPopup::Term("CLOSE"));
  }
  if (CloseBtn)
    CloseBtn->onClick.Add([self] {
      if (!self) return;
      GameManager::PlayClickSound();
      self->OnCloseClicked();
    });
}

void SheeshaPanel::Init(int roomIndex) {
  roomIndex_ = roomIndex;
  // Allows the overlay again after an earlier EndLoading forbade it. Until Init has run,
  // CreateLoading does nothing.
  canShowLoading = true;
  if (TitleLbl) TitleLbl->SetText(ShopPopup::Term("SHOP_PAGE_SHISHA"));
  if (LineLbl) LineLbl->SetText(ShopPopup::Term("SHEESHA_PANEL_EMPTY"));
}

void SheeshaPanel::OnUnEquipSheeshaClicked() {
  // A second click while the request is under way is dropped, so the server gets one request per
  // take-off.
  if (!unEquip_.done()) return;
  unEquip_ = StartRoutine(UnEquip());
}

platform::Routine SheeshaPanel::UnEquip() {
  const std::optional<ClosetItemsBO> worn = WornBooster();
  if (!worn) {
    platform::Console::Log("[SheeshaPanel] no worn booster in the closet; nothing to take off on the server");
    // With nothing worn in the closet the rest of the game is still told, which clears a booster
    // it may go on showing.
    UnEquipped();
    co_return;
  }
  // An offline request reaches no parser: the last request's answer must not count.
  UserPrefs::isSuccess = false;
  co_await StartRoutine(
      NetworkManager::RequestWithBody(Constants::UNWEAR_ITEM, "PUT", UserPrefs::MemberId(), worn->Id));
  // On failure the closet and the game state stay untouched, so the booster remains worn and the
  // player can try again.
  if (!UserPrefs::isSuccess) {
    EndLoading();
    GenericDialogueBox::ShowLocalized("FAILED", "REMOVE_SHESHA_FAILED", {GenericDialogueBox::ButtonType::OK});
    co_return;
  }
  // The closet is read afresh after the wait, as it may have been replaced or emptied meanwhile,
  // and the entry is matched by its id.
  if (UserPrefs::Closet.ClosetItems)
    for (ClosetItemsBO& item : *UserPrefs::Closet.ClosetItems)
      if (item.Id == worn->Id) item.IsWearing = false;
  UnEquipped();
}

void SheeshaPanel::UnEquipped() {
  EndLoading();
  // The game state changes before the carousel is told, and also when no carousel is open.
  GameManager::UnEquipSheesha(false);
  LevelSelectorScreen* carousel = LevelSelectorScreen::Instance;
  if (!carousel) {
    platform::Console::Warning("[SheeshaPanel] the booster is off, but no carousel is open to show it");
    return;
  }
  carousel->onSheeshaUniquiped(roomIndex_);
  // The first call may have closed the carousel.
  if (LevelSelectorScreen* still = LevelSelectorScreen::Instance) still->updateRoomEntires();
}

void SheeshaPanel::CreateLoading() {
  // At most one overlay exists, and none comes after the take-off has ended or the panel was
  // closed.
  if (!canShowLoading || loading_) return;
  loading_ =
      platform::Ref<platform::SceneObject>(platform::Resources::Instantiate("MenusPrefab/Loader", &object()));
  if (loading_) loading_->SetName("Loading");
}

void SheeshaPanel::EndLoading() {
  canShowLoading = false;
  if (loading_) platform::Destroy(loading_.get());
  // Cleared at once and not left to the destruction, so that after another Init a new overlay can
  // be made.
  loading_ = {};
}

void SheeshaPanel::OnCloseClicked() {
  // No booster is previewed in this panel yet, so there is none to drop.
  EndLoading();
  // The slide is looked for on the object the panel was built into; a panel without a parent tries
  // its own object.
  platform::SceneObject* host = object().parent() ? object().parent() : &object();
  if (auto* slide = host->GetComponent<platform::TweenPosition>()) slide->PlayReverse();
  LevelSelectorScreen* carousel = LevelSelectorScreen::Instance;
  if (!carousel || !CurrentRoom) {
    platform::Console::Warning("[SheeshaPanel] closed without an open carousel or a card to give back");
    return;
  }
  // The panel is not destroyed here: it slides back and stays inside its host.
  carousel->OnSheesheShopClosed(*CurrentRoom);
}

REGISTER_COMPONENT(SheeshaPanel, canShowLoading, TitleLbl, LineLbl, CloseBtn);

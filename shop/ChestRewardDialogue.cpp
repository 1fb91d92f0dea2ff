/*
 * Decides by a random draw whether a chest offer is due, and separately opens and runs the offer
 * dialog. CreateDialogue does not consult ShouldShow, so a caller that wants the chance to count
 * asks it first. The ShopPopup on the same object owns the title, line and closing, and this
 * component listens to its OnClosed.
 */
#include "shop/ChestRewardDialogue.h"

#include <random>
#include <string>

#include "core/GameManager.h"
#include "platform/engine/Console.h"
#include "platform/engine/Registry.h"
#include "platform/engine/SceneObject.h"
#include "platform/widgets/Button.h"
#include "platform/widgets/Label.h"
#include "services/RemoteConfigurationManager.h"
#include "shop/ShopPopup.h"

namespace {

constexpr const char* kLayout = "MenusPrefab/ChestRewardDialogue";

double UniformDraw() {
  static std::mt19937 generator{std::random_device{}()};
  return std::uniform_real_distribution<double>(0.0, 100.0)(generator);
}

}  // namespace

std::optional<int> ChestRewardDialogue::ChanceOf(AdsPlacement placement) {
  const std::optional<ChestChanceConfig>& chances = RemoteConfigurationManager::CHEST_CHANCE;
  if (!chances) return std::nullopt;
  switch (placement) {
    case AdsPlacement::beforeGame:
    case AdsPlacement::afterGame:
      return chances->NormalChance;
    case AdsPlacement::booster:
      return chances->BoosterChance;
    // Returning none rather than 0 lets ShouldShow refuse without making a draw.
    default:
      return std::nullopt;
  }
}

bool ChestRewardDialogue::ShouldShow(AdsPlacement placement) {
  const std::optional<int> chance = ChanceOf(placement);
  if (!chance) return false;
  const double draw = Draw ? Draw() : UniformDraw();
  // With a chance of 30, draws of 12.5 and 30.0 show the offer and 30.1 does not; a chance of 100
  // accepts every draw below 100.
  return draw <= static_cast<double>(*chance);
}

ChestRewardDialogue* ChestRewardDialogue::CreateDialogue(AdsPlacement placement) {
  ShopPopup* popup = ShopPopup::Open(kLayout, "ChestRewardDialogue");
  if (!popup) return nullptr;
  auto* chest = popup->object().GetComponent<ChestRewardDialogue>();
  if (!chest) {
    platform::Console::Error(std::string("[ChestRewardDialogue] the layout \"") + kLayout +
                             "\" has no ChestRewardDialogue");
    // The popup is already open at this point, so it is destroyed rather than left without its
    // chest logic.
    platform::Destroy(&popup->object());
    return nullptr;
  }
  chest->Show(placement);
  return chest;
}

void ChestRewardDialogue::Awake() {
  // The handlers capture a Ref and test it before use, because the popup's events could fire after
  // this component is gone.
  const platform::Ref<ChestRewardDialogue> self(this);
  if (ShopPopup* popup = Popup()) {
    popup->OnClosed.Add([self] {
      if (!self || self->finished_) return;
      // Set before raising, so a listener that causes another close cannot make OnFinished fire
      // twice.
      self->finished_ = true;
      self->OnFinished.Raise();
    });
  }
  if (WatchBtn)
    WatchBtn->onClick.Add([self] {
      if (self) self->WatchClicked();
    });
  if (WatchLbl) WatchLbl->SetText(ShopPopup::Term("CHEST_WATCH"));
}

ShopPopup* ChestRewardDialogue::Popup() {
  return object().GetComponent<ShopPopup>();
}

void ChestRewardDialogue::Show(AdsPlacement placement) {
  placement_ = placement;
  const bool booster = placement == AdsPlacement::booster;
  if (ShopPopup* popup = Popup())
    popup->Show(ShopPopup::Term("CHEST_TITLE"),
                ShopPopup::Term(booster ? "CHEST_LINE_BOOSTER" : "CHEST_LINE"));
}

void ChestRewardDialogue::WatchClicked() {
  GameManager::PlayClickSound();
  // No video player is built, even when a video counts as loaded: the offer says so and stays
  // until the player closes it.
  platform::Console::Log("[ChestRewardDialogue] no rewarded video can be played here");
  if (ShopPopup* popup = Popup())
    if (popup->LineLbl) popup->LineLbl->SetText(ShopPopup::Term("CHEST_NO_VIDEO"));
}

REGISTER_COMPONENT(ChestRewardDialogue, WatchBtn, WatchLbl);

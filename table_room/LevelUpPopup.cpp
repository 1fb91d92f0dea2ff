/*
 * Announces the crystals of a new level with a bouncing panel and a delayed OK button. Awake hides
 * both parts, Init fills in the amount, reports it and starts the entrance, and OkPressed destroys
 * the popup.
 */
#include "table_room/LevelUpPopup.h"

#include <string>

#include "core/Extensions.h"
#include "platform/engine/Registry.h"
#include "platform/engine/Scene.h"
#include "platform/engine/SceneObject.h"
#include "platform/widgets/Label.h"
#include "platform/widgets/tween/Tween.h"
#include "services/AppEventsManager.h"
#include "services/GAManager.h"

void LevelUpPopup::Awake() {
  if (panelGO) panelGO->SetActive(false);
  if (okBtn) okBtn->SetActive(false);
}

void LevelUpPopup::Start() {
  AppEventsManager::SetScreenAndClass("LevelUpPopup", "LevelUpPopup");
}

void LevelUpPopup::Init(int crystalAmnt) {
  // An amount of 0 becomes 2, while 5 stays 5; the label and the reported event both use the
  // result.
  shown_ = crystalAmnt == 0 ? kDefaultCrystals : crystalAmnt;
  if (crystalAmntLbl) crystalAmntLbl->SetText(StringExt::FormatAmount(shown_));
  GAManager::ResourceEvent(platform::ResourceFlowType::Source, "Crystals", shown_, "Rewards",
                           "LevelUp_Crystals");

  transform().SetLocalPosition({0, -70, 0});
  if (panelGO) {
    // Scaled to nothing before it is activated, so the panel does not flash at full size before
    // the tween.
    panelGO->transform().SetLocalScale({0, 0, 0});
    panelGO->SetActive(true);
    platform::Tweens::Scale(panelGO->transform(), platform::Vector3::One(), kEntranceTime)
        .SetEase(platform::Ease::BounceOut)
        .SetTarget(*panelGO);
  }
  // Hidden until the body has landed, so a press cannot close it mid-bounce.
  const platform::Ref<LevelUpPopup> self(this);
  // The button comes at 1.2 seconds, 0.2 after the one-second tween ends.
  Invoke(
      [self] {
        if (self && self->okBtn) self->okBtn->SetActive(true);
      },
      kOkDelay);
}

void LevelUpPopup::OkPressed() {
  const platform::SceneObject* parent = object().parent();
  GAManager::DesignEvent("GUI:" + (parent ? parent->name() : std::string()) + ":LevelUpPopUp:OkBtn");
  platform::Destroy(&object());
}

REGISTER_COMPONENT(LevelUpPopup, panelGO, okBtn, crystalAmntLbl);

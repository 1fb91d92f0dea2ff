/*
 * Fills two labels and activates the banner; activation runs OnEnable, which queues a fade in and
 * a delayed fade out whose completion deactivates the object again.
 */
#include "table/GameplayInfoLabel.h"

#include "core/GameManager.h"
#include "platform/engine/Console.h"
#include "platform/engine/Registry.h"
#include "platform/engine/SceneObject.h"
#include "platform/widgets/Label.h"
#include "platform/widgets/Panel.h"
#include "platform/widgets/tween/Tween.h"

REGISTER_COMPONENT(GameplayInfoLabel, gameType, playersName, GameTypeObj, PlayerNameObj, AnimTimeIn,
                   AnimTimeOut);

void GameplayInfoLabel::SetText(const std::string& gameTypeText, const std::string& playerName) {
  if (gameTypeText.empty() || playerName.empty()) return;
  if (platform::Label* label = gameType.get()) label->SetText(GameManager::ArabicFix(gameTypeText));
  if (platform::Label* label = playersName.get()) label->SetText(playerName);
  object().SetActive(true);
}

void GameplayInfoLabel::OnEnable() {
  platform::Panel* panel = object().GetComponent<platform::Panel>();
  if (!panel) {
    platform::Console::Warning("GameplayInfoLabel: the banner has no panel to fade; it stays as it is");
    return;
  }
  // A fade-out left from an earlier showing would otherwise hide the new one; the tweens carry
  // this component as their target so that they can be found here.
  platform::Tweens::Kill(static_cast<const platform::Component&>(*this));
  platform::Tweens::Fade(*panel, 1, kFadeInSeconds).SetTarget(static_cast<const platform::Component&>(*this));
  platform::Ref<platform::SceneObject> banner(&object());
  // Both tweens are set up together, so the 1 s delay includes the 0.6 s fade in: the banner
  // stands full for 0.4 s and is gone after 2 s.
  platform::Tweens::Fade(*panel, 0, kFadeOutSeconds)
      .SetDelay(kFadeOutDelay)
      .SetTarget(static_cast<const platform::Component&>(*this))
      .OnComplete([banner] {
        if (platform::SceneObject* o = banner.get()) o->SetActive(false);
      });
}

/*
 * Leads the close button to Close, which destroys this object and then reactivates the home
 * screen, its first child and its colliders.
 */
#include "modes/MenuPlaceholder.h"

#include "core/GameManager.h"
#include "modes/GameSelectionScreen.h"
#include "platform/engine/Registry.h"
#include "platform/engine/Scene.h"
#include "platform/engine/SceneObject.h"
#include "platform/text/Localization.h"
#include "platform/widgets/Button.h"
#include "platform/widgets/Label.h"

void MenuPlaceholder::Start() {
  if (CloseBtn) CloseBtn->onClick.Add([this] { Close(); });
}

void MenuPlaceholder::ShowDetail(const std::string& key) {
  if (DetailLbl) DetailLbl->SetText(platform::Localization::Get(key));
}

void MenuPlaceholder::Close() {
  // A second press, before the destruction takes effect, must not replay the sound and the
  // hand-back.
  if (object().IsMarkedForDestroy()) return;
  GameManager::PlayClickSound();
  platform::Scene::Destroy(&object());
  // Without a home screen instance, closing just destroys this one.
  if (GameSelectionScreen* home = GameSelectionScreen::INSTANCE) {
    home->object().SetActive(true);
    // The room carousel hides what it covers of the home screen.
    if (!home->object().children().empty()) home->object().children().front()->SetActive(true);
    GameManager::EnableColliders(&home->object(), true);
  }
}

REGISTER_COMPONENT(MenuPlaceholder, CloseBtn, DetailLbl);

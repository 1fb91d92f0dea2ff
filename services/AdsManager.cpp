#include "services/AdsManager.h"

#include "core/GameManager.h"
#include "core/links/DialogsLink.h"
#include "core/links/Link.h"
#include "platform/engine/Scene.h"
#include "platform/engine/SceneObject.h"
#include "platform/widgets/UIRoot.h"

void AdsManager::ShowNoFillMsg() {
  // The dialogs' own root stays as it is: only the screens were made inert by their openers.
  for (platform::UIRoot* root : platform::Scene::FindObjectsOfType<platform::UIRoot>()) {
    platform::SceneObject& object = root->object();
    if (object.tag() != "DialogueUI" && !object.IsMarkedForDestroy())
      GameManager::EnableColliders(&object, true);
  }
  Link<DialogsLink>::Call("ShowInfoDialog", "the no-video message",
                          [](DialogsLink& dialogs) { dialogs.ShowInfoDialog("FAILED", "ADS_UNAVAILABLE"); });
}

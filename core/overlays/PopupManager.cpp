/*
 * Puts one loading overlay under the scene's UI root. Without a root, showing logs a warning and
 * adds nothing; hiding needs no root.
 */
#include "core/overlays/PopupManager.h"

#include "platform/engine/Console.h"
#include "platform/engine/Registry.h"

void PopupManager::ShowLoadingScreen() {
  if (!_uiRoot) {
    platform::Console::Warning("[PopupManager] no UI root set; no loading overlay");
    return;
  }
  _loadingScreenGameObject.Show(cLoadingScreenPrefabPath, *_uiRoot);
}

void PopupManager::HideLoadingScreen() {
  _loadingScreenGameObject.Hide();
}

REGISTER_COMPONENT(PopupManager, _uiRoot);

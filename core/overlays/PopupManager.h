// The loading overlay of screens that have no UI root of their own to put it under (the
// game-over screen's chest check, the leaderboard's profile load).
#pragma once

#include <string_view>

#include "core/SingletonBase.h"
#include "core/overlays/LoadingOverlay.h"
#include "platform/engine/Object.h"

class PopupManager : public SingletonBase<PopupManager> {
 public:
  static constexpr std::string_view cLoadingScreenPrefabPath = "MenusPrefab/Loader";

  // Set in the scene.
  platform::Ref<platform::SceneObject> _uiRoot;

  // Adds the overlay under the UI root unless one is shown.
  void ShowLoadingScreen();
  void HideLoadingScreen();
  platform::SceneObject* loadingScreen() const { return _loadingScreenGameObject.get(); }

 private:
  LoadingOverlay _loadingScreenGameObject;
};

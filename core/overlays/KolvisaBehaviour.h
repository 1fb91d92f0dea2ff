// The base of screens and widgets that cover themselves with the table's loading overlay while
// they wait.
#pragma once

#include <string_view>

#include "core/overlays/LoadingOverlay.h"
#include "platform/engine/Component.h"

class KolvisaBehaviour : public platform::Component {
 public:
  static constexpr std::string_view kLoadingLayout = "GamePlay/Loading";

  // Adds the overlay under this object, named "Loading", unless one is shown.
  void ShowLoading();
  void DestroyLoading();
  platform::SceneObject* loading() const { return _loadingTemp.get(); }

 private:
  LoadingOverlay _loadingTemp;
};

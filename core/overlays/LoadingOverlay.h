// A loading overlay kept by its owner: at most one at a time, so a second request while one is
// shown keeps it instead of stacking a second one that nothing would ever remove.
#pragma once

#include <string_view>

#include "platform/engine/Object.h"

namespace platform {
class SceneObject;
}

class LoadingOverlay {
 public:
  // Adds `layout` under `parent`, named `name` unless that is empty, when none is shown; gives
  // the shown overlay (null when the layout does not load).
  platform::SceneObject* Show(std::string_view layout, platform::SceneObject& parent,
                              std::string_view name = {});
  // Destroys the shown overlay; nothing when none is shown.
  void Hide();
  // The shown overlay; null when hidden, destroyed or on its way out.
  platform::SceneObject* get() const;
  bool shown() const { return get() != nullptr; }

 private:
  platform::Ref<platform::SceneObject> overlay_;
};

// The first UI root whose own object lies on `layer`; null when there is none.
platform::SceneObject* FirstUIRootOnLayer(int layer);

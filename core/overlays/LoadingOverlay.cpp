/*
 * Keeps one overlay per owner through a Ref, with get() as the single test of whether it still
 * counts as shown. Show and Hide both rely on that test, so an overlay destroyed elsewhere can be
 * replaced.
 */
#include "core/overlays/LoadingOverlay.h"

#include <string>

#include "platform/engine/Console.h"
#include "platform/engine/Resources.h"
#include "platform/engine/Scene.h"
#include "platform/widgets/UIRoot.h"

platform::SceneObject* LoadingOverlay::Show(std::string_view layout, platform::SceneObject& parent,
                                            std::string_view name) {
  if (platform::SceneObject* shown = get()) return shown;
  platform::SceneObject* added = platform::Resources::Instantiate(layout, &parent);
  if (!added) {
    platform::Console::Error("[LoadingOverlay] the layout \"" + std::string(layout) +
                             "\" did not load; no overlay");
    return nullptr;
  }
  if (!name.empty()) added->SetName(std::string(name));
  overlay_ = added;
  return added;
}

void LoadingOverlay::Hide() {
  if (platform::SceneObject* shown = get()) platform::Scene::Destroy(shown);
  // Runs even when get() gave null, to let go of an overlay already marked for destruction.
  overlay_.Reset();
}

platform::SceneObject* LoadingOverlay::get() const {
  platform::SceneObject* overlay = overlay_.get();
  // A marked overlay counts as gone, so Show can add a new one right after Hide.
  return overlay && !overlay->IsMarkedForDestroy() ? overlay : nullptr;
}

platform::SceneObject* FirstUIRootOnLayer(int layer) {
  for (platform::UIRoot* root : platform::UIRoot::list()) {
    if (root && root->object().layer() == layer && !root->object().IsMarkedForDestroy())
      return &root->object();
  }
  return nullptr;
}

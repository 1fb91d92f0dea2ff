#include "core/ExplodeHierarchy.h"

#include <vector>

#include "platform/engine/Registry.h"

void ExplodeHierarchy::Awake() {
  // Reparenting edits the child list, so walk a copy.
  const std::vector<platform::SceneObject*> children = object().children();
  for (auto* child : children) child->SetParent(nullptr);
}

REGISTER_COMPONENT(ExplodeHierarchy);

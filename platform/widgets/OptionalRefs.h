// Setters for a screen's optional layout references: a reference the layout left empty (or whose
// object is gone) changes nothing.
#pragma once

#include <string>
#include <type_traits>
#include <utility>

#include "platform/engine/Object.h"
#include "platform/engine/SceneObject.h"
#include "platform/widgets/Label.h"

namespace platform {

inline void SetText(const Ref<Label>& label, std::string text) {
  if (Label* shown = label.get()) shown->SetText(std::move(text));
}

inline void SetActive(SceneObject* object, bool active) {
  if (object) object->SetActive(active);
}

// An object reference, or a component's object.
template <typename T>
void SetActive(const Ref<T>& ref, bool active) {
  if constexpr (std::is_same_v<T, SceneObject>) {
    SetActive(ref.get(), active);
  } else if (T* component = ref.get()) {
    component->object().SetActive(active);
  }
}

}  // namespace platform

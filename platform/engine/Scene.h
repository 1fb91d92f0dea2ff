// Look-ups, destruction and scene replacement over the running engine's objects. Look-ups skip
// objects marked for destruction and return the earliest-created match.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/engine/Component.h"

namespace platform {

class Scene {
 public:
  static const std::vector<SceneObject*>& Roots();
  // Every live object in creation order (including inactive ones).
  static std::vector<SceneObject*> AllObjects();

  // An active object by name, or by a "/"-path from a root ("Canvas/Panel").
  static SceneObject* Find(std::string_view nameOrPath);
  static SceneObject* FindWithTag(std::string_view tag);
  static std::vector<SceneObject*> FindAllWithTag(std::string_view tag);
  // Objects at a "/"-separated path from a scene root where "*" matches any one name; includes
  // inactive objects. Matches come in creation order.
  static std::vector<SceneObject*> FindByPattern(std::string_view pattern);

  template <typename T>
  static T* FindObjectOfType(bool includeInactive = false) {
    for (Component* c : Components())
      if (Usable(c, includeInactive))
        if (auto* t = dynamic_cast<T*>(c)) return t;
    return nullptr;
  }
  template <typename T>
  static std::vector<T*> FindObjectsOfType(bool includeInactive = false) {
    std::vector<T*> out;
    for (Component* c : Components())
      if (Usable(c, includeInactive))
        if (auto* t = dynamic_cast<T*>(c)) out.push_back(t);
    return out;
  }

  // Marks at once (look-ups stop finding it); freed at the end of the frame, or after `delay`
  // seconds of game time.
  static void Destroy(SceneObject* object, double delay = 0);
  static void Destroy(Component* component, double delay = 0);

  // Replaces the scene: every root not marked to survive scene changes is destroyed.
  static void Clear();

 private:
  static const std::vector<Component*>& Components();
  static bool Usable(const Component* c, bool includeInactive);
};

template <typename T>
T* FindObjectOfType(bool includeInactive = false) {
  return Scene::FindObjectOfType<T>(includeInactive);
}
inline void Destroy(SceneObject* object, double delay = 0) {
  Scene::Destroy(object, delay);
}
inline void Destroy(Component* component, double delay = 0) {
  Scene::Destroy(component, delay);
}

}  // namespace platform

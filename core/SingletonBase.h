// The base of every long-lived manager: one live instance per class, found in the scene or made on
// first use, kept across screen changes; later copies remove themselves, and once the registered
// instance is gone (at quit) no new one is made.
#pragma once

#include <atomic>
#include <mutex>
#include <string>
#include <typeinfo>

#include "platform/engine/Console.h"
#include "platform/engine/Object.h"
#include "platform/engine/Scene.h"
#include "platform/engine/StaticReset.h"
#include "platform/engine/TypeName.h"

template <typename T>
class SingletonBase : public platform::Component {
 public:
  // The one instance, or nullptr once the class was shut down.
  static T* Instance() {
    RegisterReset();
    if (applicationIsQuitting) {
      platform::Console::Warning(
          "[Singleton] Instance '" + platform::FullTypeName(typeid(T)) +
          "' already destroyed on application quit. Won't create again - returning null.");
      return nullptr;
    }
    std::lock_guard guard(_lock);
    if (!Live()) {
      if (T* found = platform::Scene::FindObjectOfType<T>()) _instance = found;
    }
    if (!Live()) {
      // The creation step registers the new component while it is being added.
      T& added = platform::SceneObject::Create().template AddComponent<T>();
      _instance = &added;
    }
    return _instance.get();
  }

 protected:
  // The creation step; managers that override it call this first.
  void Awake() override {
    RegisterReset();
    T* self = static_cast<T*>(this);
    if (Live() && _instance.get() != self) {
      platform::Scene::Destroy(&object());
      duplicate_ = true;
      return;
    }
    _instance = self;
    object().SetSurvivesSceneChange(true);
  }

  void OnDestroy() override {
    if (!duplicate_ && _instance.get() == static_cast<T*>(this)) applicationIsQuitting = true;
  }

  // A copy that removed itself in its creation step; its own set-up must not run.
  bool IsDuplicate() const { return duplicate_; }

 private:
  static bool Live() {
    T* instance = _instance.get();
    return instance && !instance->IsMarkedForDestroy();
  }
  static void RegisterReset() {
    [[maybe_unused]] static const bool registered =
        platform::StaticReset::Register("SingletonBase " + platform::FullTypeName(typeid(T)), [] {
          _instance.Reset();
          applicationIsQuitting = false;
        });
  }

  static inline std::recursive_mutex _lock;
  static inline platform::Ref<T> _instance;
  static inline std::atomic<bool> applicationIsQuitting = false;
  bool duplicate_ = false;
};

// The base of every long-lived manager: one live instance per class, kept across screen changes;
// later copies remove themselves, and once the registered instance is gone (at quit) no new one is
// made.
//
// Finding a manager: `T::Instance()` returns the live one found in the scene. A manager that the
// launch scene (resources/Launch.json) builds is never made here: without a live one, Instance()
// returns nullptr and warns once per class, so every caller handles null and a test builds what
// it needs as the launch scene would. The few managers that the game asks for before anything
// builds them declare `static constexpr bool kCreatedOnFirstUse = true;` and are made on a new
// scene object by their first Instance().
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
  // The one instance; nullptr once the class was shut down, or while no live one exists for a
  // manager that is not created on first use.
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
      if constexpr (CreatedOnFirstUse()) {
        // The creation step registers the new component while it is being added.
        T& added = platform::SceneObject::Create().template AddComponent<T>();
        _instance = &added;
      } else {
        // Once per class: a caller asking every frame must not flood the console.
        if (!missingWarned_.exchange(true)) {
          platform::Console::Warning("[Singleton] No live instance of '" + platform::FullTypeName(typeid(T)) +
                                     "': the launch scene builds it, none is made here - returning null.");
        }
        return nullptr;
      }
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
  static constexpr bool CreatedOnFirstUse() {
    if constexpr (requires { T::kCreatedOnFirstUse; }) {
      return T::kCreatedOnFirstUse;
    } else {
      return false;
    }
  }
  static bool Live() {
    T* instance = _instance.get();
    return instance && !instance->IsMarkedForDestroy();
  }
  static void RegisterReset() {
    [[maybe_unused]] static const bool registered =
        platform::StaticReset::Register("SingletonBase " + platform::FullTypeName(typeid(T)), [] {
          _instance.Reset();
          applicationIsQuitting = false;
          missingWarned_ = false;
        });
  }

  static inline std::recursive_mutex _lock;
  static inline platform::Ref<T> _instance;
  static inline std::atomic<bool> applicationIsQuitting = false;
  static inline std::atomic<bool> missingWarned_ = false;
  bool duplicate_ = false;
};

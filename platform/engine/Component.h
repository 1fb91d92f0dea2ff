// Component: the base of every behaviour attached to a scene object.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/engine/Routine.h"
#include "platform/engine/SceneObject.h"

namespace platform {

enum class TimeBase { Game, Real };
using InvokeHandle = std::uint64_t;

// object_ is null while a constructor runs, so object(), transform(), name() and GetComponent must
// wait until the component has been attached to its object.
class Component : public Object {
 public:
  Component() = default;
  ~Component() override;

  SceneObject& object() const { return *object_; }
  Transform& transform() const { return object_->transform(); }
  const std::string& name() const { return object_->name(); }
  // The registered type name, or the C++ name for unregistered types.
  std::string TypeName() const;

  bool enabled() const { return enabled_; }
  void SetEnabled(bool enabled);
  bool isActiveAndEnabled() const { return enabled_ && object_ && object_->activeInHierarchy(); }
  // A marked component still exists in memory, but the lookups below pass over it.
  bool IsMarkedForDestroy() const { return marked_; }

  template <typename T>
  T* GetComponent() const {
    return object_->GetComponent<T>();
  }

  // Runs the routine at once up to its first wait. An inactive object cannot start routines.
  RoutineHandle StartRoutine(Routine routine);
  void StopRoutine(const RoutineHandle& handle);
  void StopAllRoutines();

  // Delayed and repeating calls; cancelled with the component.
  InvokeHandle Invoke(std::function<void()> call, double delay, TimeBase base = TimeBase::Game);
  // First after `delay`, then every `period`.
  InvokeHandle InvokeRepeating(std::function<void()> call, double delay, double period,
                               TimeBase base = TimeBase::Game);
  void CancelInvoke(InvokeHandle handle);
  void CancelInvokes();
  bool IsInvoking(InvokeHandle handle) const;

 protected:
  // RunFrame reaches FixedUpdate zero to eight times before the single Update and LateUpdate of a
  // frame, so work meant to happen once per frame does not belong there.
  virtual void Awake() {}
  virtual void OnEnable() {}
  virtual void Start() {}
  virtual void FixedUpdate() {}
  virtual void Update() {}
  virtual void LateUpdate() {}
  virtual void OnDisable() {}
  virtual void OnDestroy() {}
  virtual void OnApplicationPause(bool /*paused*/) {}
  virtual void OnApplicationFocus(bool /*focused*/) {}
  virtual void OnApplicationQuit() {}

 private:
  friend class World;
  friend class SceneObject;
  SceneObject* object_ = nullptr;
  bool enabled_ = true;
  bool awoken_ = false;
  bool started_ = false;
  bool enableNotified_ = false;  // OnEnable ran without a matching OnDisable
  bool marked_ = false;
  bool freed_ = false;
};

// T is built first and then handed over as a unique_ptr to the non-template overload, which takes
// ownership. T's constructor therefore runs before the component has an object.
template <typename T, typename... Args>
T& SceneObject::AddComponent(Args&&... args) {
  static_assert(std::is_base_of_v<Component, T>);
  return static_cast<T&>(AddComponent(std::make_unique<T>(std::forward<Args>(args)...)));
}

// Goes through components_ in list order and returns the first live match. The dynamic_cast lets T
// be a base class or interface as well as the exact type.
template <typename T>
T* SceneObject::GetComponent() const {
  for (const auto& c : components_)
    if (!c->IsMarkedForDestroy())
      if (auto* t = dynamic_cast<T*>(c.get())) return t;
  return nullptr;
}

template <typename T>
std::vector<T*> SceneObject::GetComponents() const {
  std::vector<T*> out;
  for (const auto& c : components_)
    if (!c->IsMarkedForDestroy())
      if (auto* t = dynamic_cast<T*>(c.get())) out.push_back(t);
  return out;
}

// Searches depth first: the object itself, then each child's whole subtree in order. A marked
// object, or an inactive one unless includeInactive is set, hides everything beneath it.
template <typename T>
T* SceneObject::GetComponentInChildren(bool includeInactive) const {
  if (marked_ || (!includeInactive && !activeInHierarchy_)) return nullptr;
  if (auto* t = GetComponent<T>()) return t;
  for (auto* child : children_)
    if (auto* t = child->GetComponentInChildren<T>(includeInactive)) return t;
  return nullptr;
}

// Follows the same order and pruning as GetComponentInChildren: one match here and two on a child
// give three, the object's own first.
template <typename T>
std::vector<T*> SceneObject::GetComponentsInChildren(bool includeInactive) const {
  std::vector<T*> out;
  if (marked_ || (!includeInactive && !activeInHierarchy_)) return out;
  out = GetComponents<T>();
  for (auto* child : children_) {
    auto more = child->GetComponentsInChildren<T>(includeInactive);
    out.insert(out.end(), more.begin(), more.end());
  }
  return out;
}

// The search starts at this object, and an inactive or marked object on the way up does not stop
// it; only marked components are skipped.
template <typename T>
T* SceneObject::GetComponentInParent() const {
  for (const SceneObject* o = this; o; o = o->parent_)
    if (auto* t = o->GetComponent<T>()) return t;
  return nullptr;
}

}  // namespace platform

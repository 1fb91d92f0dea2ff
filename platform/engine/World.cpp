/*
 * Owns the scene's objects and components and drives their handlers from Awake to OnDestroy.
 * Destroying has two stages: Destroy marks its target and queues it, then FreeDestroyed runs the
 * last handlers and releases the memory, so the raw pointers in the lists hold until then.
 * Handlers may call back into these methods, which is why the awoken, started and enable flags
 * change before their handler runs and why loops over growing lists go by index. Between
 * BeginConstruction and EndConstruction Awake is held back, so a tree can be built whole first.
 */
#include "platform/engine/World.h"

#include <algorithm>
#include <exception>

#include "platform/engine/Console.h"
#include "platform/engine/Engine.h"
#include "platform/engine/MainThread.h"
#include "platform/engine/Scheduler.h"

namespace platform {

World::World(Engine& engine) : engine_(engine) {}

World::~World() {
  // Objects still alive when the engine goes away are freed without notices.
  for (auto& o : objects_)
    for (auto& c : o->components_) c->freed_ = true;
}

namespace {
// A step that throws is logged; the caller goes on with the other components.
template <typename Step>
void Guarded(const Component& c, const char* stepName, Step&& step) {
  try {
    step();
  } catch (const std::exception& e) {
    Console::Error(std::string(stepName) + " of " + c.TypeName() + " on " + c.object().Path() +
                   " failed: " + e.what());
  } catch (...) {
    Console::Error(std::string(stepName) + " of " + c.TypeName() + " on " + c.object().Path() +
                   " failed with an unknown exception");
  }
}
}  // namespace

// An exception from a handler ends here, and flags set before the call stay set: a component whose
// Awake throws still counts as awoken and goes on to OnEnable.
void World::Call(Component& c, void (Component::*step)(), const char* stepName) {
  Guarded(c, stepName, [&] { (c.*step)(); });
}

SceneObject& World::CreateObject(std::string name, SceneObject* parent) {
  KOLVISA_MAIN_THREAD_ONLY("SceneObject::Create");
  if (parent && parent->marked_) parent = nullptr;
  objects_.push_back(std::unique_ptr<SceneObject>(new SceneObject(*this, std::move(name))));
  SceneObject& o = *objects_.back();
  if (parent) {
    o.parent_ = parent;
    parent->children_.push_back(&o);
    o.activeInHierarchy_ = parent->activeInHierarchy_;
  } else {
    roots_.push_back(&o);
  }
  if (constructionDepth_ > 0) TrackConstructed(o);
  return o;
}

Component& World::Attach(SceneObject& object, std::unique_ptr<Component> component) {
  KOLVISA_MAIN_THREAD_ONLY("SceneObject::AddComponent");
  Component& c = *component;
  c.object_ = &object;
  // A component added to a marked object, say by an OnDestroy, is marked from the start and so
  // gets no Awake or Start.
  c.marked_ = object.marked_;
  object.components_.push_back(std::move(component));
  components_.push_back(&c);
  pendingStart_.push_back(&c);
  if (constructionDepth_ > 0)
    TrackConstructed(object);
  else if (object.activeInHierarchy_ && !object.marked_)
    Activate(c);
  return c;
}

// An object below one already listed is skipped, because AwakenTree reaches it from there.
void World::TrackConstructed(SceneObject& o) {
  for (auto& r : constructed_)
    if (r.get() == &o || (r && o.IsChildOf(*r))) return;
  constructed_.emplace_back(&o);
}

void World::Activate(Component& c) {
  if (c.marked_) return;
  if (!c.awoken_) {
    if (constructionDepth_ > 0) return;
    c.awoken_ = true;
    Call(c, &Component::Awake, "Awake");
  }
  // Awake may have disabled, deactivated or destroyed the component, so its state is checked
  // again. enableNotified_ pairs the handlers: no second OnEnable without an OnDisable between
  // them.
  if (c.enabled_ && !c.enableNotified_ && !c.marked_ && c.object_->activeInHierarchy_) {
    c.enableNotified_ = true;
    Call(c, &Component::OnEnable, "OnEnable");
  }
}

void World::Deactivate(Component& c) {
  if (c.enableNotified_) {
    c.enableNotified_ = false;
    Call(c, &Component::OnDisable, "OnDisable");
  }
  // Comes after OnDisable, so routines started by that handler end too. Delayed calls are left
  // alone here; FreeDestroyed cancels them.
  engine_.scheduler().StopAll(c);
}

void World::UpdateActivity(SceneObject& o) {
  bool now = o.activeSelf_ && (!o.parent_ || o.parent_->activeInHierarchy_);
  // An object switched on below an inactive parent stops here with only activeSelf_ changed; its
  // handlers run when the parent becomes active and the walk comes down to it.
  if (now == o.activeInHierarchy_) return;
  o.activeInHierarchy_ = now;
  // Index loops: a handler may add components or children.
  for (std::size_t i = 0; i < o.components_.size(); ++i) {
    Component& c = *o.components_[i];
    if (now)
      Activate(c);
    else
      Deactivate(c);
    if (o.activeInHierarchy_ != now) return;  // a handler flipped it back; that call finished the job
  }
  for (std::size_t i = 0; i < o.children_.size(); ++i) UpdateActivity(*o.children_[i]);
}

void World::SetActive(SceneObject& o, bool active) {
  KOLVISA_MAIN_THREAD_ONLY("SceneObject::SetActive");
  if (o.activeSelf_ == active) return;
  o.activeSelf_ = active;
  UpdateActivity(o);
}

void World::SetParent(SceneObject& o, SceneObject* parent, bool worldPositionStays) {
  KOLVISA_MAIN_THREAD_ONLY("SceneObject::SetParent");
  if (parent == o.parent_ || parent == &o || (parent && parent->IsChildOf(o))) return;
  // The world pose is read before Detach, while the old parent still counts.
  Vector3 pos = o.transform_.position();
  Quaternion rot = o.transform_.rotation();
  Vector3 scale = o.transform_.lossyScale();
  Detach(o);
  o.parent_ = parent;
  if (parent)
    parent->children_.push_back(&o);
  else
    roots_.push_back(&o);
  if (worldPositionStays) {
    o.transform_.SetPosition(pos);
    o.transform_.SetRotation(rot);
    // Local scale is world scale over the parent's: 6 under a parent of 2 gives 3. Where the
    // parent's axis is 0 the world value is taken as it is, to avoid dividing by zero.
    Vector3 ps = parent ? parent->transform_.lossyScale() : Vector3::One();
    o.transform_.SetLocalScale({ps.x != 0 ? scale.x / ps.x : scale.x, ps.y != 0 ? scale.y / ps.y : scale.y,
                                ps.z != 0 ? scale.z / ps.z : scale.z});
  }
  UpdateActivity(o);
}

void World::Detach(SceneObject& o) {
  // parent_ picks the list to search, so this must run before parent_ changes. Putting the object
  // into a new list is left to the caller.
  auto& list = o.parent_ ? o.parent_->children_ : roots_;
  list.erase(std::remove(list.begin(), list.end(), &o), list.end());
  o.parent_ = nullptr;
}

void World::SetEnabled(Component& c, bool enabled) {
  if (c.enabled_ == enabled) return;
  c.enabled_ = enabled;
  if (!c.awoken_ || c.marked_) return;
  if (enabled && c.object_->activeInHierarchy_) {
    c.enableNotified_ = true;
    Call(c, &Component::OnEnable, "OnEnable");
  } else if (!enabled && c.enableNotified_) {
    c.enableNotified_ = false;
    Call(c, &Component::OnDisable, "OnDisable");
  }
}

void World::BeginConstruction() {
  ++constructionDepth_;
}

void World::EndConstruction() {
  // Only the outermost end awakens anything; an end without a begin is ignored.
  if (constructionDepth_ == 0 || --constructionDepth_ > 0) return;
  // The list is taken out first, as an Awake may begin a construction of its own and fill
  // constructed_ again.
  auto built = std::move(constructed_);
  constructed_.clear();
  for (auto& root : built)
    if (root) AwakenTree(*root);
}

void World::AwakenTree(SceneObject& o) {
  if (o.marked_ || !o.activeInHierarchy_) return;
  for (std::size_t i = 0; i < o.components_.size(); ++i) Activate(*o.components_[i]);
  for (std::size_t i = 0; i < o.children_.size(); ++i) AwakenTree(*o.children_[i]);
}

void World::MarkTree(SceneObject& o) {
  o.marked_ = true;
  for (auto& c : o.components_) c->marked_ = true;
  for (SceneObject* child : o.children_) MarkTree(*child);
}

void World::Destroy(SceneObject& o, double delay) {
  KOLVISA_MAIN_THREAD_ONLY("Destroy (an object)");
  if (o.marked_) return;
  if (delay > 0) {
    // Due in scaled game time: a delay of 2 asked for at 10 falls due at 12. Nothing is marked
    // yet, so the object carries on as usual until then.
    delayed_.push_back({engine_.time().time + delay, Ref<SceneObject>(&o), {}});
    return;
  }
  MarkTree(o);
  destroyObjects_.push_back(&o);
}

void World::Destroy(Component& c, double delay) {
  KOLVISA_MAIN_THREAD_ONLY("Destroy (a component)");
  if (c.marked_) return;
  if (delay > 0) {
    delayed_.push_back({engine_.time().time + delay, {}, Ref<Component>(&c)});
    return;
  }
  c.marked_ = true;
  destroyComponents_.push_back(&c);
}

void World::RunStarts() {
  // Components added by a Start run in the same pass.
  bool any = false;
  for (std::size_t i = 0; i < pendingStart_.size(); ++i) {
    Component* c = pendingStart_[i];
    if (c->started_ || c->marked_ || !c->awoken_ || !c->enabled_ || !c->object_->activeInHierarchy_) continue;
    c->started_ = true;
    any = true;
    Call(*c, &Component::Start, "Start");
  }
  // Disabled or inactive components stay listed and can get their Start in a later pass. Erasing
  // waits until the loop is over, so its indexes hold.
  if (any || !pendingStart_.empty()) std::erase_if(pendingStart_, [](Component* c) { return c->started_; });
}

// Components added during the pass wait for their Start, so the count is taken first.
void World::RunStep(void (Component::*step)(), const char* stepName) {
  const std::size_t n = components_.size();
  for (std::size_t i = 0; i < n; ++i) {
    Component* c = components_[i];
    // Checked at each component's turn, so a handler that disables or destroys a later component
    // also keeps it from this pass's step.
    if (c->started_ && c->enabled_ && !c->marked_ && c->object_->activeInHierarchy_) Call(*c, step, stepName);
  }
}

void World::RunFixedUpdate() {
  RunStep(&Component::FixedUpdate, "FixedUpdate");
}
void World::RunUpdate() {
  RunStep(&Component::Update, "Update");
}
void World::RunLateUpdate() {
  RunStep(&Component::LateUpdate, "LateUpdate");
}

void World::FreeDestroyed() {
  if (!delayed_.empty()) {
    const double now = engine_.time().time;
    std::vector<DelayedDestroy> due;
    std::erase_if(delayed_, [&](const DelayedDestroy& d) {
      if (d.due > now && (d.object || d.component)) return false;
      due.push_back(d);
      return true;
    });
    for (auto& d : due) {
      if (d.object) Destroy(*d.object);
      if (d.component) Destroy(*d.component);
    }
  }
  if (destroyObjects_.empty() && destroyComponents_.empty()) return;

  std::vector<SceneObject*> freedObjects;
  bool anyComponent = false;
  // OnDestroy handlers may destroy more; keep going until nothing new is marked.
  while (!destroyObjects_.empty() || !destroyComponents_.empty()) {
    auto objects = std::move(destroyObjects_);
    auto comps = std::move(destroyComponents_);
    destroyObjects_.clear();
    destroyComponents_.clear();
    for (Component* c : comps) {
      if (c->freed_) continue;
      Deactivate(*c);
      if (c->awoken_) Call(*c, &Component::OnDestroy, "OnDestroy");
      engine_.scheduler().CancelCalls(*c);
      c->freed_ = true;
      c->liveness()->alive.store(false, std::memory_order_release);
      anyComponent = true;
    }
    for (SceneObject* root : objects) {
      if (std::find(freedObjects.begin(), freedObjects.end(), root) != freedObjects.end()) continue;
      std::vector<SceneObject*> tree{root};
      // The list grows while it is walked, putting parents before children: a root with children A
      // and B, and C under A, gives root, A, B, C.
      for (std::size_t i = 0; i < tree.size(); ++i)
        for (SceneObject* child : tree[i]->children_) tree.push_back(child);
      for (SceneObject* o : tree)
        for (std::size_t i = 0; i < o->components_.size(); ++i) {
          Component* c = o->components_[i].get();
          if (c->freed_) continue;
          Deactivate(*c);
        }
      // A second walk, so the tree's OnDisable calls are over before its first OnDestroy and no
      // handler meets a half-freed tree.
      for (SceneObject* o : tree)
        for (std::size_t i = 0; i < o->components_.size(); ++i) {
          Component* c = o->components_[i].get();
          if (c->freed_) continue;
          if (c->awoken_) Call(*c, &Component::OnDestroy, "OnDestroy");
          // OnDestroy may have started routines since Deactivate stopped them, so they are stopped
          // once more.
          engine_.scheduler().StopAll(*c);
          engine_.scheduler().CancelCalls(*c);
          c->freed_ = true;
          c->liveness()->alive.store(false, std::memory_order_release);
          anyComponent = true;
        }
      for (SceneObject* o : tree) {
        o->liveness()->alive.store(false, std::memory_order_release);
        freedObjects.push_back(o);
      }
      Detach(*root);
    }
  }

  if (anyComponent) {
    auto freed = [](Component* c) { return c->freed_; };
    // The raw pointer lists go first: their test reads freed_ through the pointer, and erasing
    // from o->components_ below is what releases the memory.
    std::erase_if(components_, freed);
    std::erase_if(pendingStart_, freed);
    for (auto& o : objects_)
      std::erase_if(o->components_, [](const std::unique_ptr<Component>& c) { return c->freed_; });
  }
  if (!freedObjects.empty()) {
    for (SceneObject* o : freedObjects) o->children_.clear();
    std::erase_if(objects_, [](const std::unique_ptr<SceneObject>& o) {
      return !o->liveness()->alive.load(std::memory_order_relaxed);
    });
  }
}

// The handler takes an argument, so it goes through Guarded directly; Call fits only handlers
// without one. Disabled components and those still waiting for Start are told as well.
void World::SendPause(bool paused) {
  for (std::size_t i = 0; i < components_.size(); ++i) {
    Component* c = components_[i];
    if (!c->awoken_ || c->marked_ || !c->object_->activeInHierarchy_) continue;
    Guarded(*c, "OnApplicationPause", [&] { c->OnApplicationPause(paused); });
  }
}

void World::SendFocus(bool focused) {
  for (std::size_t i = 0; i < components_.size(); ++i) {
    Component* c = components_[i];
    if (!c->awoken_ || c->marked_ || !c->object_->activeInHierarchy_) continue;
    Guarded(*c, "OnApplicationFocus", [&] { c->OnApplicationFocus(focused); });
  }
}

void World::SendQuit() {
  for (std::size_t i = 0; i < components_.size(); ++i) {
    Component* c = components_[i];
    // Unlike pause and focus, quitting also reaches inactive components and those marked but not
    // yet freed.
    if (c->awoken_ && !c->freed_) Call(*c, &Component::OnApplicationQuit, "OnApplicationQuit");
  }
}

void World::DestroyRoots(bool keepSurvivors) {
  KOLVISA_MAIN_THREAD_ONLY("replacing the scene");
  auto roots = roots_;
  // Only the root's own flag counts; one set on a child does not save it. Destroy merely marks, so
  // the roots leave roots_ later, in FreeDestroyed.
  for (SceneObject* r : roots)
    if (!keepSurvivors || !r->survivesSceneChange_) Destroy(*r);
}

}  // namespace platform

/*
 * Computes world poses from the parent chain and answers look-ups in the scene tree. A Transform
 * stores local values only and finds its parent through the object that owns it, so world values
 * are worked out on each call and follow a moved parent without any update step. Changes to
 * parents, active state and components are passed on to World. Name look-ups gather the candidates
 * first and then pick the one with the lowest instance id.
 */
#include "platform/engine/SceneObject.h"

#include <algorithm>
#include <atomic>

#include "platform/engine/Component.h"
#include "platform/engine/Engine.h"
#include "platform/engine/World.h"

namespace platform {
namespace {
// Ids count up from 1, which is what lets Earliest use them as creation order.
std::atomic<std::uint64_t> g_nextId{1};
}  // namespace

Object::Object() : id_(g_nextId.fetch_add(1)), life_(std::make_shared<Liveness>()) {}
Object::~Object() {
  // Holders of the shared Liveness can learn that the object is gone without touching it. As this
  // is the base destructor, the flag still reads alive while derived destructors run.
  life_->alive.store(false, std::memory_order_release);
}

// ---- Transform ------------------------------------------------------------------------------

const std::shared_ptr<Liveness>& Transform::liveness() const {
  // A Transform is a member of its object and so shares that object's lifetime.
  return owner_.liveness();
}

Transform* Transform::parent() const {
  return owner_.parent() ? &owner_.parent()->transform() : nullptr;
}

int Transform::childCount() const {
  return static_cast<int>(owner_.children().size());
}

Transform* Transform::GetChild(int index) const {
  const auto& kids = owner_.children();
  // An index outside the range gives null.
  if (index < 0 || index >= static_cast<int>(kids.size())) return nullptr;
  return &kids[static_cast<std::size_t>(index)]->transform();
}

Transform* Transform::Find(std::string_view path) const {
  SceneObject* o = owner_.Find(path);
  return o ? &o->transform() : nullptr;
}

void Transform::SetParent(Transform* parent, bool worldPositionStays) {
  owner_.SetParent(parent ? &parent->object() : nullptr, worldPositionStays);
}

// Recurses up to the root, so the cost grows with depth. The parent's matrix stands on the left,
// so the local pose is applied first.
Matrix4x4 Transform::localToWorldMatrix() const {
  Matrix4x4 local = Matrix4x4::TRS(localPosition_, localRotation_, localScale_);
  const Transform* p = parent();
  return p ? p->localToWorldMatrix() * local : local;
}

Vector3 Transform::position() const {
  const Transform* p = parent();
  return p ? p->TransformPoint(localPosition_) : localPosition_;
}

void Transform::SetPosition(Vector3 world) {
  const Transform* p = parent();
  // Stored relative to the parent: under an unrotated, unscaled parent at (10, 0, 0), the world
  // point (12, 0, 0) becomes the local (2, 0, 0).
  localPosition_ = p ? p->InverseTransformPoint(world) : world;
}

Quaternion Transform::rotation() const {
  const Transform* p = parent();
  return p ? p->rotation() * localRotation_ : localRotation_;
}

void Transform::SetRotation(Quaternion world) {
  const Transform* p = parent();
  // Cancels the parent's rotation, so that rotation(), which multiplies it back in, returns
  // `world`.
  localRotation_ = p ? p->rotation().Inverse() * world : world;
}

// Multiplies scales axis by axis and ignores rotations, so below a rotated parent with uneven
// scale it only approximates the true world size.
Vector3 Transform::lossyScale() const {
  const Transform* p = parent();
  return p ? Vector3::Scale(p->lossyScale(), localScale_) : localScale_;
}

// ---- SceneObject ----------------------------------------------------------------------------

SceneObject::SceneObject(World& world, std::string name)
    : world_(world), name_(std::move(name)), transform_(*this) {}

// Defined here because destroying `components_` needs the complete Component type, which the
// header only declares.
SceneObject::~SceneObject() = default;

SceneObject& SceneObject::Create(std::string name, SceneObject* parent) {
  return Engine::Current().world().CreateObject(std::move(name), parent);
}

void SceneObject::SetActive(bool active) {
  world_.SetActive(*this, active);
}

void SceneObject::SetParent(SceneObject* parent, bool worldPositionStays) {
  world_.SetParent(*this, parent, worldPositionStays);
}

// An object does not count as its own child.
bool SceneObject::IsChildOf(const SceneObject& ancestor) const {
  for (const SceneObject* p = parent_; p; p = p->parent_)
    if (p == &ancestor) return true;
  return false;
}

Component& SceneObject::AddComponent(std::unique_ptr<Component> component) {
  return world_.Attach(*this, std::move(component));
}

namespace {
// Children are not kept in creation order (a moved object goes last); instance ids are.
SceneObject* Earliest(const std::vector<SceneObject*>& found) {
  // Stays null when nothing was found.
  SceneObject* best = nullptr;
  for (SceneObject* o : found)
    if (!best || o->InstanceId() < best->InstanceId()) best = o;
  return best;
}
}  // namespace

// Looks at direct children only and compares the whole name, so a slash does not separate levels
// here.
SceneObject* SceneObject::FindChild(std::string_view name) const {
  std::vector<SceneObject*> found;
  for (SceneObject* child : children_)
    if (!child->marked_ && child->name_ == name) found.push_back(child);
  return Earliest(found);
}

SceneObject* SceneObject::Find(std::string_view path) const {
  // Every same-named branch is followed: an earlier "Row" without a "Cell" must not hide a
  // later "Row/Cell".
  std::vector<SceneObject*> level{const_cast<SceneObject*>(this)};
  // Walks the path one level at a time, keeping all matches. For "Row/Cell" with two rows, the
  // first round holds both rows and the second the cells of either. An empty level ends the search
  // with null.
  while (!path.empty() && !level.empty()) {
    std::size_t slash = path.find('/');
    std::string_view part = path.substr(0, slash);
    path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
    // Empty parts are skipped, so "/Row//Cell/" finds the same as "Row/Cell".
    if (part.empty() || part == ".") continue;
    std::vector<SceneObject*> next;
    for (SceneObject* o : level) {
      if (part == "..") {
        // Several objects in a level can share a parent, which must enter the next level once. A
        // root has no parent and drops out.
        if (o->parent_ && std::find(next.begin(), next.end(), o->parent_) == next.end())
          next.push_back(o->parent_);
        continue;
      }
      for (SceneObject* child : o->children_)
        if (!child->marked_ && child->name_ == part) next.push_back(child);
    }
    level = std::move(next);
  }
  return Earliest(level);
}

std::string SceneObject::Path() const {
  std::string path = name_;
  for (const SceneObject* p = parent_; p; p = p->parent_) path = p->name_ + "/" + path;
  return path;
}

void SceneObject::SetSurvivesSceneChange(bool keep) {
  // Only a root can survive on its own; a child goes with its root.
  SceneObject* root = this;
  while (root->parent_) root = root->parent_;
  root->survivesSceneChange_ = keep;
}

// ---- Component ------------------------------------------------------------------------------

Component::~Component() = default;

void Component::SetEnabled(bool enabled) {
  // Without an object there is no World to tell, so the call does nothing.
  if (object_) object_->world_.SetEnabled(*this, enabled);
}

}  // namespace platform

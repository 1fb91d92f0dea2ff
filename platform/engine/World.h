// The objects of the running scene and their lifecycle. Engine-internal: game code uses
// SceneObject, Component and Scene.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/engine/Component.h"

namespace platform {

class Engine;

class World {
 public:
  explicit World(Engine& engine);
  ~World();
  World(const World&) = delete;
  World& operator=(const World&) = delete;

  SceneObject& CreateObject(std::string name, SceneObject* parent);
  Component& Attach(SceneObject& object, std::unique_ptr<Component> component);
  void SetActive(SceneObject& object, bool active);
  void SetParent(SceneObject& object, SceneObject* parent, bool worldPositionStays);
  void SetEnabled(Component& component, bool enabled);
  void Destroy(SceneObject& object, double delay = 0);
  void Destroy(Component& component, double delay = 0);

  // While a construction is open, components added to new objects wait for their Awake; when
  // the outermost one closes, the trees built in it are awoken in tree order.
  void BeginConstruction();
  void EndConstruction();

  void RunStarts();
  void RunFixedUpdate();
  void RunUpdate();
  void RunLateUpdate();
  void FreeDestroyed();

  void SendPause(bool paused);
  void SendFocus(bool focused);
  void SendQuit();
  // Destroys every root; with `keepSurvivors`, those marked to survive scene changes stay.
  void DestroyRoots(bool keepSurvivors);

  const std::vector<SceneObject*>& roots() const { return roots_; }
  const std::vector<std::unique_ptr<SceneObject>>& objects() const { return objects_; }
  const std::vector<Component*>& components() const { return components_; }

 private:
  void UpdateActivity(SceneObject& object);
  void Activate(Component& c);
  void Deactivate(Component& c);
  void AwakenTree(SceneObject& object);
  void TrackConstructed(SceneObject& object);
  void MarkTree(SceneObject& object);
  void Detach(SceneObject& object);
  void Call(Component& c, void (Component::*step)(), const char* stepName);
  void RunStep(void (Component::*step)(), const char* stepName);

  Engine& engine_;
  std::vector<std::unique_ptr<SceneObject>> objects_;  // creation order
  std::vector<SceneObject*> roots_;
  std::vector<Component*> components_;  // creation order
  std::vector<Component*> pendingStart_;
  std::vector<SceneObject*> destroyObjects_;
  std::vector<Component*> destroyComponents_;
  struct DelayedDestroy {
    double due;
    Ref<SceneObject> object;
    Ref<Component> component;
  };
  std::vector<DelayedDestroy> delayed_;
  int constructionDepth_ = 0;
  std::vector<Ref<SceneObject>> constructed_;
};

}  // namespace platform

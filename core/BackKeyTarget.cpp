/*
 * Gives a press of the back key to the topmost target able to take it. Press asks each target
 * through Takes, ranks the willing ones with Above, then runs the winner's action or, without one,
 * clicks its button.
 */
#include "core/BackKeyTarget.h"

#include "platform/engine/Registry.h"
#include "platform/engine/Scene.h"
#include "platform/engine/SceneObject.h"
#include "platform/widgets/Button.h"
#include "platform/widgets/Panel.h"
#include "platform/widgets/UIInput.h"

namespace {

// An object under no panel counts as depth 0.
int PanelDepth(const platform::SceneObject& object) {
  const auto* panel = object.GetComponentInParent<platform::Panel>();
  return panel ? panel->depth() : 0;
}

// Equal depths fall back to the higher instance id, so two different objects never tie.
bool Above(const platform::SceneObject& a, const platform::SceneObject& b) {
  const int da = PanelDepth(a);
  const int db = PanelDepth(b);
  if (da != db) return da > db;
  return a.InstanceId() > b.InstanceId();
}

}  // namespace

bool BackKeyTarget::Open() const {
  return isActiveAndEnabled() && !IsMarkedForDestroy();
}

bool BackKeyTarget::Takes() const {
  if (!Open()) return false;
  if (action) return true;
  const auto* button = GetComponent<platform::Button>();
  if (!button || !button->isActiveAndEnabled() || !button->isEnabled()) return false;
  const auto point = platform::UIInput::ScreenPointOf(object());
  if (!point) return false;
  // A button takes the press only if a touch at its own screen point would reach it; one covered
  // by another handler does not.
  platform::SceneObject* hit = platform::UIInput::HitTest(*point);
  return hit && platform::UIInput::HandlerObject(*hit) == &object();
}

bool BackKeyTarget::Press() {
  BackKeyTarget* top = nullptr;
  bool open = false;
  for (BackKeyTarget* target : platform::Scene::FindObjectsOfType<BackKeyTarget>()) {
    open = open || target->Open();
    if (!target->Takes()) continue;
    if (!top || Above(target->object(), top->object())) top = target;
  }
  // Still true when a target is open but none can take the press, for example a covered button.
  if (!top) return open;
  if (top->action) {
    // A copy: the action may close what holds the target.
    const std::function<void()> action = top->action;
    action();
  } else if (auto* button = top->GetComponent<platform::Button>()) {
    button->Click();
  }
  return true;
}

REGISTER_COMPONENT(BackKeyTarget);

/*
 * Keeps a list of the existing toggles, which is how the members of a radio group find each other
 * without a common parent. Taps go through Click, which checks whether the toggle can take them,
 * and then through SetValue, which applies the group rule, updates the check mark and raises the
 * events.
 */
#include "platform/widgets/Toggle.h"

#include <algorithm>

#include "platform/engine/Registry.h"
#include "platform/widgets/Collider.h"
#include "platform/widgets/Widget.h"

namespace platform {
namespace {

std::vector<Toggle*>& All() {
  static std::vector<Toggle*> all;
  return all;
}

}  // namespace

Toggle::Toggle() {
  All().push_back(this);
}

Toggle::~Toggle() {
  std::erase(All(), this);
}

Toggle* Toggle::GetActiveToggle(int groupNumber) {
  if (groupNumber == 0) return nullptr;
  for (Toggle* t : All())
    if (t->group == groupNumber && t->value_ && !t->IsMarkedForDestroy()) return t;
  return nullptr;
}

void Toggle::SetValue(bool on) {
  if (on == value_) return;
  if (!on && group != 0 && !optionCanBeNone) return;
  // Stored before the others are told, so a handler of a toggle going off already sees this one
  // on.
  value_ = on;
  if (on && group != 0) {
    // Copied: a handler may add or destroy toggles.
    std::vector<Ref<Toggle>> others;
    for (Toggle* t : All())
      if (t != this && t->group == group && t->value_) others.emplace_back(t);
    for (auto& t : others)
      if (t) {
        // Written directly, because SetValue(false) would refuse to turn off a group's toggle
        // while optionCanBeNone is false.
        t->value_ = false;
        t->ShowValue();
        t->onValueChanged.Raise(false);
      }
  }
  ShowValue();
  onValueChanged.Raise(on);
}

bool Toggle::Click() {
  if (!isActiveAndEnabled() || IsMarkedForDestroy()) return false;
  // An object without colliders may still be clicked from code; with several, one that takes hits
  // is enough.
  auto colliders = object().GetComponents<Collider>();
  if (!colliders.empty() &&
      std::none_of(colliders.begin(), colliders.end(), [](Collider* c) { return c->takesHits(); }))
    return false;
  if (value_ && group != 0 && !optionCanBeNone) return true;  // stays on: the group needs one
  SetValue(!value_);
  return true;
}

void Toggle::Awake() {
  ShowValue();
}

void Toggle::ShowValue() {
  if (Widget* w = activeWidget.get()) w->SetAlpha(value_ ? 1.0f : 0.0f);
}

REGISTER_COMPONENT_CUSTOM(Toggle) {
  builder.Field("group", &Toggle::group);
  builder.Field("optionCanBeNone", &Toggle::optionCanBeNone);
  builder.Field("activeWidget", &Toggle::activeWidget);
  builder.Property("value", &Toggle::SetValue);
}

}  // namespace platform

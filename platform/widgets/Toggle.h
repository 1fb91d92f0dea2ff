// A control that is on or off: check boxes, and radio groups where one toggle of a group is on.
#pragma once

#include <vector>

#include "platform/engine/Component.h"
#include "platform/engine/Event.h"
#include "platform/widgets/PointerEvents.h"

namespace platform {

class Widget;

class Toggle : public Component, public PointerHandler {
 public:
  Toggle();
  ~Toggle() override;

  // Toggles sharing a group number other than 0 are a radio group: turning one on turns the
  // others off.
  int group = 0;
  // Off: the one toggle that is on in a group cannot be turned off by a click or by SetValue;
  // another one must be turned on instead.
  bool optionCanBeNone = false;
  // Shown (alpha 1) while on, hidden (alpha 0) while off: the check mark.
  Ref<Widget> activeWidget;

  bool value() const { return value_; }
  // Raises onValueChanged when the value changes (also for the others of the group that go off).
  void SetValue(bool on);

  // What a tap does: flips the value as far as the group allows. Nothing while the toggle is
  // disabled, its collider is off or its object inactive; false then.
  bool Click();
  void OnPointerClick() override { Click(); }

  // The toggle of the group that is on, if any.
  static Toggle* GetActiveToggle(int group);

  // (the new value)
  Event<bool> onValueChanged;

 protected:
  void Awake() override;

 private:
  void ShowValue();

  bool value_ = false;
};

}  // namespace platform

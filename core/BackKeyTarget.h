// Where the back key (Escape) goes before the home screen's exit question: to the topmost open
// screen, popup or dialog that takes it. A layout puts a BackKeyTarget on the button the key
// presses (a screen's close or back button); code may give a target an action instead, such as a
// dialog answering with its own dismissing button or keeping the key while it has none.
#pragma once

#include <functional>

#include "platform/engine/Component.h"

class BackKeyTarget : public platform::Component {
 public:
  // Set by code; empty: the key clicks the button on this object.
  std::function<void()> action;

  // Gives the key to the topmost target that takes it: one with an action while it is active and
  // enabled, a button only where a finger could press it now (shown, enabled, not covered). The
  // topmost lies on the deepest panel, and of two on one depth the later made. A target that is
  // open but cannot be pressed now (covered by a loader, sliding in) holds the key: nothing
  // happens. False only when no target is open at all.
  static bool Press();

 private:
  bool Open() const;
  bool Takes() const;
};

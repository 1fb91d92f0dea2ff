// The in-game menu of the table. So far only its open instance is known here: the screenshot of a
// support conversation hides it and shows it again.
#pragma once

#include "platform/engine/Object.h"
#include "platform/engine/SceneObject.h"
#include "platform/engine/StaticReset.h"

class InGameSettingsScreen {
 public:
  InGameSettingsScreen() = delete;

  // The scene object of the open menu; empty while it is closed.
  static inline platform::Ref<platform::SceneObject> InstanceGo;
  FRESH_PER_TEST(InstanceGo);
};

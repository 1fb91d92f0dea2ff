// A player's tap on a widget: a finger down and up over the object's widget, through the UI input,
// one frame each.
#pragma once

#include <gtest/gtest.h>

#include "platform/engine/Input.h"
#include "platform/engine/SceneObject.h"
#include "platform/widgets/UIInput.h"
#include "tests/support/TestEngine.h"

namespace testing_support {

inline void TapWidget(TestEngine& engine, const platform::SceneObject& object) {
  const auto at = platform::UIInput::ScreenPointOf(object);
  ASSERT_TRUE(at.has_value()) << object.Path() << " is not on screen";
  platform::Input::TouchDown(0, *at);
  engine.RunFrames(1);
  platform::Input::TouchUp(0, *at);
  engine.RunFrames(1);
}

}  // namespace testing_support

// Keeps the 3D renderers under its object drawn just in front of (or just behind) a UI widget:
// they take the render queue of the widget's draw call, follow it when panels or depths move
// it, and show only while that draw call is shown.
#pragma once

#include <vector>

#include "platform/engine/Component.h"
#include "platform/engine/Object.h"
#include "platform/engine/Routine.h"

namespace platform {
class Renderer;
class Widget;
}  // namespace platform

class DrawInFrontOfUI : public platform::Component {
 public:
  platform::Ref<platform::Widget> widget;
  bool inFront = true;
  // The draw call's queue last applied.
  int renderQueue = 0;
  std::vector<platform::Ref<platform::Renderer>> allRenders;

  // Two above the draw call's queue in front, three below it behind.
  static constexpr int kInFrontOffset = 2;
  static constexpr int kBehindOffset = -3;

  void SetRenderQueues();

 protected:
  void Start() override;
  void Update() override;

 private:
  platform::Routine WaitForDrawCall();
};

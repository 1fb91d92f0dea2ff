// Puts the 3D renderers under its object one render queue in front of, or one behind, a UI
// widget's draw call, checked at every fixed step of the engine.
#pragma once

#include <limits>
#include <vector>

#include "platform/engine/Component.h"
#include "platform/engine/Object.h"

namespace platform {
class Renderer;
class Widget;
}  // namespace platform

class RenderQueueModifier : public platform::Component {
 public:
  enum class RenderType { FRONT = 0, BACK = 1 };

  platform::Ref<platform::Widget> m_target;
  RenderType m_type = RenderType::FRONT;
  std::vector<platform::Ref<platform::Renderer>> _renderers;
  // The queue last applied; none yet at first.
  int _lastQueue = std::numeric_limits<int>::min();

 protected:
  void Start() override;
  void FixedUpdate() override;
};

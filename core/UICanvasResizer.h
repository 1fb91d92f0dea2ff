// Keeps its widget's rectangle the size of a reference collider, so a layout can follow an area
// that another component sizes at run time.
#pragma once

#include "platform/engine/Component.h"
#include "platform/engine/Object.h"

namespace platform {
class BoxCollider2D;
class Widget;
}  // namespace platform

class UICanvasResizer : public platform::Component {
 public:
  // Set in the scene.
  platform::Ref<platform::BoxCollider2D> sizeRef;

 protected:
  void Start() override;
  void Update() override;

 private:
  platform::Ref<platform::Widget> _rect;
};

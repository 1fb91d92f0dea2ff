// Sizes the cells of the grid on its object so numberOfCells of them span the screen's width,
// plus a padding each, one frame after it starts (once the UI root has scaled to the screen).
#pragma once

#include "platform/engine/Component.h"
#include "platform/engine/Object.h"
#include "platform/engine/Routine.h"

namespace platform {
class Grid;
class UIRoot;
}  // namespace platform

class DynamicHorizontalGrid : public platform::Component {
 public:
  platform::Ref<platform::Grid> grid;
  platform::Ref<platform::UIRoot> uiRoot;
  int numberOfCells = 1;
  float padding = 0;
  // Not read: layouts carry it.
  float leftPadding = 0;

  // padding + the root's pixel-size adjustment x the screen width / numberOfCells.
  static float CellWidth(float padding, float pixelSizeAdjustment, int screenWidth, int numberOfCells);

 protected:
  void Start() override;

 private:
  platform::Routine Arrange();
};

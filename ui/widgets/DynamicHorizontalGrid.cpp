/*
 * Waits one frame, finds the grid on the object and the UI root above it, and sets the cell width
 * from the screen's width. If either is missing or the cell count is not positive, it warns and
 * leaves the width alone. The calculation runs once, so a later change of screen size does not
 * alter the cells.
 */
#include "ui/widgets/DynamicHorizontalGrid.h"

#include <string>

#include "platform/engine/Console.h"
#include "platform/engine/Registry.h"
#include "platform/widgets/Grid.h"
#include "platform/widgets/Screen.h"
#include "platform/widgets/UIRoot.h"

float DynamicHorizontalGrid::CellWidth(float padding, float pixelSizeAdjustment, int screenWidth,
                                       int numberOfCells) {
  // Padding 10, adjustment 1.5, a screen 1200 wide and 4 cells give 10 + 1800 / 4 = 460.
  return padding + pixelSizeAdjustment * static_cast<float>(screenWidth) / static_cast<float>(numberOfCells);
}

void DynamicHorizontalGrid::Start() {
  StartRoutine(Arrange());
}

platform::Routine DynamicHorizontalGrid::Arrange() {
  platform::Ref<DynamicHorizontalGrid> self(this);
  co_await platform::Frames{1};
  if (!self) co_return;
  self->grid = self->GetComponent<platform::Grid>();
  self->uiRoot = self->object().GetComponentInParent<platform::UIRoot>();
  if (!self->grid || !self->uiRoot) {
    platform::Console::Warning("[DynamicHorizontalGrid] \"" + self->object().Path() +
                               "\" needs a grid and a UI root above it; the cells keep their width");
    co_return;
  }
  // The count is a divisor in CellWidth, so zero must not reach it.
  if (self->numberOfCells <= 0) {
    platform::Console::Warning("[DynamicHorizontalGrid] \"" + self->object().Path() + "\" asks for " +
                               std::to_string(self->numberOfCells) + " cells; the cells keep their width");
    co_return;
  }
  self->grid->cellWidth = CellWidth(self->padding, self->uiRoot->pixelSizeAdjustment(),
                                    platform::Screen::width(), self->numberOfCells);
  self->grid->Reposition();
}

REGISTER_COMPONENT(DynamicHorizontalGrid, numberOfCells, padding, leftPadding);

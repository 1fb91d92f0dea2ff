/*
 * Places an object's children in equal cells by setting their local positions. Reposition takes
 * the filtered and sorted list from GetChildList, derives columns and rows from its length, shifts
 * the block by the pivot, and then raises onReposition, even when there are no children. It runs
 * on Start, on a direct call, or on the Update after repositionNow is set.
 */
#include "platform/widgets/Grid.h"

#include <algorithm>

#include "platform/engine/Registry.h"
#include "platform/widgets/WidgetFields.h"

namespace platform {

KOLVISA_NAMED_ENUM_FIELD(Grid::Arrangement, "Horizontal", "Vertical");
KOLVISA_NAMED_ENUM_FIELD(Grid::Sorting, "None", "Alphabetic", "Horizontal", "Vertical", "Custom");

std::vector<SceneObject*> Grid::GetChildList() const {
  std::vector<SceneObject*> list;
  for (SceneObject* c : object().children())
    if (!c->IsMarkedForDestroy() && (!hideInactive || c->activeSelf())) list.push_back(c);
  // Plain string order, so "Item10" comes before "Item2". The sorts are stable, which leaves
  // children with equal keys in child order.
  auto byName = [](SceneObject* a, SceneObject* b) { return a->name() < b->name(); };
  auto byX = [](SceneObject* a, SceneObject* b) {
    return a->transform().localPosition().x < b->transform().localPosition().x;
  };
  auto byY = [](SceneObject* a, SceneObject* b) {
    // Reversed because y points up and rows go down: the highest child comes first.
    return a->transform().localPosition().y > b->transform().localPosition().y;
  };
  switch (sorting) {
    case Sorting::None:
      break;
    case Sorting::Alphabetic:
      std::stable_sort(list.begin(), list.end(), byName);
      break;
    case Sorting::Horizontal:
      std::stable_sort(list.begin(), list.end(), byX);
      break;
    case Sorting::Vertical:
      std::stable_sort(list.begin(), list.end(), byY);
      break;
    case Sorting::Custom:
      // The function must be a strict ordering (false for equal children), as std::stable_sort
      // requires. Without one, child order stays.
      if (onCustomSort) std::stable_sort(list.begin(), list.end(), onCustomSort);
      break;
  }
  return list;
}

void Grid::Reposition() {
  // Cleared before the work, so an onReposition handler that sets it again gets another pass on a
  // later Update.
  repositionNow = false;
  const std::vector<SceneObject*> list = GetChildList();
  const int n = static_cast<int>(list.size());
  if (n == 0) {
    onReposition.Raise();
    return;
  }
  const int perLine = maxPerLine > 0 ? maxPerLine : n;
  // Rounds up so that a partly filled line counts: 7 children at 3 per line make (7 + 2) / 3 = 3
  // lines.
  const int lines = (n + perLine - 1) / perLine;
  const int cols = arrangement == Arrangement::Horizontal ? std::min(n, perLine) : lines;
  const int rows = arrangement == Arrangement::Horizontal ? lines : std::min(n, perLine);
  // The block spans from the first cell's centre to the last one's.
  const float spanX = static_cast<float>(cols - 1) * cellWidth;
  const float spanY = static_cast<float>(rows - 1) * cellHeight;
  const Vector2 po = Widget::PivotOffset(pivot);
  // Centred, 3 columns of width 200 span 400 and shift by -200, which puts them at -200, 0 and
  // 200.
  const float shiftX = -po.x * spanX;
  const float shiftY = (1 - po.y) * spanY;
  for (int i = 0; i < n; ++i) {
    // With 3 per line, child 5 takes column 2, row 1 when horizontal, and column 1, row 2 when
    // vertical.
    const int col = arrangement == Arrangement::Horizontal ? i % perLine : i / perLine;
    const int row = arrangement == Arrangement::Horizontal ? i / perLine : i % perLine;
    Transform& t = list[static_cast<std::size_t>(i)]->transform();
    // Starts from the current position so that z is kept.
    Vector3 p = t.localPosition();
    p.x = static_cast<float>(col) * cellWidth + shiftX;
    p.y = -static_cast<float>(row) * cellHeight + shiftY;
    t.SetLocalPosition(p);
  }
  onReposition.Raise();
}

void Grid::Start() {
  Reposition();
}

void Grid::Update() {
  if (repositionNow) Reposition();
}

REGISTER_COMPONENT(Grid, arrangement, sorting, pivot, cellWidth, cellHeight, maxPerLine, hideInactive,
                   repositionNow);

}  // namespace platform

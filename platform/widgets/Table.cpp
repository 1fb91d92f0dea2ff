/*
 * Measures the children's widgets, derives column widths and row heights from them, and moves the
 * children into the resulting cells. Layout runs in Start, when Reposition is called, and in
 * Update once repositionNow is set; changes to children do not trigger it by themselves.
 */
#include "platform/widgets/Table.h"

#include <algorithm>

#include "platform/engine/Registry.h"
#include "platform/widgets/WidgetFields.h"

namespace platform {

KOLVISA_NAMED_ENUM_FIELD(Table::Direction, "Down", "Up");
KOLVISA_NAMED_ENUM_FIELD(Table::Sorting, "None", "Alphabetic", "Custom");

// Both sorts are stable, so children that compare equal keep their child order. Custom sorting
// without a callback leaves the child order as it is.
std::vector<SceneObject*> Table::GetChildList() const {
  std::vector<SceneObject*> list;
  for (SceneObject* c : object().children())
    if (!c->IsMarkedForDestroy() && (!hideInactive || c->activeSelf())) list.push_back(c);
  if (sorting == Sorting::Alphabetic)
    std::stable_sort(list.begin(), list.end(),
                     [](SceneObject* a, SceneObject* b) { return a->name() < b->name(); });
  else if (sorting == Sorting::Custom && onCustomSort)
    std::stable_sort(list.begin(), list.end(), onCustomSort);
  return list;
}

Rect Table::ChildBounds(const SceneObject& child) const {
  std::vector<Widget*> widgets = child.GetComponentsInChildren<Widget>(!hideInactive);
  if (widgets.empty()) return {};
  // Starts inside out, so the first corner replaces all four limits.
  Rect r{1e30f, 1e30f, -1e30f, -1e30f};
  for (const Widget* w : widgets)
    for (Vector3 p : w->worldCorners()) {
      p = transform().InverseTransformPoint(p);
      r = {std::min(r.xMin, p.x), std::min(r.yMin, p.y), std::max(r.xMax, p.x), std::max(r.yMax, p.y)};
    }
  // Taking the child's position out makes the result independent of where the child stands now, so
  // repeated layouts do not drift.
  const Vector3 at = child.transform().localPosition();
  return {r.xMin - at.x, r.yMin - at.y, r.xMax - at.x, r.yMax - at.y};
}

void Table::Reposition() {
  // Cleared before the work, so an onReposition listener that sets it again gets another pass in
  // the next Update.
  repositionNow = false;
  const std::vector<SceneObject*> list = GetChildList();
  const std::size_t n = list.size();
  // At least one column even without children, since the row count divides by it. Rows round up: 7
  // children in 3 columns give (7 + 2) / 3 = 3.
  const std::size_t cols = columns > 0 ? static_cast<std::size_t>(columns) : std::max<std::size_t>(n, 1);
  const std::size_t rows = (n + cols - 1) / cols;
  std::vector<Rect> bounds;
  bounds.reserve(n);
  std::vector<float> colWidth(cols, 0), rowHeight(rows, 0);
  for (std::size_t i = 0; i < n; ++i) {
    bounds.push_back(ChildBounds(*list[i]));
    colWidth[i % cols] = std::max(colWidth[i % cols], bounds.back().width());
    rowHeight[i / cols] = std::max(rowHeight[i / cols], bounds.back().height());
  }
  float total = 0, totalH = 0;
  std::vector<float> colLeft(cols), rowEdge(rows);
  for (std::size_t c = 0; c < cols; ++c) {
    colLeft[c] = total;
    total += colWidth[c] + 2 * padding.x;
  }
  for (std::size_t r = 0; r < rows; ++r) {
    rowEdge[r] = totalH;  // distance of the row's near edge from the first row's
    totalH += rowHeight[r] + 2 * padding.y;
  }
  const Vector2 po = Widget::PivotOffset(pivot);
  const bool down = direction == Direction::Down;
  const float shiftX = -po.x * total;
  // Downward rows run from 0 to -totalH, so a pivot offset of y 1 needs no shift and y 0 lifts the
  // table by its full height. Upward rows start at 0 and shift down instead.
  const float shiftY = down ? (1 - po.y) * totalH : -po.y * totalH;
  for (std::size_t i = 0; i < n; ++i) {
    const Rect& b = bounds[i];
    const std::size_t c = i % cols, r = i / cols;
    Transform& t = list[i]->transform();
    Vector3 p = t.localPosition();
    // Aligns the child's measured edge, not its origin: with a column at 60, padding 5 and xMin
    // -25, the child goes to 90 and its left edge to 65, before the pivot shift.
    p.x = colLeft[c] + padding.x - b.xMin + shiftX;
    p.y = down ? -rowEdge[r] - padding.y - b.yMax + shiftY : rowEdge[r] + padding.y - b.yMin + shiftY;
    t.SetLocalPosition(p);
  }
  onReposition.Raise();
}

void Table::Start() {
  Reposition();
}

void Table::Update() {
  if (repositionNow) Reposition();
}

REGISTER_COMPONENT(Table, columns, direction, sorting, pivot, padding, hideInactive, repositionNow);

}  // namespace platform

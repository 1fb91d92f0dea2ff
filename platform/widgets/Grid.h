// Lays out the children of its object in cells of one size, row by row or column by column.
//
// Cell (0, 0) is at the object's origin; columns go right and rows go down. The pivot places
// the whole block: TopLeft keeps the first cell at the origin, Center centres the block on it.
// Inactive children are skipped unless hideInactive is off.
#pragma once

#include <functional>
#include <vector>

#include "platform/engine/Component.h"
#include "platform/engine/Event.h"
#include "platform/widgets/Widget.h"

namespace platform {

class Grid : public Component {
 public:
  enum class Arrangement { Horizontal, Vertical };
  enum class Sorting { None, Alphabetic, Horizontal, Vertical, Custom };

  Arrangement arrangement = Arrangement::Horizontal;
  Sorting sorting = Sorting::None;
  Pivot pivot = Pivot::TopLeft;
  float cellWidth = 200;
  float cellHeight = 200;
  // Cells per row (horizontal) or per column (vertical); 0 puts every child on one line.
  int maxPerLine = 0;
  bool hideInactive = true;
  // Repositions on the next Update (and always on Start).
  bool repositionNow = false;
  // For Sorting::Custom: true when a goes before b.
  std::function<bool(SceneObject* a, SceneObject* b)> onCustomSort;

  // Places the children now.
  void Reposition();
  // The children that take cells, in cell order.
  std::vector<SceneObject*> GetChildList() const;
  Event<> onReposition;

 protected:
  void Start() override;
  void Update() override;
};

}  // namespace platform

// Lays out the children of its object in rows and columns sized by the children's widgets: each
// column is as wide as its widest child, each row as high as its highest, with padding around
// every child.
#pragma once

#include <functional>
#include <vector>

#include "platform/engine/Component.h"
#include "platform/engine/Event.h"
#include "platform/widgets/Widget.h"

namespace platform {

class Table : public Component {
 public:
  enum class Direction { Down, Up };
  enum class Sorting { None, Alphabetic, Custom };

  // Children per row; 0 puts every child on one row.
  int columns = 0;
  Direction direction = Direction::Down;
  Sorting sorting = Sorting::None;
  // Which point of the whole table lies at the object's origin.
  Pivot pivot = Pivot::TopLeft;
  // Space on each side of every child.
  Vector2 padding;
  bool hideInactive = true;
  bool repositionNow = false;
  std::function<bool(SceneObject* a, SceneObject* b)> onCustomSort;

  void Reposition();
  std::vector<SceneObject*> GetChildList() const;
  // The bounds of every widget under `child`, relative to the child's position, in this
  // object's local units; an empty rectangle at 0 when it has none.
  Rect ChildBounds(const SceneObject& child) const;
  Event<> onReposition;

 protected:
  void Start() override;
  void Update() override;
};

}  // namespace platform

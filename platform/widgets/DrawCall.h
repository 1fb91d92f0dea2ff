// One draw call of a panel: a run of widgets of one material, back to front.
#pragma once

#include <string>
#include <vector>

namespace platform {

class Panel;
class Widget;

struct DrawCall {
  const Panel* panel = nullptr;
  std::string material;
  // Render queues start at 3000 and grow with panel depth and draw order, so 3D effects placed
  // between two widgets take a queue between theirs.
  int renderQueue = 3000;
  // The panel's activity; an inactive panel keeps its last draw calls with this false.
  bool active = true;
  int depthMin = 0;
  int depthMax = 0;
  // Valid until the next draw-call pass (the end of the next frame).
  std::vector<Widget*> widgets;
};

}  // namespace platform

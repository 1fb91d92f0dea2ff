// A panel: draws the widgets beneath it (down to the next panel) in depth order, with its own
// depth among panels, an alpha over its widgets and an optional clip region.
//
// Draw calls are recomputed at the end of every frame for every panel: panels in depth order
// (then creation order), widgets of a panel by depth, then material, then creation order; each
// run of one material is one draw call. Render queues: an automatic panel continues from where
// the panels below it stopped (3000 for the first); StartAt begins at startingRenderQueue;
// Explicit puts every draw call of the panel at startingRenderQueue.
#pragma once

#include <array>
#include <vector>

#include "platform/engine/Component.h"
#include "platform/engine/Event.h"
#include "platform/widgets/DrawCall.h"
#include "platform/widgets/Widget.h"

namespace platform {

enum class Clipping { None, Clip };
enum class RenderQueue { Automatic, StartAt, Explicit };

class Panel : public Component {
 public:
  ~Panel() override;

  int depth() const { return depth_; }
  void SetDepth(int d) { depth_ = d; }
  float alpha() const { return alpha_; }
  void SetAlpha(float a);
  // Own alpha times every widget and panel above.
  float finalAlpha() const;

  Clipping clipping = Clipping::None;
  RenderQueue renderQueue = RenderQueue::Automatic;
  int startingRenderQueue = 3000;

  // Centre (x, y) and size (z, w) of the clip region in local space, before the clip offset; an
  // empty region shows nothing.
  Vector4 clipRegion() const { return clipRegion_; }
  void SetClipRegion(Vector4 region);
  // Shifts the clip region in local space; a scroll view moves the panel one way and the offset
  // the other, so the content moves while the region stays put on screen.
  Vector2 clipOffset() const { return clipOffset_; }
  void SetClipOffset(Vector2 offset);
  bool hasClipping() const { return clipping != Clipping::None; }
  // The clip region with its offset in local space; without clipping, the screen.
  Rect localClipRect() const;
  std::array<Vector3, 4> worldClipCorners() const;
  Rect worldClipRect() const;
  // Whether a world rectangle shows through this panel's clip region (always, without clipping).
  bool IsVisible(const Rect& world) const;

  // The widgets this panel draws, back to front (visible ones only).
  std::vector<Widget*> DrawnWidgets() const;
  const std::vector<DrawCall>& drawCalls() const { return drawCalls_; }

  // Raised when the clip region or offset changes.
  Event<> onClipMove;

  // The draw-call pass, run at the end of every frame; call it to see a change at once.
  static void UpdateAllDrawCalls();
  // Every panel, in draw order as of the last pass.
  static const std::vector<Panel*>& list();
  // Every draw call of every active panel, in render-queue order.
  static std::vector<const DrawCall*> AllDrawCalls();

 protected:
  void Awake() override;
  void OnDestroy() override;

 private:
  void RebuildDrawCalls();
  void Forget();

  int depth_ = 0;
  float alpha_ = 1;
  Vector4 clipRegion_{0, 0, 0, 0};
  Vector2 clipOffset_;
  std::vector<DrawCall> drawCalls_;
};

}  // namespace platform

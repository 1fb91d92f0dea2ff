/*
 * Turns the widget tree under each live panel into draw calls. Collect walks down from a panel,
 * multiplying alphas and testing clip regions, and stops at nested panels, which do their own
 * walk. RebuildDrawCalls sorts what was collected and groups neighbours of one material, and
 * UpdateAllDrawCalls runs it over the shared panel list while handing out render queues.
 * AllDrawCalls only reads what the last pass left, so a change made in mid-frame shows there after
 * the next pass.
 */
#include "platform/widgets/Panel.h"

#include <algorithm>
#include <string>
#include <tuple>

#include "platform/engine/Engine.h"
#include "platform/engine/Registry.h"
#include "platform/engine/StaticReset.h"
#include "platform/widgets/UIRoot.h"
#include "platform/widgets/WidgetFields.h"

namespace platform {

// The names follow the order of the enumerators; a new enumerator needs its name at the same
// place.
KOLVISA_NAMED_ENUM_FIELD(Clipping, "None", "Clip");
KOLVISA_NAMED_ENUM_FIELD(RenderQueue, "Automatic", "StartAt", "Explicit");

namespace {

// A static inside a function is built on first use, so the list exists however early a panel asks
// for it.
std::vector<Panel*>& Panels() {
  static std::vector<Panel*> panels;
  return panels;
}

// The constant exists for its initializer, which adds the end-of-frame hook once at program start.
const bool kDrawCallPass = [] {
  Engine::AddFrameHook(FramePhase::EndOfFrame, [] { Panel::UpdateAllDrawCalls(); });
  return true;
}();

// One widget to draw, with its sort keys read once so that sorting makes no virtual calls. The id
// settles ties and keeps the order the same from frame to frame.
struct Entry {
  Widget* widget;
  int depth;
  std::string material;
  std::uint64_t id;
};

// What the walk down a panel's tree carries besides the alpha above: the world clip regions
// of the clipping panels at and above the panel.
struct Walk {
  const Panel* self;
  std::vector<Entry>* out;
  std::vector<Rect> clips;
};

// The rectangle must meet every clip, so an empty list lets everything through. A rectangle
// without area is judged by its centre instead of by overlap.
bool ShowsThrough(const Rect& r, const std::vector<Rect>& clips) {
  for (const Rect& clip : clips) {
    if (r.width() <= 0 || r.height() <= 0) {
      if (!clip.Contains(r.center())) return false;
    } else if (!clip.Overlaps(r)) {
      return false;
    }
  }
  return true;
}

void Collect(SceneObject& o, Walk& walk, float alphaAbove) {
  if (o.IsMarkedForDestroy() || !o.activeInHierarchy()) return;
  if (const Panel* p = o.GetComponent<Panel>(); p && p != walk.self) return;  // that panel draws it
  float alphaBelow = alphaAbove;
  bool first = true;
  for (const auto& c : o.components()) {
    if (c->IsMarkedForDestroy()) continue;
    auto* w = dynamic_cast<Widget*>(c.get());
    if (!w) continue;
    // With 0.8 from above and 0.5 here, children start from 0.4. This runs before the enabled
    // check, so a disabled first widget still fades its children.
    if (first) alphaBelow = alphaAbove * w->alpha();  // the first widget of an object is its parent widget
    first = false;
    if (!w->enabled()) continue;
    // Anchors come first because the clip test below reads the widget's world rectangle.
    if (w->isAnchored()) w->UpdateAnchorsOnce();
    std::string material = w->material();
    if (material.empty() || w->alpha() * alphaAbove < 0.001f || !ShowsThrough(w->worldRect(), walk.clips))
      continue;
    walk.out->push_back({w, w->depth(), std::move(material), w->InstanceId()});
  }
  for (SceneObject* child : o.children()) Collect(*child, walk, alphaBelow);
}

// The upward loop starts at the panel itself, so a widget must show through its own panel's region
// and that of each clipping panel above.
void CollectPanel(const Panel& panel, std::vector<Entry>& out) {
  Walk walk{&panel, &out, {}};
  for (const SceneObject* o = &panel.object(); o; o = o->parent())
    if (const Panel* p = o->GetComponent<Panel>(); p && p->hasClipping())
      walk.clips.push_back(p->worldClipRect());
  // The panel's own alpha and everything above it; its object's widget counts for its children.
  Collect(panel.object(), walk, panel.finalAlpha());
}

}  // namespace

Panel::~Panel() {
  Forget();
}

// Runs from both OnDestroy and the destructor; the second call finds nothing to erase. Without it
// the list would keep a dangling pointer.
void Panel::Forget() {
  auto& panels = Panels();
  panels.erase(std::remove(panels.begin(), panels.end(), this), panels.end());
}

void Panel::Awake() {
  Panels().push_back(this);
}

void Panel::OnDestroy() {
  Forget();
}

void Panel::SetAlpha(float a) {
  alpha_ = std::clamp(a, 0.0f, 1.0f);
}

// Starts at the parent: a widget on the panel's own object is left out here because Collect
// multiplies it in. Own alpha 0.5 under a widget at 0.8 gives 0.4.
float Panel::finalAlpha() const {
  float a = alpha_;
  for (const SceneObject* o = object().parent(); o; o = o->parent()) {
    if (const Widget* w = o->GetComponent<Widget>()) a *= w->alpha();
    if (const Panel* p = o->GetComponent<Panel>()) a *= p->alpha();
  }
  return a;
}

// Negative sizes become 0 before the comparison, so going from one negative width to another
// raises nothing.
void Panel::SetClipRegion(Vector4 region) {
  region.z = std::max(0.0f, region.z);
  region.w = std::max(0.0f, region.w);
  if (region == clipRegion_) return;
  clipRegion_ = region;
  onClipMove.Raise();
}

void Panel::SetClipOffset(Vector2 offset) {
  if (offset == clipOffset_) return;
  clipOffset_ = offset;
  onClipMove.Raise();
}

Rect Panel::localClipRect() const {
  if (!hasClipping()) {
    const UIRoot* root = object().GetComponentInParent<UIRoot>();
    auto c = root ? root->worldScreenCorners() : UIRoot::BareScreenCorners();
    const Matrix4x4 toLocal = transform().worldToLocalMatrix();
    // Starts inside out, so the first corner sets all four sides.
    Rect r{1e30f, 1e30f, -1e30f, -1e30f};
    for (Vector3 p : c) {
      p = toLocal.MultiplyPoint(p);
      r = {std::min(r.xMin, p.x), std::min(r.yMin, p.y), std::max(r.xMax, p.x), std::max(r.yMax, p.y)};
    }
    return r;
  }
  // Region (10, 0, 200, 100) with offset (5, 0) has its centre at x = 15 and spans -85 to 115
  // across and -50 to 50 up.
  const float cx = clipRegion_.x + clipOffset_.x, cy = clipRegion_.y + clipOffset_.y;
  return {cx - clipRegion_.z / 2, cy - clipRegion_.w / 2, cx + clipRegion_.z / 2, cy + clipRegion_.w / 2};
}

// Corners run bottom left, top left, top right, bottom right in local space.
std::array<Vector3, 4> Panel::worldClipCorners() const {
  Rect r = localClipRect();
  const Matrix4x4 m = transform().localToWorldMatrix();
  return {m.MultiplyPoint({r.xMin, r.yMin, 0}), m.MultiplyPoint({r.xMin, r.yMax, 0}),
          m.MultiplyPoint({r.xMax, r.yMax, 0}), m.MultiplyPoint({r.xMax, r.yMin, 0})};
}

// The axis-aligned box around the corners. For a rotated panel it is larger than the region, so
// the clip test may keep widgets that lie just outside the region.
Rect Panel::worldClipRect() const {
  Rect r{1e30f, 1e30f, -1e30f, -1e30f};
  for (Vector3 p : worldClipCorners())
    r = {std::min(r.xMin, p.x), std::min(r.yMin, p.y), std::max(r.xMax, p.x), std::max(r.yMax, p.y)};
  return r;
}

bool Panel::IsVisible(const Rect& world) const {
  return !hasClipping() || ShowsThrough(world, {worldClipRect()});
}

// Makes a fresh walk and leaves the stored draw calls alone, so it can show changes the last pass
// has not seen.
std::vector<Widget*> Panel::DrawnWidgets() const {
  std::vector<Entry> entries;
  CollectPanel(*this, entries);
  std::stable_sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) {
    return std::tie(a.depth, a.material, a.id) < std::tie(b.depth, b.material, b.id);
  });
  std::vector<Widget*> out;
  out.reserve(entries.size());
  for (const Entry& e : entries) out.push_back(e.widget);
  return out;
}

void Panel::RebuildDrawCalls() {
  std::vector<Entry> entries;
  CollectPanel(*this, entries);
  std::sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) {
    return std::tie(a.depth, a.material, a.id) < std::tie(b.depth, b.material, b.id);
  });
  drawCalls_.clear();
  // Only neighbours merge. Depths 1, 2, 3 with materials A, B, A give three draw calls, because
  // joining the two A's would break the depth order. Entries arrive by rising depth, so the first
  // sets depthMin and the latest depthMax.
  for (Entry& e : entries) {
    if (drawCalls_.empty() || drawCalls_.back().material != e.material) {
      DrawCall dc;
      dc.panel = this;
      dc.material = std::move(e.material);
      dc.depthMin = e.depth;
      drawCalls_.push_back(std::move(dc));
    }
    drawCalls_.back().depthMax = e.depth;
    drawCalls_.back().widgets.push_back(e.widget);
  }
}

void Panel::UpdateAllDrawCalls() {
  auto& panels = Panels();
  std::stable_sort(panels.begin(), panels.end(), [](const Panel* a, const Panel* b) {
    return std::make_pair(a->depth_, a->InstanceId()) < std::make_pair(b->depth_, b->InstanceId());
  });
  int queue = 3000;
  for (Panel* p : panels) {
    // A panel that is off keeps its old draw calls, marked inactive so that AllDrawCalls skips
    // them, and uses up no queue numbers.
    if (p->IsMarkedForDestroy() || !p->isActiveAndEnabled()) {
      for (DrawCall& dc : p->drawCalls_) dc.active = false;
      continue;
    }
    p->RebuildDrawCalls();
    const int n = static_cast<int>(p->drawCalls_.size());
    for (int i = 0; i < n; ++i) {
      DrawCall& dc = p->drawCalls_[static_cast<std::size_t>(i)];
      switch (p->renderQueue) {
        case RenderQueue::Automatic:
          dc.renderQueue = queue + i;
          break;
        case RenderQueue::StartAt:
          dc.renderQueue = p->startingRenderQueue + i;
          break;
        case RenderQueue::Explicit:
          dc.renderQueue = p->startingRenderQueue;
          break;
      }
    }
    // Three automatic draw calls take 3000 to 3002 and leave 3003. A StartAt panel at 3100 with
    // two calls then leaves 3102, an Explicit one 3101. The maximum keeps a low starting queue
    // from pulling later automatic panels back.
    if (p->renderQueue == RenderQueue::Automatic)
      queue += n;
    else if (n > 0)
      queue = std::max(queue, p->startingRenderQueue + (p->renderQueue == RenderQueue::StartAt ? n : 1));
  }
}

const std::vector<Panel*>& Panel::list() {
  return Panels();
}

// The pointers lead into the panels' own vectors and last only until the next pass rebuilds them.
std::vector<const DrawCall*> Panel::AllDrawCalls() {
  std::vector<const DrawCall*> out;
  for (const Panel* p : Panels())
    for (const DrawCall& dc : p->drawCalls_)
      if (dc.active) out.push_back(&dc);
  // Explicit panels give several draw calls the same queue; the stable sort keeps those in panel
  // and depth order.
  std::stable_sort(out.begin(), out.end(),
                   [](const DrawCall* a, const DrawCall* b) { return a->renderQueue < b->renderQueue; });
  return out;
}

REGISTER_COMPONENT_CUSTOM(Panel) {
  builder.Property("depth", &Panel::SetDepth);
  builder.Property("alpha", &Panel::SetAlpha);
  builder.Field("clipping", &Panel::clipping);
  builder.Property("clipRegion", &Panel::SetClipRegion);
  builder.Property("clipOffset", &Panel::SetClipOffset);
  builder.Field("renderQueue", &Panel::renderQueue);
  builder.Field("startingRenderQueue", &Panel::startingRenderQueue);
}

}  // namespace platform

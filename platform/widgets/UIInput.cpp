/*
 * Follows one press at a time through a single shared State. Step runs from a frame hook before
 * Update and either advances the press in progress or starts one with BeginPress; EndPress
 * finishes it, whether by release, cancel, loss of the touch or switching the system off. Raycast
 * finds the collider, HandlerObject climbs from it to the object that takes the calls, and Send
 * delivers them. The objects in State are held as Ref and fetched again for each step, since
 * handlers may change the scene between frames.
 */
#include "platform/widgets/UIInput.h"

#include <utility>

#include "platform/engine/Engine.h"
#include "platform/engine/Input.h"
#include "platform/engine/StaticReset.h"
#include "platform/widgets/Camera.h"
#include "platform/widgets/Collider.h"
#include "platform/widgets/Panel.h"
#include "platform/widgets/PointerEvents.h"
#include "platform/widgets/Widget.h"

namespace platform {
namespace {

constexpr float kDefaultDragThreshold = 10;

struct State {
  float dragThreshold = kDefaultDragThreshold;
  bool enabled = true;
  bool tracking = false;
  // Identifies the touch being followed; it has meaning only while tracking is true.
  int finger = -1;
  Vector2 start, last;
  bool dragging = false;
  Ref<SceneObject> pressed;  // the handler object of the press
  Ref<SceneObject> selected;
  Ref<SceneObject> hovered;
};

State& S() {
  static State state;
  return state;
}

// Objects without a panel above count as depth 0, so they rank below panels of positive depth and
// above negative ones.
int PanelDepth(const SceneObject& o) {
  const auto* p = o.GetComponentInParent<Panel>();
  return p ? p->depth() : 0;
}

// Outside the clip region of a panel above, a widget shows nothing and takes no touch.
bool Clipped(const SceneObject& o, Vector3 world) {
  // Starts at the object itself and goes up to the root: one clipping panel that excludes the
  // point is enough, however many others contain it.
  for (const SceneObject* a = &o; a; a = a->parent())
    for (const Panel* p : a->GetComponents<Panel>())
      if (p->hasClipping() && p->isActiveAndEnabled() && !p->worldClipRect().Contains({world.x, world.y}))
        return true;
  return false;
}

int WidgetDepth(const SceneObject& o) {
  const auto* w = o.GetComponent<Widget>();
  return w ? w->depth() : 0;
}

template <typename Call>
void Send(SceneObject* target, Call&& call) {
  // Callers may pass null when a press hit nothing. HandlersOf returns a separate list, so a
  // handler that adds components does not disturb this loop.
  if (!target) return;
  for (PointerHandler* h : UIInput::HandlersOf(*target)) call(*h);
}

void SetHovered(SceneObject* o) {
  State& s = S();
  if (s.hovered.get() == o) return;
  SceneObject* old = s.hovered.get();
  // Stored before the calls, so handlers that ask for hovered() get the new object.
  s.hovered = Ref<SceneObject>(o);
  Send(old, [](PointerHandler& h) { h.OnPointerHover(false); });
  Send(o, [](PointerHandler& h) { h.OnPointerHover(true); });
}

void EndPress(bool released, Vector2 at) {
  State& s = S();
  SceneObject* target = s.pressed.get();
  bool dragged = s.dragging;
  // The press is cleared before any handler runs. A handler that switches the system off then
  // finds nothing tracked, and the press does not end twice.
  s.tracking = false;
  s.dragging = false;
  s.pressed.Reset();
  Send(target, [](PointerHandler& h) { h.OnPointerPress(false); });
  if (dragged) {
    Send(target, [](PointerHandler& h) { h.OnPointerDragEnd(); });
  } else if (released && target) {
    // Tested again at the release point. Landing on a different child still clicks when both
    // children lead to the same handler object.
    SceneObject* hit = UIInput::HitTest(at);
    if (hit && UIInput::HandlerObject(*hit) == target)
      Send(target, [](PointerHandler& h) { h.OnPointerClick(); });
  }
  SetHovered(nullptr);
}

void BeginPress(const Touch& t) {
  State& s = S();
  s.tracking = true;
  s.finger = t.fingerId;
  s.start = s.last = t.position;
  s.dragging = false;
  SceneObject* hit = UIInput::HitTest(t.position);
  SceneObject* target = hit ? UIInput::HandlerObject(*hit) : nullptr;
  s.pressed = Ref<SceneObject>(target);
  // Also runs with a null target, so pressing empty space clears the selection. Handlers get the
  // select call first, then hover, then press.
  UIInput::SetSelected(target);
  SetHovered(target);
  Send(target, [](PointerHandler& h) { h.OnPointerPress(true); });
}

// Exists for its initializer, which hooks Step into the frame and registers Reset while static
// objects are being set up.
const bool kHooked = [] {
  Engine::AddFrameHook(FramePhase::BeforeUpdate, [] { UIInput::Step(); });
  return StaticReset::Register("UIInput", [] { UIInput::Reset(); });
}();

}  // namespace

float UIInput::dragThreshold() {
  return S().dragThreshold;
}

void UIInput::SetDragThreshold(float pixels) {
  // At 0, any movement away from the start point becomes a drag.
  S().dragThreshold = pixels < 0 ? 0 : pixels;
}

bool UIInput::enabled() {
  return S().enabled;
}

void UIInput::SetEnabled(bool on) {
  S().enabled = on;
  // Ends the press at once, because Step does nothing while disabled and would leave the handler
  // pressed. Passing false for released means no click; a drag in progress still gets its end
  // call.
  if (!on && S().tracking) EndPress(false, S().last);
}

// Panel depth outranks widget depth: a widget of depth 0 in a panel of depth 1 lies above one of
// depth 50 in a panel of depth 0. The instance id breaks ties, so two different objects have a
// definite order.
bool UIInput::IsAbove(const SceneObject& a, const SceneObject& b) {
  int pa = PanelDepth(a), pb = PanelDepth(b);
  if (pa != pb) return pa > pb;
  int wa = WidgetDepth(a), wb = WidgetDepth(b);
  if (wa != wb) return wa > wb;
  return a.InstanceId() > b.InstanceId();
}

std::optional<UIInput::Hit> UIInput::Raycast(Vector2 screen) {
  auto cameras = Camera::allCameras();
  // Finds the topmost hit for one camera, or for UI space when cam is null. The layer and clip
  // range tests apply only with a camera.
  auto best = [&](Camera* cam) -> std::optional<Hit> {
    Ray ray = cam ? cam->ScreenPointToRay(screen) : Camera::UISpaceRay(screen);
    std::optional<Hit> top;
    for (Collider* c : Collider::All()) {
      if (!c->is2D() || !c->takesHits()) continue;
      SceneObject& o = c->object();
      if (cam && !cam->Sees(o.layer())) continue;
      auto t = c->Intersect(ray);
      if (!t || (cam && !cam->WithinClip(ray, *t))) continue;
      Vector3 point = ray.GetPoint(*t);
      if (Clipped(o, point)) continue;
      // Drawing order decides here, not the distance along the ray.
      if (!top || IsAbove(o, *top->object)) top = Hit{&o, c, cam, point};
    }
    return top;
  };
  if (cameras.empty()) return best(nullptr);
  // The first camera with a hit wins, so depths are not compared between objects seen by different
  // cameras.
  for (Camera* cam : cameras)
    if (auto hit = best(cam)) return hit;
  return std::nullopt;
}

SceneObject* UIInput::HitTest(Vector2 screen) {
  auto hit = Raycast(screen);
  return hit ? hit->object : nullptr;
}

std::vector<PointerHandler*> UIInput::HandlersOf(SceneObject& object) {
  std::vector<PointerHandler*> out;
  // Disabled components and those about to be destroyed are left out, which lets a touch pass on
  // to an ancestor once an object's own handlers are off.
  for (const auto& c : object.components())
    if (c->isActiveAndEnabled() && !c->IsMarkedForDestroy())
      if (auto* h = dynamic_cast<PointerHandler*>(c.get())) out.push_back(h);
  return out;
}

SceneObject* UIInput::HandlerObject(SceneObject& hit) {
  for (SceneObject* o = &hit; o; o = o->parent())
    if (!HandlersOf(*o).empty()) return o;
  return nullptr;
}

std::optional<Vector2> UIInput::ScreenPointOf(const SceneObject& object) {
  std::optional<Vector3> world;
  if (const auto* w = object.GetComponent<Widget>()) {
    // The centre comes from the rectangle and not from the object's position, which is the pivot.
    // A 100 x 40 widget with a bottom-left pivot gives the local point (50, 20).
    Vector2 c = w->localRect().center();
    world = object.transform().TransformPoint({c.x, c.y, 0});
  } else if (const auto* col = object.GetComponent<Collider>()) {
    world = col->worldCenter();
  }
  if (!world) return std::nullopt;
  auto cameras = Camera::allCameras();
  if (cameras.empty()) {
    Vector3 p = Camera::UISpaceToScreen(*world);
    return Vector2{p.x, p.y};
  }
  Camera* cam = Camera::ForLayer(object.layer());
  if (!cam) return std::nullopt;
  Vector3 p = cam->WorldToScreenPoint(*world);
  return Vector2{p.x, p.y};
}

SceneObject* UIInput::pressed() {
  return S().pressed.get();
}

SceneObject* UIInput::selected() {
  return S().selected.get();
}

SceneObject* UIInput::hovered() {
  return S().hovered.get();
}

void UIInput::SetSelected(SceneObject* object) {
  State& s = S();
  if (s.selected.get() == object) return;
  SceneObject* old = s.selected.get();
  // Stored before the calls, so selected() already names the new object when the old one is told
  // it lost the selection.
  s.selected = Ref<SceneObject>(object);
  Send(old, [](PointerHandler& h) { h.OnPointerSelect(false); });
  Send(object, [](PointerHandler& h) { h.OnPointerSelect(true); });
}

void UIInput::Step() {
  State& s = S();
  if (!s.enabled) return;
  if (s.tracking) {
    const Touch* t = Input::FindTouch(s.finger);
    if (!t) {
      EndPress(false, s.last);  // the touch vanished (input reset)
    } else {
      Vector2 delta = t->position - s.last;
      // The distance is measured from the start, not from the last frame. With a threshold of 10,
      // moving 6 and then 5 pixels in one direction sends nothing at first and then one drag of
      // 11, so the first 6 are not lost. Exactly 10 is not yet a drag.
      if (!s.dragging && (t->position - s.start).Length() > s.dragThreshold) {
        s.dragging = true;
        delta = t->position - s.start;
      }
      s.last = t->position;
      // Sent before the phase is looked at, so movement in the touch's last frame reaches the
      // handler ahead of the drag end.
      if (s.dragging && (delta.x != 0 || delta.y != 0) && s.pressed)
        Send(s.pressed.get(), [delta](PointerHandler& h) { h.OnPointerDrag(delta); });
      if (t->phase == TouchPhase::Ended)
        EndPress(true, t->position);
      else if (t->phase == TouchPhase::Canceled)
        EndPress(false, t->position);
    }
  }
  // Not an else: a press that ended above leaves room for a new touch in the same frame.
  if (!s.tracking) {
    for (const Touch& t : Input::touches()) {
      if (t.phase == TouchPhase::Ended || t.phase == TouchPhase::Canceled) continue;
      // The first touch still down decides. If it began in an earlier frame nothing is pressed, so
      // a finger left over from another press does not start one halfway.
      if (t.phase == TouchPhase::Began) BeginPress(t);
      break;  // only the primary touch presses
    }
  }
}

void UIInput::Reset() {
  State& s = S();
  // Drops the press, selection and hover without calling handlers, and puts the threshold and the
  // enabled flag back to their defaults.
  s = State{};
}

}  // namespace platform

/*
 * Follows each finger from press to release and passes its touch to gestures. Once a frame, Step
 * resets finished gestures, begins new touches, compares the live ones with Input, delivers moves,
 * then ends, then cancellations, and last runs the frame updates. BeginTouch picks the receivers
 * by a hit test; afterwards a touch goes only to gestures that hold it. The shared State owns the
 * touches, and a retired one stays allocated until a step ends, because gestures and local lists
 * still point to it.
 */
#include "platform/widgets/gestures/GestureSystem.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "platform/engine/Engine.h"
#include "platform/engine/Input.h"
#include "platform/engine/Registry.h"
#include "platform/engine/StaticReset.h"
#include "platform/widgets/Camera.h"
#include "platform/widgets/UIInput.h"
#include "platform/widgets/gestures/TouchBlocker.h"

namespace platform {
namespace {

struct State {
  bool enabled = true;
  std::vector<std::unique_ptr<GestureTouch>> live;
  std::vector<std::unique_ptr<GestureTouch>> dead;  // freed at the end of a step
  std::vector<int> redispatch;                      // fingers to begin again
  int nextId = 1;
};

State& S() {
  static State state;
  return state;
}

GestureTouch* FindLive(int finger) {
  // A touch being cancelled can still be in the live list, so the flag is checked as well as the
  // finger.
  for (auto& t : S().live)
    if (t->fingerId == finger && !t->cancelled) return t.get();
  return nullptr;
}

double Now() {
  Engine* e = Engine::TryCurrent();
  return e ? e->time().unscaledTime : 0;
}

// Hits of one ray, nearest first; hits at the same distance (coplanar widgets) in UI order.
void SortHits(std::vector<RaycastHit>& hits) {
  // Distances are compared in rounded thousandths: 10.0001 and 10.0004 both become 10000 and fall
  // to UI order, while 10.0012 becomes 10001 and lies behind. Rounding each value, unlike testing
  // the difference against a tolerance, keeps the distance order consistent, which the sort
  // requires.
  std::stable_sort(hits.begin(), hits.end(), [](const RaycastHit& a, const RaycastHit& b) {
    long long da = std::llround(static_cast<double>(a.distance) * 1000.0);
    long long db = std::llround(static_cast<double>(b.distance) * 1000.0);
    if (da != db) return da < db;
    return UIInput::IsAbove(*a.object, *b.object);
  });
}

// A decision for one camera: a hit, a blocked touch, or nothing seen.
enum class Outcome { Hit, Blocked, Nothing };

Outcome TryCamera(Camera* cam, Vector2 screen, GestureSystem::TouchHit& out) {
  // Without a camera, the ray is cast in UI space and no culling mask or clip range narrows the
  // hits.
  Ray ray = cam ? cam->ScreenPointToRay(screen) : Camera::UISpaceRay(screen);
  unsigned mask = Physics::kDefaultRaycastLayers & (cam ? cam->cullingMask : Physics::kAllLayers);
  auto hits = Physics::RaycastAll(ray, Physics::kInfinity, mask);
  if (cam) std::erase_if(hits, [&](const RaycastHit& h) { return !cam->WithinClip(ray, h.distance); });
  SortHits(hits);
  for (const auto& h : hits) {
    auto* blocker = h.object->GetComponent<TouchBlocker>();
    if (blocker && blocker->isActiveAndEnabled()) {
      // A discarding blocker ends the search for every camera; any other blocker is skipped, and
      // the ray goes on to what lies behind it.
      if (blocker->discardTouch) return Outcome::Blocked;
      continue;
    }
    // The first remaining hit takes the touch even if it has no gesture, so objects behind it get
    // nothing.
    out = {h.object, cam, h};
    return Outcome::Hit;
  }
  return Outcome::Nothing;
}

void Retire(GestureTouch* t) {
  State& s = S();
  for (auto it = s.live.begin(); it != s.live.end(); ++it)
    if (it->get() == t) {
      // Moving the unique_ptr keeps the touch at its address, so raw pointers to it stay valid
      // until dead is cleared.
      s.dead.push_back(std::move(*it));
      s.live.erase(it);
      return;
    }
}

// Initialised for its side effects: it hooks Step into the frame and Reset into the static reset.
const bool kHooked = [] {
  Engine::AddFrameHook(FramePhase::BeforeUpdate, [] { GestureSystem::Step(); });
  return StaticReset::Register("GestureSystem", [] { GestureSystem::Reset(); });
}();

}  // namespace

void GestureSystem::Deliver(Gesture& g, Delivery kind, const std::vector<GestureTouch*>& touches) {
  switch (kind) {
    case Delivery::Began:
      // Only new touches are filtered. The other deliveries must reach a gesture that already
      // holds the touch, even one that takes no more.
      if (g.TakesNewTouches()) g.Begin(touches);
      break;
    case Delivery::Moved:
      g.Move(touches);
      break;
    case Delivery::Ended:
      g.End(touches);
      break;
    case Delivery::Cancelled:
      g.CancelTouches(touches);
      break;
  }
}

void GestureSystem::DeliverToHolders(Delivery kind, const std::vector<GestureTouch*>& touches) {
  if (touches.empty()) return;
  // A copy, because a listener that creates a gesture would grow the registry during the loop.
  std::vector<Gesture*> gestures = Gesture::All();
  for (Gesture* g : gestures) {
    std::vector<GestureTouch*> mine;
    // A touch cancelled by an earlier listener is left out of moves and ends. Cancellations must
    // pass, since CancelTouch sets the flag before it delivers.
    for (GestureTouch* t : touches)
      if (!t->cancelled || kind == Delivery::Cancelled)
        if (g->Holds(t)) mine.push_back(t);
    if (!mine.empty()) Deliver(*g, kind, mine);
  }
}

void GestureSystem::BeginTouch(int finger, Vector2 position) {
  State& s = S();
  auto owned = std::make_unique<GestureTouch>();
  GestureTouch* t = owned.get();
  t->id = s.nextId++;
  t->fingerId = finger;
  t->position = t->previousPosition = t->startPosition = position;
  t->startTime = Now();
  auto hit = HitTest(position);
  if (hit) {
    t->target = Ref<SceneObject>(hit->target);
    t->layer = Ref<Camera>(hit->layer);
    t->hit = hit->hit;
  }
  // Kept even when nothing was hit: the finger then counts as known, and sliding onto a gesture
  // later does not begin a touch there.
  s.live.push_back(std::move(owned));
  if (!hit) return;
  std::vector<Gesture*> receivers;
  for (SceneObject* o = hit->target; o; o = o->parent())
    for (Gesture* g : o->GetComponents<Gesture>()) receivers.push_back(g);
  for (Gesture* g : receivers) Deliver(*g, Delivery::Began, {t});
}

std::optional<GestureSystem::TouchHit> GestureSystem::HitTest(Vector2 screen) {
  TouchHit out;
  auto cameras = Camera::allCameras();
  if (cameras.empty()) {
    if (TryCamera(nullptr, screen, out) == Outcome::Hit) return out;
    return std::nullopt;
  }
  for (Camera* cam : cameras) {
    // A later camera is asked only when the earlier ones saw nothing.
    Outcome o = TryCamera(cam, screen, out);
    if (o == Outcome::Hit) return out;
    if (o == Outcome::Blocked) return std::nullopt;
  }
  return std::nullopt;
}

std::vector<GestureTouch*> GestureSystem::activeTouches() {
  // A fresh list, so callers can cancel touches while looping; Retire erases from live.
  std::vector<GestureTouch*> out;
  for (auto& t : S().live)
    if (!t->cancelled) out.push_back(t.get());
  return out;
}

void GestureSystem::CancelTouch(GestureTouch& touch, bool redispatch) {
  if (touch.cancelled) return;
  // Set before delivery, so a listener that cancels the same touch again returns at once. handedOn
  // is also set by then, for handlers that need to tell the two cases apart.
  touch.cancelled = true;
  touch.handedOn = redispatch;
  DeliverToHolders(Delivery::Cancelled, {&touch});
  if (redispatch) S().redispatch.push_back(touch.fingerId);
  Retire(&touch);
}

void GestureSystem::CancelAllTouches(bool redispatch) {
  for (GestureTouch* t : activeTouches()) CancelTouch(*t, redispatch);
}

bool GestureSystem::enabled() {
  return S().enabled;
}

void GestureSystem::SetEnabled(bool on) {
  // Must come before switching off, since Step does nothing while disabled and would not end these
  // touches.
  if (!on) CancelAllTouches(false);
  S().enabled = on;
}

void GestureSystem::Step() {
  State& s = S();
  if (!s.enabled) return;

  for (Gesture* g : std::vector<Gesture*>(Gesture::All())) g->ResetIfDone();
  // Done before new positions are read, so a finger that stays still ends up with equal positions.
  for (auto& t : s.live) t->previousPosition = t->position;

  // Fingers handed on begin again where they are now.
  auto fingers = std::move(s.redispatch);
  s.redispatch.clear();
  for (int f : fingers)
    if (const Touch* it = Input::FindTouch(f); it && !FindLive(f)) BeginTouch(f, it->position);
  // Only the Began phase starts a touch, so a finger pressed while the system was off is not
  // picked up later. FindLive prevents a second touch for a finger begun just above.
  for (const Touch& it : Input::touches())
    if (it.phase == TouchPhase::Began && !FindLive(it.fingerId)) BeginTouch(it.fingerId, it.position);

  std::vector<GestureTouch*> moved, ended, cancelled;
  for (GestureTouch* t : activeTouches()) {
    const Touch* it = Input::FindTouch(t->fingerId);
    if (!it) {
      cancelled.push_back(t);  // the finger vanished (input reset)
      continue;
    }
    if (it->position != t->position) {
      t->position = it->position;
      moved.push_back(t);
    }
    if (it->phase == TouchPhase::Ended) ended.push_back(t);
    if (it->phase == TouchPhase::Canceled) cancelled.push_back(t);
  }
  // Moves go first, so gestures learn of the final movement before the lift.
  DeliverToHolders(Delivery::Moved, moved);
  DeliverToHolders(Delivery::Ended, ended);
  // Retired only after the holders were told. A touch that a listener already cancelled is no
  // longer in live, and Retire then does nothing.
  for (GestureTouch* t : ended) Retire(t);
  for (GestureTouch* t : cancelled) CancelTouch(*t, false);

  double now = Now();
  for (Gesture* g : std::vector<Gesture*>(Gesture::All()))
    if (g->isActive() && g->isActiveAndEnabled()) g->FrameUpdate(now);
  s.dead.clear();
}

void GestureSystem::Reset() {
  // Also switches the system back on and restarts the ids at 1.
  S() = State{};
}

REGISTER_COMPONENT(TouchBlocker, discardTouch);

}  // namespace platform

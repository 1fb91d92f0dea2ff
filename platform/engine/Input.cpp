/*
 * Turns key presses and touch events fed from any thread into a state that queries can read
 * throughout a frame. The feeding calls only queue under g_mutex; BeginFrame takes the queue,
 * applies it to g_touches and derives one pointer from the result. A finger begins or ends at most
 * once per frame, and its later events wait for the next one. The queries read the frame state
 * without a lock, so they belong on the thread that calls BeginFrame.
 */
#include "platform/engine/Input.h"

#include <algorithm>
#include <array>
#include <mutex>
#include <set>
#include <string>

#include "platform/engine/Console.h"
#include "platform/engine/Engine.h"

namespace platform {
namespace {

// Key arrays are indexed by enum value, so G has to stay the largest KeyCode.
constexpr std::size_t kKeys = static_cast<std::size_t>(KeyCode::G) + 1;

enum class Fed { Down, Move, Up, UpInPlace, Cancel };

struct FedEvent {
  int finger;
  Fed kind;
  Vector2 position;
};

// Fed from any thread; guarded by g_mutex.
std::mutex g_mutex;
std::array<bool, kKeys> g_pendingKeys{};
std::vector<FedEvent> g_pending;

// Main-thread state of the current frame.
std::array<bool, kKeys> g_down{};
bool g_multiTouch = true;
std::vector<Touch> g_touches;
std::set<int> g_ignored;  // fingers that went down while multi-touch was off and another was down
bool g_held = false;
bool g_heldBefore = false;
Vector2 g_pointer;

bool Ends(TouchPhase p) {
  return p == TouchPhase::Ended || p == TouchPhase::Canceled;
}

Touch* Find(int finger) {
  for (auto& t : g_touches)
    if (t.fingerId == finger) return &t;
  return nullptr;
}

std::string FingerText(int finger) {
  return "finger " + std::to_string(finger);
}

double Now() {
  Engine* e = Engine::TryCurrent();
  return e ? e->time().unscaledTime : 0;
}

// Applies one fed event. False when the finger already changed phase this frame: the event (and
// the finger's later ones) wait for the next frame.
bool Apply(const FedEvent& ev, std::set<int>& changed) {
  // A down and an up fed between two frames therefore show as Began in one frame and Ended in the
  // next, so a short tap is not lost.
  if (changed.count(ev.finger)) return false;
  Touch* t = Find(ev.finger);
  if (t && Ends(t->phase)) return false;  // shown as ended this frame; a new down waits
  switch (ev.kind) {
    case Fed::Down: {
      if (t) {
        Console::Warning("input: " + FingerText(ev.finger) + " went down again while down; read as a move");
        t->deltaPosition = t->deltaPosition + (ev.position - t->position);
        t->position = ev.position;
        if (t->phase == TouchPhase::Stationary) t->phase = TouchPhase::Moved;
        return true;
      }
      // Once ignored, a finger stays so until its up or cancel, even if the others have lifted.
      if (g_ignored.count(ev.finger)) return true;
      // Touches that ended this frame do not count, so a second finger may begin in the frame the
      // first one lifts.
      bool anotherDown =
          std::any_of(g_touches.begin(), g_touches.end(), [](const Touch& o) { return !Ends(o.phase); });
      if (!g_multiTouch && anotherDown) {
        g_ignored.insert(ev.finger);
        return true;
      }
      Touch n;
      n.fingerId = ev.finger;
      n.position = n.startPosition = ev.position;
      n.phase = TouchPhase::Began;
      n.startTime = Now();
      g_touches.push_back(n);
      changed.insert(ev.finger);
      return true;
    }
    case Fed::Move:
      if (!t) {
        if (!g_ignored.count(ev.finger))
          Console::Warning("input: a move of " + FingerText(ev.finger) + ", which is not down; ignored");
        return true;
      }
      // Moves do not enter `changed`, so several add up in one frame: from 10 to 12 and then 15
      // gives a delta of 5.
      t->deltaPosition = t->deltaPosition + (ev.position - t->position);
      t->position = ev.position;
      if (t->phase == TouchPhase::Stationary) t->phase = TouchPhase::Moved;
      return true;
    case Fed::Up:
    case Fed::UpInPlace:
    case Fed::Cancel:
      if (!t) {
        // The erase does two jobs: it frees an ignored finger for its next down and tells it apart
        // from an unknown one.
        if (!g_ignored.erase(ev.finger))
          Console::Warning("input: " + std::string(ev.kind == Fed::Cancel ? "a cancel" : "an up") + " of " +
                           FingerText(ev.finger) + ", which is not down; ignored");
        return true;
      }
      // The other two kinds are fed an empty position, which would make the touch jump.
      if (ev.kind == Fed::Up) {
        t->deltaPosition = t->deltaPosition + (ev.position - t->position);
        t->position = ev.position;
      }
      t->phase = ev.kind == Fed::Cancel ? TouchPhase::Canceled : TouchPhase::Ended;
      changed.insert(ev.finger);
      return true;
  }
  return true;
}

void Feed(int finger, Fed kind, Vector2 position) {
  std::lock_guard lock(g_mutex);
  g_pending.push_back({finger, kind, position});
}

}  // namespace

bool Input::GetKeyDown(KeyCode key) {
  return g_down[static_cast<std::size_t>(key)];
}

void Input::PressKey(KeyCode key) {
  std::lock_guard lock(g_mutex);
  g_pendingKeys[static_cast<std::size_t>(key)] = true;
}

int Input::touchCount() {
  return static_cast<int>(g_touches.size());
}

Touch Input::GetTouch(int index) {
  if (index < 0 || index >= touchCount()) {
    Console::Error("input: GetTouch(" + std::to_string(index) + ") with " + std::to_string(touchCount()) +
                   " touches");
    Touch none;
    none.fingerId = -1;
    none.phase = TouchPhase::Canceled;
    return none;
  }
  return g_touches[static_cast<std::size_t>(index)];
}

const std::vector<Touch>& Input::touches() {
  return g_touches;
}

// The pointer leads into g_touches, so it must not be kept past the next BeginFrame.
const Touch* Input::FindTouch(int fingerId) {
  return Find(fingerId);
}

bool Input::multiTouchEnabled() {
  return g_multiTouch;
}

void Input::SetMultiTouchEnabled(bool enabled) {
  g_multiTouch = enabled;
}

bool Input::pointerHeld() {
  return g_held;
}

bool Input::pointerWentDown() {
  // When one finger lifts in the same frame as another goes down, the pointer stays held and
  // neither edge is reported.
  return g_held && !g_heldBefore;
}

bool Input::pointerWentUp() {
  return !g_held && g_heldBefore;
}

Vector2 Input::pointerPosition() {
  return g_pointer;
}

void Input::TouchDown(int fingerId, Vector2 position) {
  Feed(fingerId, Fed::Down, position);
}

void Input::TouchMove(int fingerId, Vector2 position) {
  Feed(fingerId, Fed::Move, position);
}

void Input::TouchUp(int fingerId, Vector2 position) {
  Feed(fingerId, Fed::Up, position);
}

void Input::TouchUp(int fingerId) {
  Feed(fingerId, Fed::UpInPlace, {});
}

void Input::TouchCancel(int fingerId) {
  Feed(fingerId, Fed::Cancel, {});
}

bool Input::hasPendingInput() {
  std::lock_guard lock(g_mutex);
  // Key presses do not count here.
  return !g_pending.empty();
}

void Input::BeginFrame() {
  std::vector<FedEvent> events;
  {
    std::lock_guard lock(g_mutex);
    g_down = g_pendingKeys;
    g_pendingKeys = {};
    events.swap(g_pending);
  }

  // Ended touches were shown for one frame. They must go before the events are applied, or a new
  // down of the same finger would be held back again.
  std::erase_if(g_touches, [](const Touch& t) { return Ends(t.phase); });
  for (auto& t : g_touches) {
    t.phase = TouchPhase::Stationary;
    t.deltaPosition = {};
  }

  std::set<int> changed;
  std::set<int> waiting;  // fingers with an event held back: their later events wait too
  std::vector<FedEvent> later;
  for (const auto& ev : events) {
    // Once one event is held back, the finger's later ones must follow it to keep their order:
    // down, up, down in one batch takes three frames.
    if (waiting.count(ev.finger) || !Apply(ev, changed)) {
      waiting.insert(ev.finger);
      later.push_back(ev);
    }
  }
  if (!later.empty()) {
    std::lock_guard lock(g_mutex);
    // They go in front, because other threads may have fed newer events meanwhile.
    g_pending.insert(g_pending.begin(), later.begin(), later.end());
  }

  g_heldBefore = g_held;
  g_held = false;
  const Touch* primary = nullptr;
  for (const auto& t : g_touches)
    if (!Ends(t.phase)) {
      primary = &t;
      g_held = true;
      break;
    }
  // When all touches have ended, the pointer takes the position of the first; with no touches it
  // keeps its last place.
  if (!primary && !g_touches.empty()) primary = &g_touches.front();
  if (primary) g_pointer = primary->position;
}

void Input::Reset() {
  std::lock_guard lock(g_mutex);
  g_pendingKeys = {};
  g_pending.clear();
  g_down = {};
  g_multiTouch = true;
  g_touches.clear();
  g_ignored.clear();
  g_held = g_heldBefore = false;
  g_pointer = {};
}

}  // namespace platform

/*
 * Runs one world frame by frame and gives the rest of the program static access to it. RunFrame
 * takes the time step first, then drives input, component callbacks, routines and hooks in a fixed
 * order, and frees destroyed objects last. Static calls such as Time::time() and Scene::Roots() go
 * through Engine::Current(). Engines nest: each remembers the one that was current before it and
 * hands back to it on destruction. A Quit called inside a frame waits until that frame is over.
 */
#include "platform/engine/Engine.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>

#include "platform/engine/Console.h"
#include "platform/engine/Input.h"
#include "platform/engine/MainThread.h"
#include "platform/engine/Scene.h"
#include "platform/engine/Scheduler.h"
#include "platform/engine/World.h"

namespace platform {
namespace {
Engine* g_current = nullptr;
std::atomic<bool> g_fallbackForbidden = false;
int g_sleepTimeout = 0;

// The lists belong to the process, not to an engine, and are built on first use, so hooks can be
// added before any engine exists.
std::vector<std::function<void()>>& Hooks(FramePhase phase) {
  static std::vector<std::function<void()>> beforeUpdate, afterLate, endOfFrame;
  if (phase == FramePhase::BeforeUpdate) return beforeUpdate;
  return phase == FramePhase::AfterLateUpdate ? afterLate : endOfFrame;
}

void RunHooks(FramePhase phase) {
  for (auto& hook : Hooks(phase)) {
    try {
      hook();
    } catch (const std::exception& e) {
      Console::Error(std::string("frame hook failed: ") + e.what());
    }
  }
}
}  // namespace

// World and Scheduler receive the engine while it is half built: time_ and the members after it
// are not initialised yet, so their constructors may keep the reference but must not read frame
// state through it.
Engine::Engine(std::unique_ptr<MonotonicClock> clock)
    : clock_(clock ? std::move(clock) : std::make_unique<SystemClock>()),
      world_(std::make_unique<World>(*this)),
      scheduler_(std::make_unique<Scheduler>(*this)) {
  previous_ = g_current;
  g_current = this;
  MainThread::BindToCurrentThread();
  // Both start at the same reading, so the first frame's delta counts from here and not from the
  // clock's arbitrary origin.
  startTime_ = lastNow_ = clock_->Now();
}

Engine::~Engine() {
  if (g_current == this) {
    Quit();
    // Quit returns early when the engine has already quit, so anything scheduled since then is
    // dropped here.
    scheduler_->Clear();
  }
  // Routines hold component pointers: they go before the objects.
  scheduler_.reset();
  world_.reset();
  if (g_current == this) g_current = previous_;
}

Engine& Engine::Current() {
  if (!g_current) {
    if (g_fallbackForbidden) {
      // Straight to stderr: a test's console capture must not swallow the reason.
      std::fputs("Engine::Current() called with no engine running: give the test a TestEngine\n", stderr);
      std::abort();
    }
    static std::unique_ptr<Engine> fallback;
    fallback = std::make_unique<Engine>();
  }
  return *g_current;
}

void Engine::ForbidFallback() {
  g_fallbackForbidden = true;
}

Engine* Engine::TryCurrent() {
  return g_current;
}

void Engine::AddFrameHook(FramePhase phase, std::function<void()> hook) {
  Hooks(phase).push_back(std::move(hook));
}

void Engine::AdvanceClock() {
  double now = clock_->Now();
  double delta = std::max(0.0, now - lastNow_);
  lastNow_ = now;
  ++time_.frameCount;
  time_.realtimeSinceStartup = now - startTime_;
  time_.unscaledDeltaTime = delta;
  time_.unscaledTime += delta;
  // Only game time is capped and scaled: with a maximum of 0.1 and a scale of 0.5, a 2 s stall
  // gives a deltaTime of 0.05 but an unscaledDeltaTime of 2.
  time_.deltaTime = std::min(delta, time_.maximumDeltaTime) * time_.timeScale;
  time_.time += time_.deltaTime;
}

double Engine::RealtimeNow() const {
  return clock_->Now() - startTime_;
}

void Engine::RunFrame() {
  if (hasQuit_) return;
  inFrame_ = true;
  AdvanceClock();
  Input::BeginFrame();
  MainThread::RunPosted();
  world_->RunStarts();
  RunHooks(FramePhase::BeforeUpdate);

  // Fixed steps follow game time; a long frame runs at most a few of them.
  int steps = 0;
  // The remainder carries over: with a step of 0.02 and game time 0.05 ahead, two steps run and
  // 0.01 stays for the next frame.
  while (time_.fixedTime + time_.fixedDeltaTime <= time_.time && steps < 8) {
    time_.fixedTime += time_.fixedDeltaTime;
    time_.inFixedStep = true;
    world_->RunFixedUpdate();
    time_.inFixedStep = false;
    ++steps;
  }
  // At the limit the backlog is dropped; otherwise slow frames would keep leaving more steps for
  // the next.
  if (steps == 8) time_.fixedTime = time_.time;

  world_->RunUpdate();
  scheduler_->ResumeDue();
  world_->RunLateUpdate();
  RunHooks(FramePhase::AfterLateUpdate);
  scheduler_->ResumeEndOfFrame();
  RunHooks(FramePhase::EndOfFrame);
  // Runs after the last hook, so callbacks, routines and hooks of this frame can still meet a
  // marked object without its memory being gone.
  world_->FreeDestroyed();
  // Must be cleared before Quit, which would otherwise only set the request again.
  inFrame_ = false;
  if (quitRequested_) Quit();
}

void Engine::Pause(bool paused) {
  paused_ = paused;
  world_->SendPause(paused);
}

void Engine::Focus(bool focused) {
  focused_ = focused;
  world_->SendFocus(focused);
}

void Engine::Quit() {
  if (hasQuit_) return;
  if (inFrame_) {
    quitRequested_ = true;
    return;
  }
  // Set before the callbacks run, so a Quit called from one of them returns at once.
  hasQuit_ = true;
  quitRequested_ = true;
  world_->SendQuit();
  world_->DestroyRoots(false);
  world_->FreeDestroyed();
  scheduler_->Clear();
}

// ---- Time -----------------------------------------------------------------------------------

double Time::deltaTime() {
  // During FixedUpdate the fixed step is returned, so code shared with Update can use one call.
  const TimeState& t = Engine::Current().time();
  return t.inFixedStep ? t.fixedDeltaTime : t.deltaTime;
}
double Time::time() {
  return Engine::Current().time().time;
}
double Time::unscaledTime() {
  return Engine::Current().time().unscaledTime;
}
double Time::unscaledDeltaTime() {
  return Engine::Current().time().unscaledDeltaTime;
}
double Time::realtimeSinceStartup() {
  return Engine::Current().time().realtimeSinceStartup;
}
double Time::realtimeSinceStartupNow() {
  // Reads the clock anew, so it moves within a frame, while realtimeSinceStartup() stays at the
  // frame's value.
  return Engine::Current().RealtimeNow();
}
double Time::fixedDeltaTime() {
  return Engine::Current().time().fixedDeltaTime;
}
std::int64_t Time::frameCount() {
  return Engine::Current().time().frameCount;
}
double Time::timeScale() {
  return Engine::Current().time().timeScale;
}
void Time::SetTimeScale(double scale) {
  // Zero freezes game time, and with it the fixed steps; the unscaled times keep running.
  Engine::Current().time().timeScale = std::max(0.0, scale);
}

// ---- Application ----------------------------------------------------------------------------

void Application::Quit() {
  // Only raises the flag: even outside a frame, the quit happens at the end of the next RunFrame.
  Engine::Current().RequestQuit();
}
bool Application::isQuitting() {
  return Engine::Current().quitRequested();
}
int Application::targetFrameRate() {
  return Engine::Current().targetFrameRate();
}
void Application::SetTargetFrameRate(int fps) {
  Engine::Current().SetTargetFrameRate(fps);
}
int Application::sleepTimeout() {
  return g_sleepTimeout;
}
void Application::SetSleepTimeout(int timeout) {
  g_sleepTimeout = timeout;
}

// ---- Scene ----------------------------------------------------------------------------------

const std::vector<SceneObject*>& Scene::Roots() {
  return Engine::Current().world().roots();
}

std::vector<SceneObject*> Scene::AllObjects() {
  std::vector<SceneObject*> out;
  for (const auto& o : Engine::Current().world().objects())
    if (!o->IsMarkedForDestroy()) out.push_back(o.get());
  return out;
}

const std::vector<Component*>& Scene::Components() {
  return Engine::Current().world().components();
}

bool Scene::Usable(const Component* c, bool includeInactive) {
  // Activity is judged by the object alone: a disabled component on an active object is usable.
  return !c->IsMarkedForDestroy() && (includeInactive || c->object().activeInHierarchy());
}

SceneObject* Scene::Find(std::string_view nameOrPath) {
  // A slash makes it a path from the roots, so "/Menu" finds only a root of that name, while
  // "Menu" matches at any depth.
  if (nameOrPath.find('/') != std::string_view::npos) {
    for (SceneObject* o : FindByPattern(nameOrPath))
      if (o->activeInHierarchy()) return o;
    return nullptr;
  }
  for (const auto& o : Engine::Current().world().objects())
    if (!o->IsMarkedForDestroy() && o->activeInHierarchy() && o->name() == nameOrPath) return o.get();
  return nullptr;
}

SceneObject* Scene::FindWithTag(std::string_view tag) {
  for (const auto& o : Engine::Current().world().objects())
    if (!o->IsMarkedForDestroy() && o->activeInHierarchy() && o->CompareTag(tag)) return o.get();
  return nullptr;
}

std::vector<SceneObject*> Scene::FindAllWithTag(std::string_view tag) {
  std::vector<SceneObject*> out;
  for (const auto& o : Engine::Current().world().objects())
    if (!o->IsMarkedForDestroy() && o->activeInHierarchy() && o->CompareTag(tag)) out.push_back(o.get());
  return out;
}

// Narrows level by level from the roots, with "*" matching any name, and returns inactive objects
// too. Empty parts are dropped, so "/A//B/" reads as A then B; a pattern with no parts finds
// nothing.
std::vector<SceneObject*> Scene::FindByPattern(std::string_view pattern) {
  std::vector<std::string_view> parts;
  while (!pattern.empty()) {
    std::size_t slash = pattern.find('/');
    std::string_view part = pattern.substr(0, slash);
    if (!part.empty()) parts.push_back(part);
    pattern = slash == std::string_view::npos ? std::string_view{} : pattern.substr(slash + 1);
  }
  std::vector<SceneObject*> level;
  if (parts.empty()) return level;
  for (SceneObject* r : Roots())
    if (!r->IsMarkedForDestroy() && (parts[0] == "*" || r->name() == parts[0])) level.push_back(r);
  for (std::size_t i = 1; i < parts.size() && !level.empty(); ++i) {
    std::vector<SceneObject*> next;
    for (SceneObject* o : level)
      for (SceneObject* c : o->children())
        if (!c->IsMarkedForDestroy() && (parts[i] == "*" || c->name() == parts[i])) next.push_back(c);
    level = std::move(next);
  }
  // Gives an order that does not depend on how siblings are arranged.
  std::sort(level.begin(), level.end(),
            [](const SceneObject* a, const SceneObject* b) { return a->InstanceId() < b->InstanceId(); });
  return level;
}

void Scene::Destroy(SceneObject* object, double delay) {
  if (object) Engine::Current().world().Destroy(*object, delay);
}

void Scene::Destroy(Component* component, double delay) {
  if (component) Engine::Current().world().Destroy(*component, delay);
}

void Scene::Clear() {
  Engine::Current().world().DestroyRoots(true);
}

}  // namespace platform

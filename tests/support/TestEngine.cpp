/*
 * Brings the engine's global state to a known start and then drives frames on a clock that moves
 * only when told to. The constructor resets before it builds the engine, and the destructor tears
 * down the engine before resetting again. Step() and RunUntil() both go through RunFrames(), which
 * advances the clock before each frame.
 */
#include "tests/support/TestEngine.h"

#include <unistd.h>

#include <atomic>

#include "platform/engine/Input.h"
#include "platform/engine/MainThread.h"
#include "platform/engine/Resources.h"
#include "platform/engine/SceneObject.h"
#include "platform/engine/StaticReset.h"
#include "platform/storage/Paths.h"
#include "platform/widgets/Camera.h"
#include "platform/widgets/Panel.h"
#include "platform/widgets/UIRoot.h"

#ifndef KOLVISA_TEST_FIXTURES
#define KOLVISA_TEST_FIXTURES "tests/fixtures"
#endif

namespace testing_support {
namespace {
// Together with the process id it gives each TestEngine its own data directory, also when test
// binaries run in parallel.
std::atomic<int> g_serial{0};

// Every test binary links this file: none may fall back to a hidden engine.
const bool kFallbackForbidden = (platform::Engine::ForbidFallback(), true);
}  // namespace

platform::Clock::TimePoint TestWallStart() {
  using namespace std::chrono;
  return sys_days{year{2026} / January / 1} + hours{12};
}

std::filesystem::path TestEngine::FixtureResources() {
  return std::filesystem::path(KOLVISA_TEST_FIXTURES) / "resources";
}

std::filesystem::path TestEngine::GameResources() {
  // tests/fixtures/resources -> the source tree's resources
  return FixtureResources().parent_path().parent_path().parent_path() / "resources";
}

TestEngine::TestEngine() {
  platform::StaticReset::RunAll();
  platform::MainThread::Clear();
  platform::Input::Reset();
  platform::Clock::Pin(TestWallStart(), std::chrono::hours(3));
  platform::Resources::SetRoot(FixtureResources());

  dataDir_ = std::filesystem::temp_directory_path() /
             ("kolvisa-test-" + std::to_string(::getpid()) + "-" + std::to_string(g_serial.fetch_add(1)));
  std::filesystem::remove_all(dataDir_);
  platform::Paths::SetPersistentData(dataDir_);

  auto clock = std::make_unique<platform::ManualClock>();
  // Taken before the move, which leaves `clock` empty.
  clock_ = clock.get();
  engine_ = std::make_unique<platform::Engine>(std::move(clock));
}

TestEngine::~TestEngine() {
  engine_.reset();
  platform::StaticReset::RunAll();
  platform::MainThread::Clear();
  platform::Resources::ClearCache();
  platform::Clock::Unpin();
  std::error_code ec;
  // The error_code overload keeps a failed removal from throwing out of the destructor.
  std::filesystem::remove_all(dataDir_, ec);
}

void TestEngine::RunFrames(int frames) {
  for (int i = 0; i < frames; ++i) {
    clock_->Advance(kFrame);
    engine_->RunFrame();
  }
}

void TestEngine::Step(double seconds) {
  // Whole frames; a remainder under a thousandth of a frame is rounding, not another frame.
  int frames = static_cast<int>(seconds / kFrame + 0.999);
  RunFrames(frames < 1 ? 1 : frames);
}

// The predicate is tested first, so one that already holds runs no frame.
bool TestEngine::RunUntil(const std::function<bool()>& predicate, double limitSeconds) {
  const double end = clock_->Now() + limitSeconds;
  while (!predicate()) {
    // The tolerance absorbs rounding in the summed frame times, so a limit of 0.1 s ends after 3
    // frames and not 4.
    if (clock_->Now() >= end - 1e-9) return false;
    platform::MainThread::WaitForWork(std::chrono::milliseconds(2));
    RunFrames(1);
  }
  return true;
}

void TestEngine::Pause() {
  engine_->Focus(false);
  engine_->Pause(true);
}

// Mirrors Pause(): the pause ends before focus returns.
void TestEngine::Resume() {
  engine_->Pause(false);
  engine_->Focus(true);
}

void TestEngine::Focus(bool focused) {
  engine_->Focus(focused);
}

platform::SceneObject& CreateDialogueRoot() {
  platform::SceneObject& root = platform::SceneObject::Create("DialogueUI");
  root.SetTag("DialogueUI");
  root.AddComponent<platform::UIRoot>();
  root.AddComponent<platform::Panel>();
  return root;
}

platform::SceneObject& CreateUICamera() {
  platform::SceneObject& o = platform::SceneObject::Create("UICamera");
  auto& camera = o.AddComponent<platform::Camera>();
  camera.uiSpace = true;
  camera.SetHiddenLayers({"TableFelt", "Cards", "CardDropZone", "Taunts"});
  return o;
}

}  // namespace testing_support

// One frame of the engine with a scene of 2,000 objects and 5,000 idle components.
#include <benchmark/benchmark.h>

#include <memory>

#include "platform/engine/Component.h"
#include "platform/engine/Engine.h"

namespace {

class Idle : public platform::Component {
 protected:
  void Update() override {}
};

void BM_FrameWithIdleScene(benchmark::State& state) {
  auto clock = std::make_unique<platform::ManualClock>();
  auto* manual = clock.get();
  platform::Engine engine(std::move(clock));
  const int objects = static_cast<int>(state.range(0));
  const int components = static_cast<int>(state.range(1));
  std::vector<platform::SceneObject*> all;
  for (int i = 0; i < objects; ++i) {
    // Trees of 20 objects, each a binary tree under its root, like screens.
    const int root = i - i % 20;
    const int parentIndex = root + (i - root - 1) / 2;
    platform::SceneObject* parent = i == root ? nullptr : all[static_cast<std::size_t>(parentIndex)];
    all.push_back(&platform::SceneObject::Create("Object" + std::to_string(i), parent));
  }
  for (int i = 0; i < components; ++i) all[static_cast<std::size_t>(i % objects)]->AddComponent<Idle>();
  manual->Advance(1.0 / 30);
  engine.RunFrame();  // Start for everything
  for (auto _ : state) {
    manual->Advance(1.0 / 30);
    engine.RunFrame();
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_FrameWithIdleScene)->Args({2000, 5000})->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();

// One full-screen capture (1920 x 1080) of a widget screen: 500 widgets on 10 panels, sprites of
// the UI atlas (simple, nine-sliced, tiled) and labels, over a felt background.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>
#include <string>

#include "platform/engine/Engine.h"
#include "platform/engine/Resources.h"
#include "platform/engine/SceneObject.h"
#include "platform/render/ScreenCapture.h"
#include "platform/widgets/Label.h"
#include "platform/widgets/Panel.h"
#include "platform/widgets/Screen.h"
#include "platform/widgets/Sprite.h"
#include "platform/widgets/UIRoot.h"

#ifndef KOLVISA_BENCH_RESOURCES
#define KOLVISA_BENCH_RESOURCES "resources"
#endif

namespace {

using platform::SceneObject;

constexpr int kPanels = 10;
constexpr int kWidgetsPerPanel = 50;  // 35 sprites, 15 labels

void BM_CaptureFrame(benchmark::State& state) {
  platform::Resources::SetRoot(KOLVISA_BENCH_RESOURCES);  // the UI atlas
  platform::Screen::SetSize(1920, 1080);
  auto clock = std::make_unique<platform::ManualClock>();
  auto* manual = clock.get();
  platform::Engine engine(std::move(clock));

  auto& ui = SceneObject::Create("UI");
  ui.AddComponent<platform::UIRoot>();
  int widgets = 0;
  for (int p = 0; p < kPanels; ++p) {
    auto& panelObject = SceneObject::Create("Panel" + std::to_string(p), &ui);
    panelObject.AddComponent<platform::Panel>().SetDepth(p);
    // Each panel a column band of the screen, so the widgets cover all of it and overlap a little.
    panelObject.transform().SetLocalPosition(
        {static_cast<float>(p % 5) * 384 - 768, p < 5 ? 270.0f : -270.0f, 0});
    for (int i = 0; i < kWidgetsPerPanel; ++i, ++widgets) {
      char name[16];  // "W" + std::to_string(i) trips a false -Wstringop-overflow of GCC 12 at -O3
      std::snprintf(name, sizeof name, "W%d", i);
      auto& o = SceneObject::Create(name, &panelObject);
      const int row = i / 5;
      o.transform().SetLocalPosition(
          {static_cast<float>(i % 5) * 76 - 152, static_cast<float>(row) * 52 - 234, 0});
      if (i == 0) {
        auto& felt = o.AddComponent<platform::Sprite>();
        felt.SetAtlas("UI");
        felt.SetSpriteName("Felt");
        felt.SetType(platform::SpriteType::Tiled);
        felt.SetDimensions(384, 540);
        felt.SetDepth(0);
        o.transform().SetLocalPosition({0, 0, 0});
      } else if (i % 10 < 7) {
        static const char* const kSprites[] = {"ButtonNormal", "Panel", "Dialog", "Heart", "Spade", "Club"};
        auto& s = o.AddComponent<platform::Sprite>();
        s.SetAtlas("UI");
        s.SetSpriteName(kSprites[i % 6]);
        if (i % 6 < 3) {
          s.SetType(platform::SpriteType::Sliced);
          s.SetDimensions(150, 110);
        } else {
          s.SetDimensions(48, 48);
        }
        s.SetDepth(1 + i % 3);
      } else {
        auto& l = o.AddComponent<platform::Label>();
        l.SetFontSize(28);
        l.SetText(i % 2 ? "Score " + std::to_string(i * 7) : "\xd9\x85\xd8\xb1\xd8\xad\xd8\xa8\xd8\xa7");
        l.SetDepth(5);
      }
    }
  }
  manual->Advance(1.0 / 30);
  engine.RunFrame();  // Start, anchors and draw calls for everything

  for (auto _ : state) {
    platform::Image frame = platform::ScreenCapture::CaptureFrame();
    benchmark::DoNotOptimize(frame.pixels().data());
  }
  state.counters["widgets"] = widgets;
  state.counters["drawCalls"] = static_cast<double>(platform::Panel::AllDrawCalls().size());
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_CaptureFrame)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();

// One frame of a widget screen: 500 widgets on 10 panels (sprites, labels, anchored plain
// widgets) with 200 tweens running, so anchors, draw calls and tween steps all take part.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "platform/engine/Engine.h"
#include "platform/engine/Resources.h"
#include "platform/engine/SceneObject.h"
#include "platform/widgets/Label.h"
#include "platform/widgets/Panel.h"
#include "platform/widgets/Sprite.h"
#include "platform/widgets/UIRoot.h"
#include "platform/widgets/tween/Tween.h"

#ifndef KOLVISA_BENCH_RESOURCES
#define KOLVISA_BENCH_RESOURCES "tests/fixtures/resources"
#endif

namespace {

using platform::SceneObject;

constexpr int kPanels = 10;
constexpr int kWidgetsPerPanel = 50;  // 30 sprites, 10 labels, 10 anchored plain widgets
constexpr int kTweens = 200;

// Builds the whole screen and starts the tweens first, runs one frame outside the timing to get
// the start-up work done, then times frames that each advance the clock by the same 1/30 s.
void BM_WidgetFrame(benchmark::State& state) {
  platform::Resources::SetRoot(KOLVISA_BENCH_RESOURCES);  // the test atlas
  auto clock = std::make_unique<platform::ManualClock>();
  // Taken before the unique_ptr is moved into the engine, since `clock` is null afterwards and the
  // loop still has to advance the time.
  auto* manual = clock.get();
  platform::Engine engine(std::move(clock));

  auto& ui = SceneObject::Create("UI");
  ui.AddComponent<platform::UIRoot>();
  std::vector<platform::Widget*> moving;
  int widgets = 0;
  for (int p = 0; p < kPanels; ++p) {
    auto& panelObject = SceneObject::Create("Panel" + std::to_string(p), &ui);
    auto& panel = panelObject.AddComponent<platform::Panel>();
    panel.SetDepth(p);
    // Odd depths clip, so five of the ten panels do.
    if (p % 2 == 1) {
      panel.clipping = platform::Clipping::Clip;
      panel.SetClipRegion({0, 0, 1600, 900});
    }
    for (int i = 0; i < kWidgetsPerPanel; ++i, ++widgets) {
      char name[16];  // "W" + std::to_string(i) trips a false -Wstringop-overflow of GCC 12 at -O3
      std::snprintf(name, sizeof name, "W%d", i);
      auto& o = SceneObject::Create(name, &panelObject);
      const int row = i / 10;
      // Ten columns from -700 to 650 and five rows from -300 to 300, both 150 apart.
      o.transform().SetLocalPosition(
          {static_cast<float>(i % 10) * 150 - 700, static_cast<float>(row) * 150 - 300, 0});
      platform::Widget* w = nullptr;
      // The remainder by 5 picks the kind: 0 to 2 a sprite, 3 a label, 4 a plain widget. Widget 13
      // is a label, widget 14 is plain.
      if (i % 5 < 3) {
        auto& s = o.AddComponent<platform::Sprite>();
        s.SetAtlas("Widgets");
        s.SetSpriteName(i % 2 ? "Frame" : "Dot");
        if (i % 2) {
          s.SetType(platform::SpriteType::Sliced);
          s.SetDimensions(120, 80);
        }
        w = &s;
      } else if (i % 5 == 3) {
        auto& l = o.AddComponent<platform::Label>();
        l.SetText("Score " + std::to_string(i));
        w = &l;
      } else {
        auto& plain = o.AddComponent<platform::Widget>();
        plain.leftAnchor = {{}, 0, 10 * i, true};
        plain.bottomAnchor = {{}, 0, 10 * i, true};
        w = &plain;
      }
      w->SetDepth(i % 7);
      // Anchored plain widgets stay out, which leaves 40 per panel and 400 in all to pick from.
      if (i % 5 != 4) moving.push_back(w);
    }
  }
  for (int i = 0; i < kTweens; ++i) {
    // 200 tweens over 400 candidates: the first 200, those of panels 0 to 4, get one each, even
    // ones moving and odd ones fading. The modulo matters only if kTweens outgrows the list;
    // widgets would then get a second tween.
    platform::Widget& w = *moving[static_cast<std::size_t>(i) % moving.size()];
    // Both kinds loop with -1, without end, so the tween load stays the same however many
    // iterations run.
    if (i % 2 == 0)
      platform::Tweens::LocalMove(w.transform(), {0, 50, 0}, 1.0)
          .SetRelative()
          .SetEase(platform::Ease::QuadInOut)
          .SetLoops(-1, platform::LoopType::PingPong);
    else
      platform::Tweens::Fade(w, 0.2f, 0.7).SetLoops(-1, platform::LoopType::PingPong);
  }
  manual->Advance(1.0 / 30);
  engine.RunFrame();  // Start for everything

  for (auto _ : state) {
    manual->Advance(1.0 / 30);
    engine.RunFrame();
  }
  state.counters["widgets"] = widgets;
  state.counters["tweens"] = kTweens;
  // Read after the loop, so it describes the last frame drawn.
  state.counters["drawCalls"] = static_cast<double>(platform::Panel::AllDrawCalls().size());
}
BENCHMARK(BM_WidgetFrame)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();

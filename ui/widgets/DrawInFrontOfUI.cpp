/*
 * Waits until the followed widget has a draw call, gathers the renderers below the object once,
 * and gives them a queue at a fixed offset from that draw call's. From then on each frame compares
 * the draw call with the renderers' state and the last applied queue, and writes only when
 * something differs.
 */
#include "ui/widgets/DrawInFrontOfUI.h"

#include "platform/engine/Console.h"
#include "platform/engine/Registry.h"
#include "platform/engine/Renderer.h"
#include "platform/widgets/DrawCall.h"
#include "platform/widgets/Widget.h"

void DrawInFrontOfUI::Start() {
  if (!widget) {
    platform::Console::Warning("[DrawInFrontOfUI] \"" + object().Path() +
                               "\" has no widget to follow; its renderers keep their order");
    return;
  }
  StartRoutine(WaitForDrawCall());
}

platform::Routine DrawInFrontOfUI::WaitForDrawCall() {
  // The Ref is tested after each waited frame, since the component or its widget may be gone by
  // then.
  platform::Ref<DrawInFrontOfUI> self(this);
  while (self && self->widget && !self->widget->drawCall()) co_await platform::Frames{1};
  if (!self || !self->widget) co_return;
  self->allRenders.clear();
  for (platform::Renderer* r : self->object().GetComponentsInChildren<platform::Renderer>())
    self->allRenders.emplace_back(r);
  self->SetRenderQueues();
}

void DrawInFrontOfUI::SetRenderQueues() {
  const platform::DrawCall* dc = widget ? widget->drawCall() : nullptr;
  if (!dc) return;
  // With the draw call at queue 3000 this gives 3002 in front and 2997 behind.
  const int queue = dc->renderQueue + (inFront ? kInFrontOffset : kBehindOffset);
  for (const auto& r : allRenders)
    if (r) r->material().SetRenderQueue(queue);
  // Kept without the offset, because Update compares it with the draw call's own queue.
  renderQueue = dc->renderQueue;
}

void DrawInFrontOfUI::Update() {
  if (allRenders.empty()) return;
  const platform::DrawCall* dc = widget ? widget->drawCall() : nullptr;
  const bool shown = dc && dc->active;
  // The first renderer stands for all: they are switched together.
  const platform::Renderer* first = allRenders.front().get();
  const bool on = first && first->enabled();
  if (shown != on)
    for (const auto& r : allRenders)
      if (r && r->enabled() != shown) r->SetEnabled(shown);
  if (dc && dc->renderQueue != renderQueue) SetRenderQueues();
}

REGISTER_COMPONENT(DrawInFrontOfUI, widget, inFront, renderQueue);

/*
 * Start gathers the child renderers once, and each fixed step compares the target's queue with the
 * last one applied, writing to the materials only when it differs.
 */
#include "ui/widgets/RenderQueueModifier.h"

#include "platform/engine/Registry.h"
#include "platform/engine/Renderer.h"
#include "platform/widgets/DrawCall.h"
#include "platform/widgets/Widget.h"

void RenderQueueModifier::Start() {
  _renderers.clear();
  for (platform::Renderer* r : object().GetComponentsInChildren<platform::Renderer>())
    _renderers.emplace_back(r);
}

void RenderQueueModifier::FixedUpdate() {
  if (!m_target) return;
  const platform::DrawCall* dc = m_target->drawCall();
  if (!dc) return;
  // A draw call at queue 3000 gives 3001 for FRONT and 2999 for BACK.
  const int queue = dc->renderQueue + (m_type == RenderType::FRONT ? 1 : -1);
  if (queue == _lastQueue) return;
  _lastQueue = queue;
  for (const auto& r : _renderers)
    if (r) r->material().SetRenderQueue(queue);
}

REGISTER_COMPONENT(RenderQueueModifier, m_target, m_type);

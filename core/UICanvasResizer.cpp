/*
 * Copies the collider's size to the widget on each Update, rounded to whole units (99.5 becomes
 * 100), and skips it while either is absent.
 */
#include "core/UICanvasResizer.h"

#include <cmath>

#include "platform/engine/Registry.h"
#include "platform/widgets/Collider.h"
#include "platform/widgets/Widget.h"

void UICanvasResizer::Start() {
  _rect = GetComponent<platform::Widget>();
}

void UICanvasResizer::Update() {
  if (!_rect || !sizeRef) return;
  _rect->SetDimensions(static_cast<int>(std::lround(sizeRef->size.x)),
                       static_cast<int>(std::lround(sizeRef->size.y)));
}

REGISTER_COMPONENT(UICanvasResizer, sizeRef);

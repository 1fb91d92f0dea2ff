#include "ui/dialogs/DialogueSlide.h"

#include "platform/engine/SceneObject.h"
#include "platform/widgets/Widget.h"
#include "platform/widgets/tween/Tween.h"
#include "ui/widgets/UIAnims.h"

namespace {

// Like the moves, the fade ignores the time scale, so a paused game still shows its dialogs.
void FadeBackground(platform::SceneObject* bg, float from, float to) {
  if (!bg) return;
  if (auto* widget = bg->GetComponent<platform::Widget>()) {
    widget->SetAlpha(from);
    platform::Tweens::Fade(*widget, to, DialogueSlide::kFadeSeconds).SetIgnoreTimeScale();
  }
}

}  // namespace

void DialogueSlide::In(platform::SceneObject* bg, platform::SceneObject* panel) {
  FadeBackground(bg, 0, 1);
  if (panel) UIAnims::MoveTo(*panel, UIAnims::tweenInParams);
}

void DialogueSlide::Out(platform::SceneObject* bg, platform::SceneObject& root) {
  FadeBackground(bg, 1, 0);
  UIAnims::MoveTo(root, UIAnims::tweenOutParams);
}

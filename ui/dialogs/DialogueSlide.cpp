/*
 * Pairs a background fade with a UIAnims move and ties a closing dialog's removal to the end of
 * that move. When only the panel moves, the code here notifies the root's DestroyAfterAnimTarget
 * components itself.
 */
#include "ui/dialogs/DialogueSlide.h"

#include "platform/engine/Object.h"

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

void DialogueSlide::Out(platform::SceneObject* bg, platform::SceneObject* panel,
                        platform::SceneObject& root) {
  FadeBackground(bg, 1, 0);
  UIAnims::MoveParams params = UIAnims::tweenOutParams;
  // The moving object is the panel but the root has to go, so the preset's own ending is switched
  // off and done replaces it.
  params.destroyAfterAnim = false;
  // The root may vanish during the move; the Ref lets done notice that.
  const platform::Ref<platform::SceneObject> target(&root);
  const auto done = [target] {
    if (!target) return;
    for (DestroyAfterAnimTarget* component : target->GetComponents<DestroyAfterAnimTarget>())
      component->DestroyAfterAnim();
  };
  // Without a panel there is no move to wait for, so done runs at once.
  if (!panel) {
    done();
    return;
  }
  UIAnims::MoveTo(*panel, params).OnComplete(done);
}

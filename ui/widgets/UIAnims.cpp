/*
 * Builds the interface's stock tweens and returns them, so a caller can go on configuring them.
 * Moves and the scale bounce act on the transform, while fades share a helper that finds the
 * widget or panel and kills its running tweens first. UnFadeBounce depends on that kill to end the
 * endless loop FadeBounce leaves running.
 */
#include "ui/widgets/UIAnims.h"

#include <string>

#include "platform/engine/Component.h"
#include "platform/engine/Console.h"
#include "platform/engine/Object.h"
#include "platform/engine/SceneObject.h"
#include "platform/widgets/Panel.h"
#include "platform/widgets/Widget.h"

namespace {

// A new fade replaces the one running on the widget: a bounce left looping would undo the
// fade-in that ends it.
platform::Tween FadeObject(platform::SceneObject& target, float alpha, double duration) {
  // A widget is preferred; the panel is tried only when the object has none.
  if (auto* widget = target.GetComponent<platform::Widget>()) {
    platform::Tweens::Kill(*widget);
    return platform::Tweens::Fade(*widget, alpha, duration);
  }
  if (auto* panel = target.GetComponent<platform::Panel>()) {
    platform::Tweens::Kill(*panel);
    return platform::Tweens::Fade(*panel, alpha, duration);
  }
  platform::Console::Warning("[UIAnims] \"" + target.name() + "\" has no widget or panel to fade");
  return {};
}

}  // namespace

platform::Tween UIAnims::MoveTo(platform::SceneObject& target, const MoveParams& params) {
  platform::Tween tween = params.local
                              ? platform::Tweens::LocalMove(target.transform(), params.position, params.time)
                              : platform::Tweens::Move(target.transform(), params.position, params.time);
  tween.SetEase(params.easetype).SetIgnoreTimeScale(params.ignoreTimeScale).SetTarget(target);
  if (params.destroyAfterAnim) {
    // The callback holds a reference and tests it, because the object may be destroyed before the
    // move completes.
    tween.OnComplete([object = platform::Ref<platform::SceneObject>(&target)] {
      if (!object) return;
      for (DestroyAfterAnimTarget* done : object->GetComponents<DestroyAfterAnimTarget>())
        done->DestroyAfterAnim();
    });
  }
  return tween;
}

platform::Tween UIAnims::BounceObject(platform::SceneObject& target) {
  // One swing takes 0.25 s each way, so a full pulse lasts 0.5 s.
  return platform::Tweens::Scale(target.transform(), platform::Vector3{1.3f, 1.3f, 1.3f}, 0.25)
      .SetLoops(-1, platform::LoopType::PingPong)
      .SetTarget(target);
}

platform::Tween UIAnims::FadeBounce(platform::SceneObject& target) {
  platform::Tween tween = FadeObject(target, 0, 1);
  return tween.SetEase(platform::Ease::QuadIn).SetLoops(-1, platform::LoopType::PingPong);
}

platform::Tween UIAnims::UnFadeBounce(platform::SceneObject& target) {
  // The fade starts from whatever alpha the killed loop had reached, so there is no jump.
  return FadeObject(target, 1, 1);
}

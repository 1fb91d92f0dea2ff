// Passes from one screen inside the home screen to another: the leaving screen plays its
// out-animation while a full-screen fade panel goes opaque, then the arriving screen is shown,
// the fade clears and the arriving screen plays its in-animation. The system lives in the launch
// scene with its fade panel, so a transition outlives a leaving screen destroyed half-way.
// Transitions are neither queued nor cancelled: two at once both drive the fade panel.
#pragma once

#include "core/SingletonBase.h"
#include "platform/engine/Object.h"
#include "platform/engine/Routine.h"

namespace platform {
class Panel;
}
class BaseTransition;

class ScreenTransitionSystem : public SingletonBase<ScreenTransitionSystem> {
 public:
  // Covers the screen; its alpha is the fade, 0 at rest. It takes no touches.
  platform::Ref<platform::Panel> fadePanel;
  static constexpr double FADE_TIME = 0.25;

  // Starts the transition on this object and returns at once. Without `from` the arriving screen
  // is only hidden, shown, faded in and animated in; with destroyFrom the leaving screen's object
  // is destroyed once the fade is opaque, else it stays in the scene, transparent.
  void DoTransition(BaseTransition* from, BaseTransition* to, bool destroyFrom);

  // The fade panel's alpha: the per-step call of the fade.
  void PanelValueUpdate(float value);
  // The fade panel to opaque, resp. clear, over FADE_TIME; each ends FADE_TIME after it began.
  platform::Routine FadeOut();
  platform::Routine FadeIn();

 private:
  platform::Routine Transition(platform::Ref<BaseTransition> from, platform::Ref<BaseTransition> to,
                               bool destroyFrom);
  platform::Routine Fade(float alpha);
};

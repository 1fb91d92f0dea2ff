/*
 * DoTransition starts one routine on this object, which drives both screens through Refs and tests
 * them again after the fade-out, since either may be destroyed during that wait. FadeOut and
 * FadeIn share Fade, which moves the panel from its current alpha. The leaving screen's Out is
 * started but not awaited, so the fade's length alone decides when that screen is destroyed or
 * hidden. The closing FadeIn is not awaited either, so it runs alongside the arriving screen's In.
 */
#include "ui/widgets/ScreenTransitionSystem.h"

#include "platform/engine/Console.h"
#include "platform/engine/Registry.h"
#include "platform/engine/Scene.h"
#include "platform/widgets/Panel.h"
#include "platform/widgets/tween/Tween.h"
#include "ui/widgets/BaseTransition.h"

void ScreenTransitionSystem::DoTransition(BaseTransition* from, BaseTransition* to, bool destroyFrom) {
  if (!to) {
    platform::Console::Error(
        "[ScreenTransitionSystem] a transition without an arriving screen; nothing changes");
    return;
  }
  StartRoutine(
      Transition(platform::Ref<BaseTransition>(from), platform::Ref<BaseTransition>(to), destroyFrom));
}

platform::Routine ScreenTransitionSystem::Transition(platform::Ref<BaseTransition> from,
                                                     platform::Ref<BaseTransition> to, bool destroyFrom) {
  if (to) to->Hide();
  const bool leaving = static_cast<bool>(from);
  if (leaving) {
    // The out-animation runs on the leaving screen, so it ends with it.
    from->StartRoutine(from->Out());
    co_await FadeOut();
    if (destroyFrom && from) platform::Destroy(&from->object());
  }
  // After a fade-out the panel is opaque, so it has to be cleared even when there is no screen
  // left to show.
  if (!to) {
    platform::Console::Warning("[ScreenTransitionSystem] the arriving screen was destroyed during the fade");
    StartRoutine(FadeIn());
    co_return;
  }
  to->Show();
  if (leaving && !destroyFrom && from) from->Hide();
  StartRoutine(FadeIn());
  const platform::RoutineHandle arriving = to->StartRoutine(to->In());
  co_await arriving;
}

void ScreenTransitionSystem::PanelValueUpdate(float value) {
  if (fadePanel) fadePanel->SetAlpha(value);
}

platform::Routine ScreenTransitionSystem::FadeOut() {
  return Fade(1);
}

platform::Routine ScreenTransitionSystem::FadeIn() {
  return Fade(0);
}

platform::Routine ScreenTransitionSystem::Fade(float alpha) {
  platform::Tween fade;
  // Without a panel no tween is made, yet the wait below still lasts FADE_TIME, so the transition
  // keeps its timing.
  if (fadePanel) {
    platform::Ref<ScreenTransitionSystem> self(this);
    fade = platform::Tweens::Value(fadePanel->alpha(), alpha, FADE_TIME, [self](float value) {
             if (self) self->PanelValueUpdate(value);
           }).SetTarget(object());
  }
  co_await platform::Seconds{FADE_TIME};
  // Tweens step after routines within a frame: without this the fade would still be a step short
  // of its end when the routine goes on.
  fade.Complete();
}

REGISTER_COMPONENT(ScreenTransitionSystem, fadePanel);

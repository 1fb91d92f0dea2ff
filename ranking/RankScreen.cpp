/*
 * Offers one choice between two buttons. Awake hides the panel, SetupCallbacks stores the two
 * handlers and wires the buttons, and InitAnimations shows the panel; a click goes through Choose,
 * which destroys the screen and calls the chosen handler.
 */
#include "ranking/RankScreen.h"

#include <utility>

#include "platform/engine/Console.h"
#include "platform/engine/Registry.h"
#include "platform/engine/Scene.h"
#include "platform/engine/SceneObject.h"
#include "platform/widgets/Button.h"

void RankScreen::Awake() {
  if (panel) panel->SetActive(false);
}

void RankScreen::LoadData() {}

void RankScreen::SetupCallbacks(std::function<void()> playAgain, std::function<void()> leave) {
  playAgain_ = std::move(playAgain);
  leave_ = std::move(leave);
  // The click handlers hold a Ref and test it, so a click that comes after the screen is gone does
  // nothing.
  const platform::Ref<RankScreen> self(this);
  if (playAgainBtn) {
    playAgainBtn->onClick.Add([self] {
      if (self) self->Choose(self->playAgain_);
    });
  } else {
    platform::Console::Warning("[RankScreen] no play-again button; only leaving is offered");
  }
  if (quitBtn) {
    quitBtn->onClick.Add([self] {
      if (self) self->Choose(self->leave_);
    });
  } else {
    platform::Console::Warning("[RankScreen] no quit button; only playing again is offered");
  }
}

void RankScreen::InitAnimations() {
  object().SetActive(true);
  if (panel) panel->SetActive(true);
}

bool RankScreen::isShown() const {
  return object().activeInHierarchy() && (!panel || panel->activeInHierarchy());
}

void RankScreen::Choose(const std::function<void()>& handler) {
  // Both buttons stay live until the panel is gone at the end of the frame: one choice only.
  if (chosen_) return;
  chosen_ = true;
  // handler refers to a member of this screen; the copy stays valid whatever happens to the screen
  // during the call.
  const std::function<void()> call = handler;
  platform::Destroy(&object());
  if (call) call();
}

REGISTER_COMPONENT(RankScreen, panel, playAgainBtn, quitBtn);

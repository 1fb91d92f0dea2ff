#include "ranking/RankScreen.h"

#include <utility>

#include "platform/engine/Registry.h"
#include "platform/engine/Scene.h"
#include "platform/engine/SceneObject.h"
#include "platform/widgets/Button.h"

REGISTER_COMPONENT(RankScreen, playAgainButton, quitButton);

void RankScreen::LoadData() {
  loadRequested_ = true;
}

void RankScreen::SetupCallbacks(std::function<void()> playAgain, std::function<void()> leave) {
  const platform::Ref<RankScreen> self(this);
  auto bind = [&self](const platform::Ref<platform::Button>& ref, std::function<void()> handler) {
    if (platform::Button* button = ref.get())
      button->onClick.AddOnce([self, handler = std::move(handler)] {
        if (RankScreen* panel = self.get()) panel->Finish(handler);
      });
  };
  bind(playAgainButton, std::move(playAgain));
  bind(quitButton, std::move(leave));
}

void RankScreen::InitAnimations() {
  animationsStarted_ = true;
}

void RankScreen::Finish(const std::function<void()>& handler) {
  if (handler) handler();
  platform::Destroy(&object());
}

// The weekly tier-ranking panel shown after a won game with coins (layout "GamePlay/RankScreen").
//
// This form lacks the league list and its animations: LoadData and InitAnimations do nothing, and
// the play-again and quit buttons only raise their handlers and destroy the panel.
#pragma once

#include <functional>

#include "platform/engine/Component.h"
#include "platform/engine/Object.h"

namespace platform {
class Button;
}  // namespace platform

class RankScreen : public platform::Component {
 public:
  platform::Ref<platform::Button> playAgainButton;
  platform::Ref<platform::Button> quitButton;

  // Starts loading the player's weekly tier league.
  void LoadData();
  // Binds the play-again and quit buttons: each raises its handler and destroys the panel.
  void SetupCallbacks(std::function<void()> playAgain, std::function<void()> leave);
  // Shows the list once its data has loaded.
  void InitAnimations();

  bool loadRequested() const { return loadRequested_; }
  bool animationsStarted() const { return animationsStarted_; }

 private:
  void Finish(const std::function<void()>& handler);

  bool loadRequested_ = false;
  bool animationsStarted_ = false;
};

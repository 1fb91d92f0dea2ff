// The weekly tier-ranking panel ("GamePlay/RankScreen") that a winner reaches from the game-over
// screen: its play-again and quit buttons hand the choice back to whoever set it up.
//
// This form lacks the weekly list itself and its animations: the panel shows its title and the
// two buttons only.
#pragma once

#include <functional>

#include "platform/engine/Component.h"
#include "platform/engine/Object.h"

namespace platform {
class Button;
}  // namespace platform

class RankScreen : public platform::Component {
 public:
  static constexpr const char* kLayout = "GamePlay/RankScreen";

  // Set in the layout.
  platform::Ref<platform::SceneObject> panel;
  platform::Ref<platform::Button> playAgainBtn;
  platform::Ref<platform::Button> quitBtn;

  // Loads no list: this form has no weekly list to fill, so there is nothing to wait for.
  void LoadData();
  // Each button raises its handler once and removes the panel.
  void SetupCallbacks(std::function<void()> playAgain, std::function<void()> leave);
  // Shows the panel.
  void InitAnimations();

  bool isShown() const;

 protected:
  void Awake() override;

 private:
  void Choose(const std::function<void()>& handler);

  std::function<void()> playAgain_;
  std::function<void()> leave_;
  bool chosen_ = false;
};

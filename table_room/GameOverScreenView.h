// The visible part of the game-over screen ("GamePlay/GameOverScoreSheet_v2"): both teams with the
// winners on the left, the victory or defeat banner, the prizes flying in and counting up, the
// experience bar with its level-ups, and the OK, retry, play-again and leave buttons. It decides
// nothing about where the player goes: its events tell the game-over controller.
//
// This form lacks the teams, the banners, the prize sequence, the good-game, add-friend and social
// buttons and the weekly ranking panel: Initialize only shows OK (and retry when offered).
#pragma once

#include "platform/engine/Component.h"
#include "platform/engine/Event.h"
#include "platform/engine/Object.h"

namespace platform {
class Button;
class Label;
}  // namespace platform

class GameOverScreenView : public platform::Component {
 public:
  // Raised with the view, once per press of the matching button.
  platform::Event<GameOverScreenView&> OnPlayAgainClickedEvent;
  platform::Event<GameOverScreenView&> OnLeaveClickedEvent;
  platform::Event<GameOverScreenView&> OnOkClickedEvent;
  platform::Event<GameOverScreenView&> OnRetryClickedEvent;

  platform::Ref<platform::Button> _playAgainButton;
  platform::Ref<platform::Button> _leaveButton;
  platform::Ref<platform::Button> _okButton;
  platform::Ref<platform::Button> _retryButton;
  platform::Ref<platform::Label> _retryBtnLabel;

  // Called once by the controller on its first frame.
  void Initialize(bool showPlayAgain, bool isWinner, bool showRetry);
  // The retry label from the subscription's retries left; disabled at none.
  void UpdateRetryBtnLabel();
  // The video look of the retry button.
  void EnableRVRetryButton(bool isWin);
  void DisableRetryButton();
  // A VIP member: premium, an active subscription or VIP days left.
  static bool IsVip();

  void OnPlayAgainClicked();
  void OnLeaveClicked();
  void OnRetryClicked();
  void OnContinueClicked();

  bool showPlayAgain() const { return _showPlayAgain; }
  bool showRetry() const { return _showRetry; }
  bool isWinner() const { return _isWinner; }

 private:
  bool _showPlayAgain = false;
  bool _showRetry = false;
  bool _isWinner = false;
};

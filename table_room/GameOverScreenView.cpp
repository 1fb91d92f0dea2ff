#include "table_room/GameOverScreenView.h"

#include "core/UserPrefs.h"
#include "core/records/MemberRecords.h"
#include "platform/engine/Registry.h"
#include "platform/engine/SceneObject.h"
#include "platform/text/Format.h"
#include "platform/text/Localization.h"
#include "platform/widgets/Button.h"
#include "platform/widgets/Label.h"

REGISTER_COMPONENT(GameOverScreenView, _playAgainButton, _leaveButton, _okButton, _retryButton,
                   _retryBtnLabel);

void GameOverScreenView::Initialize(bool showPlayAgain, bool isWinner, bool showRetry) {
  _showPlayAgain = showPlayAgain;
  _isWinner = isWinner;
  _showRetry = showRetry;
  const platform::Ref<GameOverScreenView> self(this);
  auto bind = [&](const platform::Ref<platform::Button>& ref, void (GameOverScreenView::*press)()) {
    platform::Button* button = ref.get();
    if (!button) return;
    button->onClick.Add([self, press] {
      if (GameOverScreenView* view = self.get()) (view->*press)();
    });
  };
  bind(_leaveButton, &GameOverScreenView::OnLeaveClicked);
  bind(_playAgainButton, &GameOverScreenView::OnPlayAgainClicked);
  bind(_okButton, &GameOverScreenView::OnContinueClicked);
  bind(_retryButton, &GameOverScreenView::OnRetryClicked);
  if (platform::Button* ok = _okButton.get()) ok->object().SetActive(true);
  if (platform::Button* retry = _retryButton.get()) retry->object().SetActive(_showRetry);
}

void GameOverScreenView::UpdateRetryBtnLabel() {
  const int left = UserPrefs::MemberInfo.PremiumSubscriptionRetryCount;
  if (platform::Label* label = _retryBtnLabel.get())
    label->SetText(platform::Format(platform::Localization::Get("retry_btn"), left));
  if (left <= 0) DisableRetryButton();
}

void GameOverScreenView::EnableRVRetryButton(bool /*isWin*/) {
  if (platform::Button* retry = _retryButton.get()) retry->SetIsEnabled(true);
  if (platform::Label* label = _retryBtnLabel.get()) label->SetText(platform::Localization::Get("Reimburse"));
}

void GameOverScreenView::DisableRetryButton() {
  if (platform::Button* retry = _retryButton.get()) retry->SetIsEnabled(false);
}

bool GameOverScreenView::IsVip() {
  const MemberBO& member = UserPrefs::MemberInfo;
  return member.isPremium || member.PremiumSubscriptionActive || member.PremiumRemainingDays > 0;
}

void GameOverScreenView::OnPlayAgainClicked() {
  OnPlayAgainClickedEvent.Raise(*this);
}

void GameOverScreenView::OnLeaveClicked() {
  OnLeaveClickedEvent.Raise(*this);
}

void GameOverScreenView::OnRetryClicked() {
  OnRetryClickedEvent.Raise(*this);
}

void GameOverScreenView::OnContinueClicked() {
  OnOkClickedEvent.Raise(*this);
  object().SetActive(false);
}

// Decides what follows a finished game: it reports the end, offers the retry (a rewarded video or
// one of the VIP subscription's retries), and routes the view's play-again, leave, OK and retry
// presses. It sits beside the view in "GamePlay/GameOverScoreSheet_v2" and keeps no state of its
// own beyond the view.
#pragma once

#include <functional>
#include <optional>

#include "platform/engine/Component.h"
#include "platform/engine/Event.h"
#include "platform/engine/Object.h"
#include "platform/engine/Routine.h"

class GameOverScreenView;
class GenericDialogueBox;

class GameOverScreenController : public platform::Component {
 public:
  static constexpr int kComputerPlayerId = 404;
  // Posts of one retry request at most; each is one attempt of the REST client.
  static constexpr int kRetryPosts = 3;

  platform::Ref<GameOverScreenView> _view;

  void SendGameEndEvents(const char* eventName);
  static int GetHostId();

  void ProcessPlayAgainClick(GameOverScreenView& sender);
  void ProcessLeaveClick(GameOverScreenView& sender);
  void ProcessOkClick(GameOverScreenView& sender);
  void RetryClick(GameOverScreenView& sender);

  // The continuations once any chest offer closed.
  void ProcessPlayAgainClick();
  static void ProcessLeaveClick();
  void ProcessContinue();
  static void OkLeagueClicked();
  static void OKRotatingClicked();
  void OKFriendsClicked();

  // Runs `next` at once, or when the chest offer closes if this screen still stands then: the offer
  // can outlive the table (the server may send the player home meanwhile).
  void CheckChestAvailability(const std::function<void()>& next);
  static bool CanShowChest();
  platform::Routine SendRetry(bool isVip);
  void AdsCallBackFinished();
  static void CheckRateAppState(const std::function<void()>& next);
  static void RemoveKivrasPlayAgain();
  static void KickPlayer(int seat);
  static void HostLeft(GenericDialogueBox& dialog);

  // Whether the retry button is offered, and whether as a video; `draw` is the 0..99 draw, made
  // only in casual and VIP games.
  struct RetryOffer {
    bool showRetry = false;
    bool video = false;
  };
  static RetryOffer DecideRetry(const std::function<int()>& draw);

 protected:
  void Start() override;
  void OnDestroy() override;

 private:
  void MakeInert();
  void EnableParentColliders(bool enabled);
  platform::Routine RateAppWait();

  std::optional<platform::EventToken> _adsFinishedToken;
};

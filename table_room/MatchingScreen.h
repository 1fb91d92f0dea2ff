// The waiting room over the card table ("GamePlay/MatchingScreen" under the table screen's
// "FrontUIRoot") while the server fills a casual, VIP, arena or league table: it shows the table's
// name, fee and prize, takes the player's seat when the server shows it not ready, and once four
// seats are set charges the entry fee, starts the game and removes itself so the deal can show.
// It leads home on the server's refusal, a fresh lobby welcome, or a confirmed back button.
//
// This form lacks the waiting-room avatars, the chest draw, the play-again variant and its join,
// the room restrictions on the fee display, reward prizes, the coin count-down, the fade, the
// booster frame and the start analytics; it never opens for a friendly room or a pending rejoin.
#pragma once

#include "platform/engine/Component.h"
#include "platform/engine/Event.h"
#include "platform/engine/Object.h"
#include "platform/engine/Routine.h"

namespace platform {
class Button;
class Label;
class SceneObject;
}  // namespace platform

class GenericDialogueBox;

class MatchingScreen : public platform::Component {
 public:
  // Set in the layout.
  platform::Ref<platform::Button> BackBtn;
  platform::Ref<platform::Label> Title;
  platform::Ref<platform::Label> TableName;
  platform::Ref<platform::SceneObject> entryFeeGameobject;
  platform::Ref<platform::Label> entryFeeTitleLabel;
  platform::Ref<platform::Label> entryFeeLabel;
  platform::Ref<platform::Label> gamePrizeTitleLabel;
  platform::Ref<platform::Label> gamePrizeLabel;
  platform::Ref<platform::Label> startingLbl;
  platform::Ref<platform::SceneObject> vsGO;

  bool _isCoinsAnimationPlayed = false;
  platform::Ref<GenericDialogueBox> _diagBack;

  void OnUIMessageChangeHandler(int message);
  void OnLobbyChangeHandler();
  void BackButtonClicked();

 protected:
  void Awake() override;
  void Start() override;
  void OnDestroy() override;

 private:
  platform::Routine CoinsAnimationRoutine();
  void PayEntryFee();
  void RemoveScreenAndStartGame();
  void SendReadyWhereNotReady();
  void LeaveForHome();

  platform::EventToken _uiToken = 0;
  platform::EventToken _lobbyToken = 0;
  bool _removed = false;
};

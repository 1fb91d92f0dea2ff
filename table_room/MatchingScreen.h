// The waiting room over the card table ("GamePlay/MatchingScreen" under the table screen's
// "FrontUIRoot") while the server fills a casual, VIP, arena or league table: it shows the table's
// name, fee and prize (or the league's points), the four avatars as players arrive, draws the
// post-game chest, takes the player's seat when the server shows it not ready, and once four seats
// are set charges the entry fee, counts the avatars' fees down, fades, starts the game, spends the
// worn booster and removes itself so the deal can show. It leads home on the server's refusal, a
// fresh lobby welcome, or a confirmed back button. Opened again after a game with `PlayAgain`, it
// first checks the coins (the currency refill when they lack) and joins a table of the same kind.
#pragma once

#include <optional>
#include <string>

#include "platform/engine/Component.h"
#include "platform/engine/Event.h"
#include "platform/engine/Object.h"
#include "platform/engine/Routine.h"

namespace platform {
class Button;
class Label;
class SceneObject;
class Sprite;
}  // namespace platform

class GenericDialogueBox;
class PlayerProfileUIMatchingScreen;
struct ChestChanceConfig;

class MatchingScreen : public platform::Component {
 public:
  // Set in the layout.
  platform::Ref<platform::Button> BackBtn;
  platform::Ref<platform::Button> PlayAgainBtn;
  platform::Ref<platform::Button> LeaveBtn;
  platform::Ref<platform::Label> Title;
  platform::Ref<platform::Label> TableName;
  platform::Ref<platform::SceneObject> entryFeeGameobject;
  platform::Ref<platform::Label> entryFeeTitleLabel;
  platform::Ref<platform::Label> entryFeeLabel;
  platform::Ref<platform::Sprite> entryFeeSprite;
  platform::Ref<platform::SceneObject> entryFeeCrystalGO;
  platform::Ref<platform::Label> entryFeeCrystalLabel;
  platform::Ref<platform::Label> gamePrizeTitleLabel;
  platform::Ref<platform::Label> gamePrizeLabel;
  platform::Ref<platform::Sprite> prizeSprite;
  platform::Ref<platform::SceneObject> gamePrizeCrystalGO;
  platform::Ref<platform::Label> gamePrizeCrystalLabel;
  platform::Ref<platform::Label> startingLbl;
  platform::Ref<platform::SceneObject> vsGO;
  platform::Ref<platform::Label> TipsLbl;
  platform::Ref<platform::SceneObject> leagueLabel;
  platform::Ref<platform::Label> leagueWinLbl;
  platform::Ref<platform::Label> leagueLoseLbl;
  platform::Ref<PlayerProfileUIMatchingScreen> playerProfiles;
  // The after-game variant: "PLAY AGAIN" title, no tips, and the play-again and leave buttons.
  bool AfterGameOver = false;

  // Set by the game-over screen before the first frame.
  bool PlayAgain = false;

  bool _isCoinsAnimationPlayed = false;
  platform::Ref<GenericDialogueBox> _diagBack;

  // The chest of this game from two draws in 0..100 and a pick between two winners (below 0.5 the
  // normal chest): UserPrefs::ShouldShowAdsAfterGame and ChestTypeToShow. No chances, no chest.
  static void DrawChest(const std::optional<ChestChanceConfig>& chances, double normalDraw,
                        double boosterDraw, double pick);
  // Whether the remote room restrictions hide the fee of a room setting (the fee is charged all
  // the same).
  static bool FeeHidden(int gameTypeSetting);

  void OnUIMessageChangeHandler(int message);
  void OnLobbyChangeHandler();
  void BackButtonClicked();
  void LeaveButtonClicked();
  void PlayAgainButtonClicked();

 protected:
  void Awake() override;
  void Start() override;
  void OnDestroy() override;

 private:
  void OpeningProcedure();
  bool OpenRefill();
  void ShowFee();
  void ShowPrize();
  void ShowLeague();
  platform::Routine PlayAgainJoin();
  platform::Routine CoinsAnimationRoutine();
  platform::Routine CountDown(platform::Ref<platform::Label> label, double duration);
  platform::Routine FadeOut(double duration);
  void PayEntryFee();
  void RemoveScreenAndStartGame();
  void SpendBooster();
  void SendReadyWhereNotReady();
  void LeaveForHome();
  void Remove();

  platform::EventToken _uiToken = 0;
  platform::EventToken _lobbyToken = 0;
  bool _removed = false;
  bool _buttonsBound = false;
  bool _backBound = false;
};

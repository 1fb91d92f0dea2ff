// The card table's controller, on the object "GamePanel" of the table screen. It turns each message
// of the table decoder into one table action and runs the actions strictly one at a time: an action
// starts only when the static gate msgConsumed is open, and every action ends, on every path, by
// calling ConsumeMsg (itself or through the part of the table it hands over to). Around the queue
// it joins the table when the screen opens, rejoins a running game, themes the table, answers the
// screen's buttons, and handles pause, resume and the replay of missed actions.
//
// The queue and the messages are in GamePlay.cpp; joining, pause and leaving in GamePlayJoin.cpp.
#pragma once

#include <cstddef>
#include <deque>
#include <functional>
#include <string>

#include "platform/engine/Component.h"
#include "platform/engine/Event.h"
#include "platform/engine/Object.h"
#include "platform/engine/StaticReset.h"
#include "table/GamePlayTimerRequest.h"

class CardsController;
class GamePlayBetting;
class GamePlayScreenScores;
class GamePlayTimer;
class GameplayInfoLabel;
class KolvisaUILayer;

namespace platform {
class Button;
class Texture;
class Toggle;
class Widget;
}  // namespace platform

class GamePlay : public platform::Component {
 public:
  using Action = std::function<void()>;
  using RoundCompletedEventHandler = std::function<void()>;

  static constexpr double kSetupTimeoutSeconds = 30;
  static constexpr double kAwayLimitSeconds = 60;
  static constexpr double kReplayTimeScale = 3.5;

  // The gate: true while no action runs.
  static inline bool msgConsumed = true;
  FRESH_PER_TEST(msgConsumed);

  // Ends the running action; the next queued one may start in the following frame.
  static void ConsumeMsg() { msgConsumed = true; }
  // Waits `time` game seconds, then ends the running action; run on the component that ends it.
  static platform::Routine ConsumeMessageAfterTime(float time);

  // Drops every queued action and opens the gate, since the running action's own end may never
  // come.
  void ClearQueue();
  void QueueAction(Action action);
  std::size_t QueuedActions() const { return MessageQueue.size(); }

  // Starts the turn timer of an absolute seat for 10 s of wall-clock time.
  void ActivateTimer(int seatNo, GamePlayTimerRequest requestType);
  void ResetPlayersKolvisaSign();
  void ResetChatCooldown();

  // Raised when a new hand is announced.
  platform::Event<> OnRoundComplete;

  // (Re)subscribes the handler to KolvisaUILayer::OnUIMessageChange, exactly once however often it
  // is called, and shows the chat panel.
  void PlayAgain();
  void OnUIMessageChangeHandler(int message);
  bool SubscribedToDecoder() const { return handlerToken_ != 0; }

  // Joining and the table around the queue.
  static void SendAttributionStartGameEvents();
  void RejoinGameSetup();
  void SetupThemeSettings();
  void SetupThemeSettings(int themeId);
  void UpdatePlayerSheesha(int seatNo);
  platform::Routine UpdateAllSheeshaAfterWait();
  void removeLoading();
  platform::Routine RemoveLoadingAfterWait();
  platform::Routine SetupTimeout();
  void AppPaused();
  void AppResumed();
  platform::Routine SpeedUpTime(float secondsToSpeedUp);
  void btnClicked(platform::Button* pressed);
  void ShowScoreboard();
  void ShowSettings();
  void UpdateBGFromDropbox();
  void ShowChatButtons();
  void HideChatButtons();
  void OnVoiceChatLogged();

  // Scene references of the table layout.
  platform::Ref<platform::SceneObject> PlayersObject;
  platform::Ref<platform::SceneObject> cardHolderGO;
  platform::Ref<platform::SceneObject> ScreenScoreObject;
  platform::Ref<platform::SceneObject> BetLblGameObject;
  platform::Ref<platform::SceneObject> playerPointHolder;
  platform::Ref<platform::SceneObject> kolvisaAnimStartPosGO;
  platform::Ref<platform::SceneObject> suitPanelGO;
  platform::Ref<GameplayInfoLabel> InfoLabel;
  platform::Ref<platform::SceneObject> chatPanel;
  platform::Ref<platform::Button> settingsBtn;
  platform::Ref<platform::Button> scoresBtn;
  platform::Ref<platform::Toggle> ChatBtn;
  platform::Ref<platform::Button> debugChangeBGBtn;
  platform::Ref<platform::SceneObject> LoadingScreen;
  platform::Ref<platform::Texture> BGTexture;
  platform::Ref<platform::SceneObject> SpeakerFeedback;
  platform::Ref<platform::Widget> LeftPanelWidget;
  platform::Ref<platform::Widget> TurnHistoryWidget;
  platform::Ref<platform::Widget> RightTweenStartWidget;
  platform::Ref<platform::Widget> RightTweenEndWidget;

  // The parts of the table, looked up on their scene objects when the screen is created.
  platform::Ref<CardsController> cardsController;
  platform::Ref<GamePlayTimer> Timer;
  platform::Ref<GamePlayScreenScores> ScreenScores;
  platform::Ref<::GamePlayBetting> GamePlayBetting;

  // Panels made by actions and removed by later ones.
  platform::Ref<platform::SceneObject> bettingPanelGO;
  platform::Ref<platform::SceneObject> otherPlayerPickSuitGO;
  platform::Ref<platform::SceneObject> burstCardGO;
  platform::Ref<platform::SceneObject> suitAnimGO;
  platform::Ref<platform::SceneObject> gameOverScreen;

  bool isNeedToShowAnimation = true;
  bool gameStarted = false;
  bool firstRound = true;
  bool reconnect = false;
  bool paidEntryFree = false;
  float appCloseTime = 0;

  bool BannerRunning() const { return !gameStartsAnimation.done(); }
  bool SetupTimeoutRunning() const { return !setupTimeoutRoutine.done(); }
  bool SpeedingUp() const { return !speedUpCoroutine.done(); }

 protected:
  void Awake() override;
  void Start() override;
  void Update() override;
  void OnDestroy() override;
  void OnApplicationPause(bool paused) override;

 private:
  // GamePlay.cpp: the actions of the message table.
  void HandleAtOnce(int message);
  platform::Routine BidRoutine(float delay, int seat, int minimum);
  platform::Routine GameStartsBanner(int seat);
  void PlayRequest(int seat, const std::string& suit);
  void SuitRequest(int seat);
  platform::Routine SuitDisplay();
  void BidShown(int seat, int bet);
  void GameOver();
  void NewHand();
  void TutorialPointerToFirstCard();
  void MarkTrump(int localSeat, const std::string& suit);
  void DestroyPanel(platform::Ref<platform::SceneObject>& panel);
  void Subscribe();
  void Unsubscribe();

  // GamePlayJoin.cpp.
  void FindTableParts();
  void JoinTable();
  void SendCasualJoin();
  void SendArenaJoin();
  void SendFriendlyJoin();
  void LayoutByAspectRatio();
  void OnGameStateTrue();
  void OnEntryFeePaid();
  void BootAfterAbsence();
  void StopSpeedUp();
  void UnsubscribeVoiceChat();
  void LoadLeagueBackground();

  std::deque<Action> MessageQueue;
  platform::EventToken handlerToken_ = 0;
  platform::EventToken voiceLoggedToken_ = 0;
  platform::RoutineHandle gameStartsAnimation;
  platform::RoutineHandle setupTimeoutRoutine;
  platform::RoutineHandle speedUpCoroutine;
  platform::RoutineHandle loadingCoverRoutine;
  // Unscaled seconds the set-up time-out has counted; it does not count while paused.
  double setupTimeoutElapsed_ = 0;
  bool appPaused_ = false;
};

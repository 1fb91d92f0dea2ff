// The visible part of the game-over screen ("GamePlay/GameOverScoreSheet_v2"): both teams with the
// winners on the left, the victory or defeat banner, the prizes flying in and counting up, the
// experience bar with its level-ups, and the OK, retry, play-again and leave buttons. It decides
// nothing about where the player goes: its events tell the game-over controller.
//
// The prize sequence's routines live in GameOverPrizeSequence.cpp.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "core/records/GameRecords.h"
#include "core/records/RoomRecords.h"
#include "platform/engine/Component.h"
#include "platform/engine/Event.h"
#include "platform/engine/Math.h"
#include "platform/engine/Object.h"
#include "platform/engine/Resources.h"
#include "platform/engine/Routine.h"

namespace platform {
class Button;
class Label;
class ParticleSystem;
class ProgressBar;
class SceneObject;
class Sprite;
class Texture;
class Transform;
class Tween;
}  // namespace platform

class GameOverPrizePanel;
class RankScreen;

class GameOverScreenView : public platform::Component {
 public:
  static constexpr double cAnimationTime = 1.0;
  static constexpr double cTrickleAnimationTime = 0.5;
  static constexpr const char* cExperienceProgressFormat = "{0} / {1}";

  // Raised with the view, once per press of the matching button.
  platform::Event<GameOverScreenView&> OnPlayAgainClickedEvent;
  platform::Event<GameOverScreenView&> OnLeaveClickedEvent;
  platform::Event<GameOverScreenView&> OnOkClickedEvent;
  platform::Event<GameOverScreenView&> OnRetryClickedEvent;

  // Set in the layout. The avatar template is a layout path.
  platform::ResourceRef<platform::Layout> playerProfilePrefab{"MenusPrefab/PlayerProfile"};
  // 0 and 1 in the winners' panel, 2 and 3 in the losers'.
  std::vector<platform::Ref<platform::SceneObject>> profilePivots;
  std::vector<platform::Ref<platform::Label>> profileNames;
  // One per pivot; child 0 carries the good-game button.
  std::vector<platform::Ref<platform::SceneObject>> interactionPanels;
  platform::Ref<platform::Sprite> _fadePanel;
  platform::Ref<platform::SceneObject> panelTeamW;
  platform::Ref<platform::SceneObject> panelTeamL;
  platform::Ref<platform::Texture> _victoryBgTexture;
  // Its width sizes the prize slots.
  platform::Ref<platform::Texture> _scorePanel;
  std::vector<platform::Ref<platform::Sprite>> _victorySprites;
  platform::Ref<platform::Sprite> _defeatSprite;
  platform::Ref<platform::Sprite> Winners;
  platform::Ref<platform::Sprite> Losers;
  platform::Ref<GameOverPrizePanel> _leaguePrize;
  platform::Ref<GameOverPrizePanel> _gamePrize;
  platform::Ref<GameOverPrizePanel> _sheeshaCoinsPrize;
  platform::Ref<GameOverPrizePanel> _experiencePrize;
  platform::Ref<GameOverPrizePanel> _itemPrize;
  platform::Ref<platform::Label> _levelLabel;
  platform::Ref<platform::Label> _rewardHeader;
  platform::Ref<platform::Label> _earnedExperienceLabel;
  platform::Ref<platform::ParticleSystem> _progressParticles;
  platform::Ref<platform::ProgressBar> _levelProgressBar;
  platform::Ref<platform::Button> _playAgainButton;
  platform::Ref<platform::Button> _leaveButton;
  platform::Ref<platform::Button> _okButton;
  platform::Ref<platform::Button> _retryButton;
  platform::Ref<platform::Label> _retryBtnLabel;
  platform::Ref<platform::Button> socialButton;
  // The atlas of item pictures, named by product id.
  std::string _genericAtlas2;
  // The ranking panel's layout.
  std::string rankScreenLayout = "GamePlay/RankScreen";

  // Called once by the controller on its first frame.
  void Initialize(bool showPlayAgain, bool isWinner, bool showRetry);
  // The retry label from the subscription's retries left; disabled at none.
  void UpdateRetryBtnLabel();
  // The video look of the retry button.
  void EnableRVRetryButton(bool isWin);
  void DisableRetryButton();
  // A VIP member: premium, an active subscription or VIP days left.
  static bool IsVip();

  // Once per player: the banner, then the request.
  void onGoodGame(int player, platform::Button* button, const std::string& name);
  void onAddFriend(const std::string& userName, platform::Button* button);
  void SendFriendRequest(const std::string& userName);
  void onSocialButtonClicked();

  void OnPlayAgainClicked();
  void OnLeaveClicked();
  void OnRetryClicked();
  void OnContinueClicked();

  bool showPlayAgain() const { return _showPlayAgain; }
  bool showRetry() const { return _showRetry; }
  bool isWinner() const { return _isWinner; }
  RankScreen* rankScreen() const;

  // The prize sequence.
  enum class Prize { League, Game, SheeshaCoins, Item, Experience };
  struct PlannedPrize {
    Prize slot = Prize::Experience;
    long amount = 0;
    bool isCrystal = false;
    float trickleShare = 1;
  };
  // Which slots show, in order, with their amounts.
  static std::vector<PlannedPrize> PrizePlan(const GameOverSheetBO& sheet, GameSettingsBO::GAME_MODE mode,
                                             bool isWinner);
  // The row of n slots in a panel `width` wide: the step and the x of each slot, ascending.
  static int PrizeSlotStep(int width, int count);
  static std::vector<float> PrizeSlotPositions(int width, int count);
  // Halves to even, as the count-up shows them.
  static long RoundHalfToEven(double value);
  // OK's distance from retry's: g = max(floor(w / 2), 330), 40 less on the 4:3 screen.
  static int ButtonGap(int parentWidth, bool ipad2Ratio);
  // Whether an interstitial is wanted after the prizes, for a draw 0..99.
  static bool WantsInterstitial(int draw);

  platform::Routine StartAnimation();
  platform::Routine ShowPanel(bool isWinner);
  platform::Routine PlayVictoryAnimation();
  platform::Routine PlayDefeatAnimation();
  void SetupPlayerPanelAnimation(platform::SceneObject* panel, float xOffset);
  platform::Routine SetPrize(GameOverPrizePanel* slot, long amount, bool isCrystal, const RewardBO* item,
                             float trickleShare, std::function<platform::Routine(long)> onValue,
                             std::function<platform::Routine()> followUp);
  void SetPrizeLayout(const std::vector<platform::Transform*>& slots);
  platform::Routine LabelTrickleAnimation(platform::Ref<platform::Label> label, long from, long to,
                                          double duration, std::function<platform::Routine(long)> onValue);
  platform::Routine OnExperienceProgressChanged(long gained);
  platform::Routine OnProgressChangeFinished();
  template <typename T>
  platform::Routine PlayAnimation(platform::Object* target, double duration, std::function<void()> finished,
                                  bool forward);
  platform::Routine PlayPathTweenAnimation(std::function<platform::Tween(std::function<void()>)> start);
  void PathTweenAnimationCallback(int slot);
  void PlayRewardAnimLoop(GameOverPrizePanel* slot);
  void FixGameOverBtnPosition(platform::Button* button, int right, int left);
  static void SendLevelGameAnalyticsEvent(int level);

  const LevelInfoBO& currentLevel() const { return _currentLevel; }
  bool sequenceFinished() const { return _sequenceFinished; }

 protected:
  void Start() override;
  void OnApplicationPause(bool paused) override;

 private:
  void OpenView();
  void FitToScreen();
  void Reset();
  void ShowExperience(long numerator, long denominator, float bar, int level);
  static void ShowBanner(const std::string& text, const std::string& name);

  bool _showPlayAgain = false;
  bool _showRetry = false;
  bool _isWinner = false;
  bool _sequenceFinished = false;
  std::vector<platform::Ref<GameOverPrizePanel>> _prizes;
  std::vector<std::vector<platform::Vector3>> _prizePaths;
  std::map<int, bool> _pathTweenCallbackResults;
  // Copies: the level table may be replaced while the sequence runs.
  LevelInfoBO _currentLevel;
  LevelInfoBO _previousLevel;
  LevelInfoBO _nextLevel;
  bool _hasLevels = false;
  long _currentExperience = 0;
  platform::Ref<RankScreen> _rankScreen;
  bool openInstagramApp = false;
};

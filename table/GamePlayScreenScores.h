// The score panel of the table screen: the target score, both partnerships' totals and tricks,
// the winning bid (bidder, amount, trump sign and a bar) on a right panel that slides in once a
// game, and the previous trick.
//
// "Blue" is always the player's own partnership: the server's values for seats 0 and 2 and for
// seats 1 and 3 trade places when the player sits on seat 1 or 3.
#pragma once

#include <string>
#include <vector>

#include "platform/engine/Component.h"
#include "platform/engine/Object.h"

namespace platform {
class Label;
class SceneObject;
class Sprite;
class Texture;
}  // namespace platform

class GamePlayScreenScores : public platform::Component {
 public:
  // One thirteenth: a bar is full at thirteen tricks.
  static constexpr float kSegment = 0.07692308F;
  static constexpr double kFillSeconds = 0.4;
  static constexpr double kSlideSeconds = 1;

  platform::Ref<platform::Label> totalScoreNeededLbl;
  platform::Ref<platform::Label> blueTotalScoreLbl;
  platform::Ref<platform::Label> redTotalScoreLbl;
  platform::Ref<platform::Sprite> redBetsFiller;
  platform::Ref<platform::Sprite> blueBetsFiller;
  platform::Ref<platform::Label> redRoundScoreLbl;
  platform::Ref<platform::Label> blueRoundScoreLbl;
  platform::Ref<platform::Sprite> handWinTargetFiller;
  platform::Ref<platform::Label> kolvisaBetAmountLbl;
  platform::Ref<platform::Sprite> kolvisaSprite;
  platform::Ref<platform::Label> kolvisaUsernameLbl;
  // By local seat.
  std::vector<platform::Ref<platform::Texture>> prevRoundCards;
  platform::Ref<platform::SceneObject> leftPanel;
  platform::Ref<platform::SceneObject> leftTweenStart;
  platform::Ref<platform::SceneObject> leftTweenEnd;
  platform::Ref<platform::SceneObject> rightPanel;
  platform::Ref<platform::SceneObject> rightTweenStart;
  platform::Ref<platform::SceneObject> rightTweenEnd;
  int redBet = 0;
  int blueBet = 0;
  bool hasTweenIn = false;

  void MasterReset();
  void UpdateKolvisa();
  void BetsUpdated();
  void UpdatePreviousRoundCards();
  void CurrentRoundScoreUpdate();
  void ResetRoundScore();
  void ResetBets();
  void ScoreUpdate();
  void ResetTotalScoreNeeded();
  void TotalScoreUpdate();
  void ResetTotalScore();
  static bool ShouldSwapScores();
  static std::string UsernameForSeat(int seatno);
  void TweenInPanels();
  // Puts the right panel at its hidden place.
  void HidePanels();
  // Tweens the bar's fill to `betAmount` thirteenths.
  void FillToSegment(platform::Sprite* sprite, int betAmount);

 protected:
  void Start() override;

 private:
  void HidePreviousTrick();
};

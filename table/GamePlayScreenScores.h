// The score panel of the table screen: the target score, both partnerships' totals and tricks, the
// winning bid and the previous trick.
//
// This form shows the totals and the tricks of the hand on its labels; the bars, the trump sign,
// the previous trick's pictures and the sliding right panel are not here.
#pragma once

#include "platform/engine/Component.h"
#include "platform/engine/Object.h"

namespace platform {
class Label;
}

class GamePlayScreenScores : public platform::Component {
 public:
  platform::Ref<platform::Label> totalScoreNeededLbl;
  platform::Ref<platform::Label> blueTotalScoreLbl;
  platform::Ref<platform::Label> redTotalScoreLbl;
  platform::Ref<platform::Label> blueRoundScoreLbl;
  platform::Ref<platform::Label> redRoundScoreLbl;
  platform::Ref<platform::Label> kolvisaBetAmountLbl;
  platform::Ref<platform::Label> kolvisaUsernameLbl;

  void MasterReset();
  void UpdateKolvisa();
  void BetsUpdated() {}
  void UpdatePreviousRoundCards() {}
  void CurrentRoundScoreUpdate();
  void ResetRoundScore();
  void ResetBets() {}
  void ScoreUpdate();
  void ResetTotalScoreNeeded();
  void ResetTotalScore();
  static bool ShouldSwapScores();

 protected:
  void Start() override;
};

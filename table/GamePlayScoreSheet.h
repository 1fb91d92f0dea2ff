// The score sheet of the finished hands: one row per hand with both running totals and what the
// hand added, under the names of both partnerships. The player's own partnership is always the
// first column, so its names stand over its own totals whatever seat the player holds. The rows
// scroll under the sheet's window (the layout's scroll view), so a long game keeps every hand.
#pragma once

#include "platform/engine/Component.h"
#include "platform/engine/Object.h"

namespace platform {
class Button;
class Label;
class SceneObject;
}  // namespace platform

class GamePlayScoreSheet : public platform::Component {
 public:
  static constexpr float kFirstRowY = 70;
  static constexpr float kRowStep = 40;

  platform::Ref<platform::Button> CloseBtn;
  platform::Ref<platform::SceneObject> ScoreScroller;
  platform::Ref<platform::Label> team1Lbl;
  platform::Ref<platform::Label> team2Lbl;

  void Close();

 protected:
  void Start() override;

 private:
  void FillRows();
  void FillTeams();
};

// The first-game tutorial. This holds its start at launch (it marks a member who has never started
// a game as at the tutorial's first step) and the calls of the screens on the road of that game:
// the step advance with its analytics, the next step's hand pointer and the hiding of the overlay.
// It has no tutorial screens yet: no overlay, dim layer, hand pointer or lifted objects are shown,
// so Hide has nothing to put back.
#pragma once

#include <string>
#include <vector>

#include "core/SingletonBase.h"
#include "platform/engine/Event.h"
#include "platform/engine/Math.h"
#include "platform/engine/Routine.h"

class TutorialManager : public SingletonBase<TutorialManager> {
 public:
  // One step of the guided first game; only the hand pointer's path is kept so far.
  struct TutorialStep {
    std::string Name;
    platform::Vector3 handInitialPosition;
    platform::Vector3 handFinalPosition;
  };

  std::vector<TutorialStep> tutorialSteps;
  // The step being shown.
  int _currentIndex = 0;
  // Set by every MoveNextStep: the step being shown is released.
  bool moveNextStep = false;

  // Waits for the home screen and the signed-in member's record, then starts the tutorial for a
  // member who has never started a game.
  static platform::Routine XStart();

  // Advances the game manager's tutorial state one step (none past the last) with its design event.
  void MoveNextStep();
  // The hand pointer's path of the step after the one shown; nothing without such a step.
  void ChangePosition(const platform::Vector3& initial, const platform::Vector3& final);
  // Hides the overlay; with nothing shown it ends at once.
  platform::Routine Hide();

 protected:
  // While active, every signed-in member id (a new guest's too) gets its own XStart.
  void OnEnable() override;
  void OnDisable() override;

 private:
  platform::EventToken memberIdToken_ = 0;
};

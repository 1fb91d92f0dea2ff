// The first-game tutorial. This holds its start at launch: it marks a member who has never
// started a game as at the tutorial's first step, but has no tutorial screens to show yet.
#pragma once

#include "core/SingletonBase.h"
#include "platform/engine/Routine.h"

class TutorialManager : public SingletonBase<TutorialManager> {
 public:
  // Waits for the home screen and the signed-in member's record, then starts the tutorial for a
  // member who has never started a game.
  static platform::Routine XStart();
};

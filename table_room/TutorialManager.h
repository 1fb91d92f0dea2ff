// The first-game tutorial: a member who has never started a game is guided from the home screen to
// his first card. The manager's object is a UI root of its own above the screens, carrying the dim
// layer, the hand pointer and the step text; each step lifts the objects the player should touch
// from their screen onto this root, above the dim, and puts them back when it is hidden.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/SingletonBase.h"
#include "platform/engine/Event.h"
#include "platform/engine/Math.h"
#include "platform/engine/Object.h"
#include "platform/engine/Routine.h"

namespace platform {
class Label;
class Sprite;
class TweenAlpha;
class TweenPosition;
}  // namespace platform

class TutorialManager : public SingletonBase<TutorialManager> {
 public:
  // One step of the guided first game, as the scene writes it.
  struct TutorialStep {
    // Names the stored flag "TUTORIAL_STEP_" + Name that marks the step as shown.
    std::string Name;
    // Names of the active objects lifted above the dim layer.
    std::vector<std::string> itemsToPull;
    platform::Vector3 handInitialPosition;
    platform::Vector3 handFinalPosition;
    float handZRotation = 0;
    bool dim = false;
    // A localisation key; empty shows no text.
    std::string textStep;
    platform::Vector3 textPosition;
  };
  struct ItemsToPull {
    platform::Ref<platform::SceneObject> obj;
    platform::Ref<platform::SceneObject> objOriginalRoot;
    platform::Ref<platform::SceneObject> objOriginalParent;
  };

  // Scene values.
  int initialIndex = 0;
  platform::Ref<platform::Label> labelStep;
  platform::Ref<platform::Sprite> hand;
  platform::Ref<platform::TweenPosition> handTweenPosition;
  platform::Ref<platform::TweenAlpha> backgroundTweenAlpha;
  std::vector<TutorialStep> tutorialSteps;
  std::string _howToPlayVideoClip;
  std::string _howToPlayARVideoClip;

  // The step being shown.
  int _currentIndex = 0;
  // Set by every MoveNextStep: the step being shown is released.
  bool moveNextStep = false;
  // The objects lifted by the step being shown; none before the first tutorial start.
  std::optional<std::vector<ItemsToPull>> _itemsToPulls;

  static constexpr std::string_view kStepFlagPrefix = "TUTORIAL_STEP_";
  static std::string StepFlagKey(std::string_view stepName);

  // Waits for the home screen and the signed-in member's record, then starts the tutorial for a
  // member who has never started a game. A run that finds a tutorial under way changes nothing.
  static platform::Routine XStart();
  // Offers the how-to-play popup once per member, or starts the steps at once.
  platform::Routine StartTutorial();

  // Advances the game manager's tutorial state one step (none past the last) with its design event,
  // and releases the step being shown.
  void MoveNextStep();
  // The hand pointer's path of the step after the one shown; nothing without such a step.
  void ChangePosition(const platform::Vector3& initial, const platform::Vector3& final);
  // Hides the overlay and puts the lifted objects back; some callers wait for its end (two frames
  // once a tutorial started, at once before).
  platform::Routine Hide();

  // Whether the step sequence is running.
  bool stepsRunning() const { return stepsRunning_; }

 protected:
  // While active, every signed-in member id (a new guest's too) gets its own XStart.
  void OnEnable() override;
  void OnDisable() override;

 private:
  // A design event, and the same name as an app event once that service is ready.
  static void SendEvent(std::string_view name);
  void PlayTutorialVideo();
  void ShowReplayDialog();
  // Starts the step sequence unless it runs already.
  void StartSteps();
  platform::Routine StartTutorialSteps();
  // The hand, the text and the lift's inert screen of a step whose objects are lifted.
  void ShowStep(const TutorialStep& step, int index, const std::vector<ItemsToPull>& found);
  // The steps stand for the tutorial states in order: the step at index i for state i + 1.
  static bool StepIsCurrent(int index);
  // The game has moved past the step's state, or the tutorial has ended.
  static bool StepIsOver(int index);
  // Past the home screen's step, the back key does nothing while a step is shown.
  void KeepBackKey(bool keep);
  platform::Routine FadeIn();
  void ShowStepText(const TutorialStep& step, int index);
  static void RefreshLifted(const std::vector<ItemsToPull>& items);

  // The step label's size as the scene gives it, which a 4:3 screen changes for some steps.
  std::optional<std::pair<int, int>> labelSize_;
  platform::EventToken memberIdToken_ = 0;
  platform::RoutineHandle fadingCo;
  bool stepsRunning_ = false;
};

// How a screen that opens inside the home screen hides, shows and animates itself while
// ScreenTransitionSystem passes from one such screen to another. Each taking-part screen carries
// one of these kinds on its root.
#pragma once

#include <optional>
#include <vector>

#include "platform/engine/Component.h"
#include "platform/engine/Math.h"
#include "platform/engine/Object.h"
#include "platform/engine/Routine.h"

namespace platform {
class Panel;
}

class BaseTransition : public platform::Component {
 public:
  // The screen's root panel.
  platform::Ref<platform::Panel> basePanel;
  static constexpr double IN_TIME = 0.25;
  static constexpr double OUT_TIME = 0.25;

  // The screen's in- and out-animation, each run on this screen.
  virtual platform::Routine In() = 0;
  virtual platform::Routine Out() = 0;
  // The screen's panel transparent; a second pass of an earlier Show no longer comes.
  virtual void Hide();
  // The screen's panel visible and redrawn now and once more 0.2 s later, when layouts that
  // settle over the first frames have settled.
  virtual void Show();

 private:
  void Redraw();
  platform::Routine RedrawLater();

  platform::RoutineHandle redrawLater_;
};

// Shows and hides without animating.
class DefaultTransition : public BaseTransition {
 public:
  platform::Routine In() override;
  platform::Routine Out() override;
};

// Slides the screen's top bars in from above and its bottom bars in from below, and out the
// same ways.
class TopBottomTransition : public BaseTransition {
 public:
  std::vector<platform::Ref<platform::SceneObject>> topObjects;
  std::vector<platform::Ref<platform::SceneObject>> bottomObjects;
  // In the units of a screen two units high, the scale the screens were drawn for; our world unit
  // is a screen pixel, so the distance moved is MOVE_AMOUNT half screen heights.
  static constexpr float MOVE_AMOUNT = 0.8f;

  platform::Routine In() override;
  platform::Routine Out() override;

  // The world distance a bar moves on this screen.
  static float MoveDistance();

 private:
  struct Bar {
    platform::Ref<platform::SceneObject> object;
    float direction = 1;  // +1 top, -1 bottom
  };
  std::vector<Bar> Bars() const;
  // Where each bar rests on screen: the position it slid out from, so a screen that comes back
  // after sliding out lands where it was rather than one move further away.
  platform::Vector3 RestPosition(const platform::SceneObject& bar);

  std::vector<std::pair<platform::Ref<platform::SceneObject>, platform::Vector3>> outFrom_;
};

class ArenaScreenTransition : public TopBottomTransition {};
class GameSelectionTransition : public TopBottomTransition {};

// A top-bottom screen whose particle effects stay off while it is hidden and come on when shown.
class LevelSelectorTransition : public TopBottomTransition {
 public:
  std::vector<platform::Ref<platform::SceneObject>> particleSystems;

  // Registers a particle effect object and switches it off until the next Show.
  void ParticleSystemsCreated(platform::SceneObject& particles);
  // The layout's particle effects, each registered as above.
  void SetParticleSystems(const std::vector<platform::Ref<platform::SceneObject>>& objects);
  void Show() override;
};

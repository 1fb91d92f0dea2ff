// The shared animation presets of the interface: the move in and out of every dialog and popup,
// and the attention loops of labels and buttons.
#pragma once

#include "platform/engine/Math.h"
#include "platform/widgets/tween/Easing.h"
#include "platform/widgets/tween/Tween.h"

namespace platform {
class SceneObject;
}

// A component the move-out preset ends on: its object is removed once it has slid away.
class DestroyAfterAnimTarget {
 public:
  virtual ~DestroyAfterAnimTarget() = default;
  virtual void DestroyAfterAnim() = 0;
};

class UIAnims {
 public:
  // One preset move.
  struct MoveParams {
    platform::Vector3 position;
    // The position is local (else a world point).
    bool local = false;
    double time = 0;
    platform::Ease easetype = platform::Ease::Linear;
    // Dialogs move even while the game is slowed or paused through the time scale.
    bool ignoreTimeScale = true;
    // At the end, DestroyAfterAnim on every DestroyAfterAnimTarget of the moved object.
    bool destroyAfterAnim = false;
  };

  // To the world point (0, 0, 0) in 0.36 s, ease-out-back.
  static inline const MoveParams tweenInParams{{0, 0, 0}, false, 0.36, platform::Ease::BackOut, true, false};
  // To the local point (0, 780, 0) in 0.36 s, ease-in-back, then DestroyAfterAnim.
  static inline const MoveParams tweenOutParams{{0, 780, 0}, true, 0.36, platform::Ease::BackIn, true, true};

  // Moves the object as the preset says.
  static platform::Tween MoveTo(platform::SceneObject& target, const MoveParams& params);

  // Scale to 1.3 in 0.25 s and back, for ever.
  static platform::Tween BounceObject(platform::SceneObject& target);
  // Alpha to 0 in 1 s and back, for ever, ease-in-quad.
  static platform::Tween FadeBounce(platform::SceneObject& target);
  // Alpha to 1 in 1 s, ending a fade bounce (any fade of the object stops where it is).
  static platform::Tween UnFadeBounce(platform::SceneObject& target);
};

// The opening and closing move that every dialog shares: the dimmed background fades while the
// panel slides with the presets of UIAnims.
#pragma once

namespace platform {
class SceneObject;
}

class DialogueSlide {
 public:
  static constexpr double kFadeSeconds = 0.25;

  // The background from clear to its full alpha while the panel moves in.
  static void In(platform::SceneObject* bg, platform::SceneObject* panel);
  // The background back to clear while the dialog's own root moves out; the move ends in the
  // root's DestroyAfterAnim.
  static void Out(platform::SceneObject* bg, platform::SceneObject& root);
  // The background back to clear while only the panel moves out; the move ends in the root's
  // DestroyAfterAnim.
  static void Out(platform::SceneObject* bg, platform::SceneObject* panel, platform::SceneObject& root);
};

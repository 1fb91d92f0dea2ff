// What the core asks of the dialogs and the video player built above it.
#pragma once

#include <functional>
#include <string_view>

namespace platform {
class SceneObject;
}

class DialogsLink {
 public:
  static constexpr std::string_view kName = "DialogsLink";
  virtual ~DialogsLink() = default;

  // Shows the exit dialog ("INFO" / "EXIT_GAME", OK and CANCEL, closing on any button) and gives
  // its scene object; `onOk` runs on OK.
  virtual platform::SceneObject* ShowExitDialog(std::function<void()> onOk) = 0;
  // Plays a video clip on `host`: controls hidden, skip by a tap, camera depth 5, no analytics
  // prefix; `onStart` when it shows, `onComplete` when it ends.
  virtual void PlayIntroVideo(platform::SceneObject& host, std::string_view clip,
                              std::function<void()> onStart, std::function<void()> onComplete) = 0;
  // Shows a one-button dialog: the localised `titleKey` and `messageKey` and OK, closing on it.
  virtual void ShowInfoDialog(std::string_view titleKey, std::string_view messageKey) = 0;
};

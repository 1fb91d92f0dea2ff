// What the core asks of the dialogs and the video player built above it.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "core/links/PopupButton.h"

namespace platform {
class RemoteConfig;
class SceneObject;
}  // namespace platform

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
  // Plays a tutorial clip on `host`: controls shown, no skip by a tap, camera depth 2, `prefix` as
  // the analytics prefix of its events; `onStart` when it shows, `onComplete` when it ends.
  virtual void PlayTutorialVideo(platform::SceneObject& host, std::string_view clip, std::string_view prefix,
                                 std::function<void()> onStart, std::function<void()> onComplete) = 0;
  // Shows a one-button dialog: the localised `titleKey` and `messageKey` and OK, closing on it.
  virtual void ShowInfoDialog(std::string_view titleKey, std::string_view messageKey) = 0;
  // The same dialog with texts already localised and formatted (an empty title shows none).
  virtual void ShowMessageDialog(std::string title, std::string message) = 0;
  // Adds the popup layout `layout` (one whose root holds a popup of the picture-and-two-buttons
  // kind) under the UI root tagged "DialogueUI" and starts it on the picture at `url`; gives its
  // scene object, or null with a log line when there is no root or the layout holds no popup.
  virtual platform::SceneObject* OpenBasePopup(std::string_view layout, std::string url, PopupButton btn1,
                                               PopupButton btn2) = 0;
  // Which of the how-to-play popup's two looks each button takes (0 the normal button, 1 the
  // alternative); nothing for an object without that popup.
  virtual void ChangeHowToPlayButtonType(platform::SceneObject& popup, int btn1Type, int btn2Type) = 0;
  // ABTest::ApplyRemoteValues: the shop's A/B switch from the configuration's active values.
  virtual void ApplyABTestRemoteValues(platform::RemoteConfig& config) = 0;
  // Shows the maintenance dialog: `title` and `message` as given (already localised), RETRY then
  // CONTACT, closing on either, its close button hidden; `onRetry` and `onContact` run on their
  // buttons. Gives its scene object, or null when no dialog could be made.
  virtual platform::SceneObject* ShowMaintenanceDialog(std::string title, std::string message,
                                                       std::function<void()> onRetry,
                                                       std::function<void()> onContact) = 0;
  // Adds the opt-in popup "MenusPrefab/OptinPopup" under the UI root tagged "DialogueUI" and starts
  // it on the picture at `url`, each button shown only when its `enabled` holds; `display` is the
  // moment it is meant for ("ads" replays the last rewarded video after the player's answer).
  // Gives its scene object, or null with a log line.
  virtual platform::SceneObject* OpenOptinPopup(std::string url, PopupButton btn1, PopupButton btn2,
                                                std::string display) = 0;
  // Slides out and destroys a dialog that one of the calls above gave; nothing for another object.
  virtual void CloseDialog(platform::SceneObject& dialog) = 0;
};

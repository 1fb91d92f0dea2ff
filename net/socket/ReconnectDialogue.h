// The connecting dialog of the game socket: a dimmed background and a panel with a title, a
// message and either a turning spinner (an attempt is under way) or the reconnect button (the
// attempt failed). It is the root component of the layout "MenusPrefab/ReconnectPopup", lives under
// the UI root tagged "DialogueUI" and destroys itself at the end of its slide-out.
#pragma once

#include <string>
#include <string_view>

#include "platform/engine/Component.h"
#include "platform/engine/Event.h"
#include "platform/engine/Object.h"
#include "ui/widgets/UIAnims.h"

namespace platform {
class Button;
class Label;
}  // namespace platform

class ReconnectDialogue : public platform::Component, public DestroyAfterAnimTarget {
 public:
  static constexpr double kFadeSeconds = 0.25;
  static constexpr float kSpinnerDegreesPerFrame = -7;
  static constexpr std::string_view kWelcomeTitleKey = "TXT_WELCOME_POPUP_WAITING";
  static constexpr std::string_view kReconnectingTitleKey = "TXT_RECONNECTING_TITLE";

  // Set in the layout.
  platform::Ref<platform::SceneObject> bg;
  platform::Ref<platform::SceneObject> parentObj;
  platform::Ref<platform::Label> titleLbl;
  platform::Ref<platform::Label> messageLbl;
  platform::Ref<platform::Label> RtlMessage;
  platform::Ref<platform::SceneObject> spinner;
  platform::Ref<platform::Button> reconnectButton;
  platform::Ref<platform::Label> reconnectButtonLbl;
  std::string reconnectButtonKey = "RECONNECT";

  // The player pressed the reconnect button.
  platform::Event<> OnButtonPressed;

  // A new dialog under the first UI root tagged "DialogueUI", shown at once; the first connection
  // of a run carries the welcome title, a later outage the reconnecting one. Null, with a log line,
  // when there is no such root or the layout does not build.
  static ReconnectDialogue* CreateDialogue(bool initialConnection);

  // An attempt is under way: the waiting title of this outage, never the error title.
  void ShowSpinner();
  // The attempt failed: the error title and the reconnect button.
  void ShowButton();
  // Fades and slides out, then destroys the dialog; a second request changes nothing.
  void RemoveDialogue();
  void DestroyAfterAnim() override;
  bool isClosing() const { return closing_; }

 protected:
  void Awake() override;
  void Update() override;

 private:
  void Show(bool initialConnection);
  void OnReconnectClicked();

  std::string_view waitingTitleKey_ = kReconnectingTitleKey;
  bool closing_ = false;
};

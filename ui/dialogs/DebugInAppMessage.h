// The developer panel: a server-defined dialog pasted as JSON, rewarded videos and interstitials
// with and without a placement, the click blocker, and the opt-in and consent popups. Only the
// developer scene "DeveloperTools" holds it; the scene binds its buttons.
#pragma once

#include <array>
#include <utility>
#include <vector>

#include "platform/engine/Component.h"
#include "platform/engine/Event.h"
#include "platform/engine/Object.h"

namespace platform {
class Button;
class InputField;
class Label;
}  // namespace platform

class DebugInAppMessage : public platform::Component {
 public:
  // Placement names typed on the panel.
  platform::Ref<platform::InputField> InterstitialPlacement, RewardedVideoPlacement;
  // The click blocker's button label.
  platform::Ref<platform::Label> EnableColliders;
  // The click blocker's state: the panel's parent is active while it is true.
  bool col = true;

  // The panel's buttons, one per operation; a button the scene leaves out is not bound.
  platform::Ref<platform::Button> showButton, showInterstitialButton, showInterstitialWithPlacementButton,
      showRewardedVideoButton, showRewardedVideoWithPlacementButton, disableClicksButton, showOptinButton,
      showGDPRButton;

  struct ButtonBinding {
    platform::Ref<platform::Button> DebugInAppMessage::*button;
    void (DebugInAppMessage::*operation)();
  };
  static const std::array<ButtonBinding, 8> kButtons;

  // The clipboard's text as an in-app dialog definition opens that dialog; any other text is
  // ignored without a word.
  void Show();
  void ShowInterstitial();
  void ShowInterstitialWithPlacement();
  void ShowRewardedVideo();
  // Prints the placement only; it requests no video.
  void ShowRewardedVideoWithPlacement();
  void DisableClicks();
  void ShowOptin();
  void ShowGDPR();

 protected:
  void Start() override;
  void OnDestroy() override;

 private:
  std::vector<std::pair<platform::Ref<platform::Button>, platform::EventToken>> bound_;
};

// The developer scene's stand-in for copying text on a device, which this machine's clipboard
// cannot take from outside the client: the text submitted in its field goes to the clipboard.
class ClipboardEntry : public platform::Component {
 public:
  platform::Ref<platform::InputField> input;

 protected:
  void Start() override;
  void OnDestroy() override;

 private:
  platform::EventToken submitToken_ = 0;
};

/*
 * Drives a debug panel whose buttons open dialogs, request ads and switch a parent object on and
 * off. Start walks the kButtons table and binds each button that is present to its member
 * function, keeping the tokens in bound_ so that OnDestroy can unbind them. ClipboardEntry works
 * alongside it through the system clipboard: text submitted in its input field is put there, and
 * Show later parses the clipboard's text as a dialog definition.
 */
#include "ui/dialogs/DebugInAppMessage.h"

#include <optional>
#include <string>
#include <string_view>

#include "core/records/AdsPlacement.h"
#include "platform/engine/Console.h"
#include "platform/engine/Registry.h"
#include "platform/engine/SceneObject.h"
#include "platform/vendor/Clipboard.h"
#include "platform/vendor/Vendor.h"
#include "platform/widgets/Button.h"
#include "platform/widgets/InputField.h"
#include "platform/widgets/Label.h"
#include "services/AdsManager.h"
#include "services/RemoteConfigurationManager.h"
#include "ui/dialogs/InAppDialogBox.h"

namespace {

// A field that is not set reads as empty text, so callers can log it without a check.
std::string ValueOf(const platform::Ref<platform::InputField>& field) {
  return field ? field->value() : std::string();
}

// A popup the remote configuration defines; nothing can be opened from a record it lacks.
template <typename Config>
void OpenConfigured(const std::optional<Config>& config, std::string_view popup) {
  if (!config) {
    platform::Console::Log("[DebugInAppMessage] the remote configuration holds no " + std::string(popup) +
                           " popup; none is shown");
    return;
  }
  config->DisplayDialog();
}

}  // namespace

// Each row pairs a button member with the operation it triggers, so a new button needs only a row
// here and a larger count. The count must match the rows: a larger one would leave empty bindings
// at the end, which Start would still go through.
const std::array<DebugInAppMessage::ButtonBinding, 8> DebugInAppMessage::kButtons{{
    {&DebugInAppMessage::showButton, &DebugInAppMessage::Show},
    {&DebugInAppMessage::showInterstitialButton, &DebugInAppMessage::ShowInterstitial},
    {&DebugInAppMessage::showInterstitialWithPlacementButton,
     &DebugInAppMessage::ShowInterstitialWithPlacement},
    {&DebugInAppMessage::showRewardedVideoButton, &DebugInAppMessage::ShowRewardedVideo},
    {&DebugInAppMessage::showRewardedVideoWithPlacementButton,
     &DebugInAppMessage::ShowRewardedVideoWithPlacement},
    {&DebugInAppMessage::disableClicksButton, &DebugInAppMessage::DisableClicks},
    {&DebugInAppMessage::showOptinButton, &DebugInAppMessage::ShowOptin},
    {&DebugInAppMessage::showGDPRButton, &DebugInAppMessage::ShowGDPR},
}};

void DebugInAppMessage::Start() {
  const platform::Ref<DebugInAppMessage> self(this);
  for (const ButtonBinding& binding : kButtons) {
    const platform::Ref<platform::Button>& button = this->*binding.button;
    // A panel may leave out some of the buttons; their operations are then simply not bound.
    if (!button) continue;
    const auto operation = binding.operation;
    // The handler is added beside those already on the button, and its token is stored with the
    // button so that only this handler is removed later. The operation is copied into the handler,
    // and `self` is tested because a press may come after the panel is gone.
    bound_.emplace_back(button, button->onClick.Add([self, operation] {
      if (self) (self.get()->*operation)();
    }));
  }
}

void DebugInAppMessage::OnDestroy() {
  for (auto& [button, token] : bound_)
    if (button) button->onClick.Remove(token);
  bound_.clear();
}

void DebugInAppMessage::Show() {
  const auto clipboard = platform::Vendor<platform::Clipboard>::Get();
  if (!clipboard) return;
  // Text that gives no definition ends the operation before a dialog is created, so bad clipboard
  // content leaves no empty dialog behind.
  const std::optional<InAppDialogBox::InAppDialogBoxDefinition> definition =
      InAppDialogBox::InAppDialogBoxDefinition::FromJson(clipboard->GetText());
  if (!definition) return;
  InAppDialogBox* dialog = InAppDialogBox::CreateDialogue(-1);
  if (!dialog) return;
  // The dialog is filled from the definition before it is opened.
  dialog->Setup(*definition, std::nullopt);
  dialog->Open();
}

void DebugInAppMessage::ShowInterstitial() {
  platform::Console::Log("Show interstitial");
  AdsManager::LoadInterstitial();
  AdsManager::ShowInterstitial("default");
}

void DebugInAppMessage::ShowInterstitialWithPlacement() {
  AdsManager::LoadInterstitial();
  platform::Console::Log("Show interstitial: " + ValueOf(InterstitialPlacement));
}

void DebugInAppMessage::ShowRewardedVideo() {
  platform::Console::Log("Show rewarded video");
  AdsManager::ShowRV(AdsPlacement::freecoins, 100);
}

void DebugInAppMessage::ShowRewardedVideoWithPlacement() {
  platform::Console::Log("Show rewarded video: " + ValueOf(RewardedVideoPlacement));
}

void DebugInAppMessage::DisableClicks() {
  // The new state drives both the parent and the caption, and the caption names what the next
  // press will do: from true, a press makes `col` false, deactivates the parent and shows "Enable
  // Clicks".
  col = !col;
  if (platform::SceneObject* parent = object().parent()) parent->SetActive(col);
  if (EnableColliders) EnableColliders->SetText(col ? "Disable Clicks" : "Enable Clicks");
}

void DebugInAppMessage::ShowOptin() {
  OpenConfigured(RemoteConfigurationManager::OPTIN_POPUP_CONFIG, "opt-in");
}

void DebugInAppMessage::ShowGDPR() {
  OpenConfigured(RemoteConfigurationManager::GDPR_POPUP_CONFIG, "consent");
}

void ClipboardEntry::Start() {
  if (!input) return;
  // The handler captures nothing from this component, so it needs no check that the component
  // still exists. The clipboard is looked up at each submission, and the text is dropped if there
  // is none.
  submitToken_ = input->onSubmit.Add([](const std::string& text) {
    if (const auto clipboard = platform::Vendor<platform::Clipboard>::Get()) clipboard->SetText(text);
  });
}

void ClipboardEntry::OnDestroy() {
  // Zero stands for no handler bound, which is the case when Start found no input; resetting it
  // makes a second call do nothing.
  if (input && submitToken_ != 0) input->onSubmit.Remove(submitToken_);
  submitToken_ = 0;
}

REGISTER_COMPONENT(DebugInAppMessage, InterstitialPlacement, RewardedVideoPlacement, EnableColliders, col,
                   showButton, showInterstitialButton, showInterstitialWithPlacementButton,
                   showRewardedVideoButton, showRewardedVideoWithPlacementButton, disableClicksButton,
                   showOptinButton, showGDPRButton);
REGISTER_COMPONENT(ClipboardEntry, input);

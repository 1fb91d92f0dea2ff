/*
 * Shows the connection dialog and moves it between its waiting and failed states. CreateDialogue
 * builds it from the layout and calls Show, which picks the waiting title; ShowSpinner and
 * ShowButton then switch the texts, button and spinner, and RemoveDialogue animates it out before
 * destroying it. The dialog does not reconnect by itself: a click is passed on through
 * OnButtonPressed.
 */
#include "net/socket/ReconnectDialogue.h"

#include "core/GameManager.h"
#include "platform/engine/Console.h"
#include "platform/engine/Registry.h"
#include "platform/engine/Resources.h"
#include "platform/engine/Scene.h"
#include "platform/engine/SceneObject.h"
#include "platform/text/ArabicShaper.h"
#include "platform/text/Localization.h"
#include "platform/widgets/Button.h"
#include "platform/widgets/Label.h"
#include "platform/widgets/OptionalRefs.h"
#include "platform/widgets/Widget.h"
#include "platform/widgets/tween/Tween.h"

REGISTER_COMPONENT(ReconnectDialogue, bg, parentObj, titleLbl, messageLbl, RtlMessage, spinner,
                   reconnectButton, reconnectButtonLbl, reconnectButtonKey);

namespace {

// Plain labels get Arabic already shaped for display; the right-to-left label shapes its own.
std::string Shown(std::string_view key) {
  return GameManager::ArabicFix(platform::Localization::Get(key));
}

// The start value is set at once so the fade doesn't begin from whatever alpha the layout has.
// Ignoring the time scale lets it run while game time is stopped.
void FadeBackground(const platform::Ref<platform::SceneObject>& bg, float from, float to) {
  if (!bg) return;
  auto* widget = bg->GetComponent<platform::Widget>();
  if (!widget) return;
  widget->SetAlpha(from);
  platform::Tweens::Fade(*widget, to, ReconnectDialogue::kFadeSeconds).SetIgnoreTimeScale();
}

}  // namespace

// Returns null when the root, the layout or its component is missing, so callers must test the
// result.
ReconnectDialogue* ReconnectDialogue::CreateDialogue(bool initialConnection) {
  platform::SceneObject* root = platform::Scene::FindWithTag("DialogueUI");
  if (!root) {
    platform::Console::Warning("[ReconnectDialogue] no UI root tagged \"DialogueUI\"; no dialog shown");
    return nullptr;
  }
  platform::SceneObject* instance = platform::Resources::Instantiate("MenusPrefab/ReconnectPopup", root);
  if (!instance) return nullptr;
  auto* dialog = instance->GetComponent<ReconnectDialogue>();
  if (!dialog) {
    platform::Console::Error(
        "[ReconnectDialogue] the layout \"MenusPrefab/ReconnectPopup\" has no ReconnectDialogue");
    // The instance already hangs under the UI root and would stay there without anything to
    // control it.
    platform::Destroy(instance);
    return nullptr;
  }
  dialog->Show(initialConnection);
  return dialog;
}

void ReconnectDialogue::Awake() {
  if (reconnectButton) {
    // The handler belongs to the button, so it holds a reference it can test instead of a bare
    // this, in case a click comes after the dialog is gone.
    platform::Ref<ReconnectDialogue> self(this);
    reconnectButton->onClick.Add([self] {
      if (self) self->OnReconnectClicked();
    });
  }
  SetText(reconnectButtonLbl, Shown(reconnectButtonKey));
}

void ReconnectDialogue::Show(bool initialConnection) {
  FadeBackground(bg, 0, 1);
  if (parentObj) UIAnims::MoveTo(*parentObj, UIAnims::tweenInParams);
  // Titling an attempt that is still under way "Error" told the player it had failed already.
  waitingTitleKey_ = initialConnection ? kWelcomeTitleKey : kReconnectingTitleKey;
  SetText(titleLbl, Shown(waitingTitleKey_));
}

// Sets the title again because ShowButton replaces it with the error title; the key stored by Show
// brings back the right one for a first connection or a reconnect.
void ReconnectDialogue::ShowSpinner() {
  SetText(titleLbl, Shown(waitingTitleKey_));
  SetText(messageLbl, Shown("RECONNECTING_PROGRESS"));
  // The failure text of the last attempt may still stand in the right-to-left label.
  SetText(RtlMessage, "");
  if (reconnectButton) reconnectButton->object().SetActive(false);
  SetActive(spinner, true);
}

void ReconnectDialogue::ShowButton() {
  SetText(titleLbl, Shown("ERROR"));
  // Fetched without Shown, since the right-to-left branch does its own shaping and must start from
  // unshaped text. One label gets the message and the other is emptied, so an earlier text cannot
  // remain beside it.
  const std::string message = platform::Localization::Get("RECONNECTING");
  if (platform::ArabicShaper::ContainsArabic(message)) {
    // The label stands in for a right-to-left text element, which shapes what it is given.
    SetText(RtlMessage, platform::ArabicShaper::Shape(message));
    SetText(messageLbl, "");
  } else {
    SetText(messageLbl, message);
    SetText(RtlMessage, "");
  }
  if (reconnectButton) reconnectButton->object().SetActive(true);
  SetActive(spinner, false);
}

void ReconnectDialogue::RemoveDialogue() {
  // A second call while the dialog is sliding out would restart the fade and the move, so it ends
  // here.
  if (closing_ || IsMarkedForDestroy()) return;
  closing_ = true;
  FadeBackground(bg, 1, 0);
  // Without a panel there is no slide whose end could trigger the removal, so the dialog goes
  // immediately.
  if (!parentObj) {
    DestroyAfterAnim();
    return;
  }
  // The panel slides, but the whole dialog goes when it has slid away.
  UIAnims::MoveParams out = UIAnims::tweenOutParams;
  // Changed on a local copy, which leaves the shared tweenOutParams as they are for other users.
  out.destroyAfterAnim = false;
  platform::Ref<ReconnectDialogue> self(this);
  UIAnims::MoveTo(*parentObj, out).OnComplete([self] {
    if (self) self->DestroyAfterAnim();
  });
}

void ReconnectDialogue::DestroyAfterAnim() {
  // The object may have been marked for destruction by someone else during the slide.
  if (!object().IsMarkedForDestroy()) platform::Destroy(&object());
}

void ReconnectDialogue::Update() {
  // The angle is fixed per frame, so the spinner's speed follows the frame rate; a hidden spinner
  // is left alone.
  if (spinner && spinner->activeInHierarchy())
    spinner->transform().Rotate(platform::Vector3{0, 0, kSpinnerDegreesPerFrame});
}

void ReconnectDialogue::OnReconnectClicked() {
  if (OnButtonPressed.HasSubscribers()) OnButtonPressed.Raise();
}

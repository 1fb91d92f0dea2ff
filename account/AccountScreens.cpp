/*
 * Helpers that account screens call to measure panels, read inputs and show one-button notices.
 * ShowFailed goes through ShowNotice, which creates the dialog, attaches the answer to its buttons
 * and only then shows it. Nothing here keeps state between calls apart from one constant empty
 * string.
 */
#include "account/AccountScreens.h"

#include "core/GameManager.h"
#include "platform/engine/Scene.h"
#include "platform/engine/SceneObject.h"
#include "platform/text/Localization.h"
#include "platform/widgets/InputField.h"
#include "platform/widgets/Panel.h"
#include "services/GAManager.h"
#include "ui/dialogs/GenericDialogueBox.h"

namespace account_screens {

float PanelWidth(const platform::SceneObject& object) {
  if (const auto* panel = object.GetComponent<platform::Panel>()) {
    const float w = panel->localClipRect().width();
    // A clip width of zero or less counts as no panel, so the result is always positive.
    if (w > 0) return w;
  }
  return 1920;
}

const std::string& TextOf(const platform::Ref<platform::InputField>& field) {
  // Static because a reference to it is returned; a local string would dangle.
  static const std::string kNone;
  const platform::InputField* f = field.get();
  return f ? f->value() : kNone;
}

void DestroyLoading() {
  if (platform::SceneObject* loading = platform::Scene::FindWithTag("Loading")) platform::Destroy(loading);
}

void ClickSound(std::string_view designEvent) {
  GAManager::DesignEvent(designEvent);
  GameManager::PlayClickSound();
}

platform::SceneObject* TopRoot(platform::SceneObject& object) {
  return &object.Topmost();
}

GenericDialogueBox* ShowNotice(std::string_view titleKey, const std::string& message, Answer button,
                               const std::function<void(GenericDialogueBox&)>& onAnswer) {
  GenericDialogueBox* dialog = GenericDialogueBox::CreateDialogue(true, -1);
  if (!dialog) return nullptr;
  // Picks both the event to wire and the button to show, so the visible button is the one that
  // answers.
  const bool ok = button == Answer::Ok;
  (ok ? dialog->OKClickEvent : dialog->CloseClickEvent).Add(onAnswer);
  dialog->QuitClickEvent.Add(onAnswer);
  dialog->DialogueShow(platform::Localization::Get(titleKey), message,
                       {ok ? GenericDialogueBox::ButtonType::OK : GenericDialogueBox::ButtonType::CLOSE});
  return dialog;
}

GenericDialogueBox* ShowFailed(const std::string& message,
                               const std::function<void(GenericDialogueBox&)>& onAnswer) {
  return ShowNotice("FAILED", message, Answer::Ok, onAnswer);
}

}  // namespace account_screens

#include "account/AccountScreens.h"

#include "platform/engine/SceneObject.h"
#include "platform/text/Localization.h"
#include "platform/widgets/Panel.h"
#include "ui/dialogs/GenericDialogueBox.h"

namespace account_screens {

float PanelWidth(const platform::SceneObject& object) {
  if (const auto* panel = object.GetComponent<platform::Panel>()) {
    const float w = panel->localClipRect().width();
    if (w > 0) return w;
  }
  return 1920;
}

platform::SceneObject* TopRoot(platform::SceneObject& object) {
  platform::SceneObject* top = &object;
  while (top->parent()) top = top->parent();
  return top;
}

GenericDialogueBox* ShowFailed(const std::string& message,
                               const std::function<void(GenericDialogueBox&)>& onAnswer) {
  GenericDialogueBox* dialog = GenericDialogueBox::CreateDialogue(true, -1);
  if (!dialog) return nullptr;
  dialog->OKClickEvent.Add(onAnswer);
  dialog->QuitClickEvent.Add(onAnswer);
  dialog->DialogueShow(platform::Localization::Get("FAILED"), message, {GenericDialogueBox::ButtonType::OK});
  return dialog;
}

}  // namespace account_screens

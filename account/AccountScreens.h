// What the account screens share: the width their panels slide by, the root whose colliders a
// finished wait enables, and the one-button dialogs every refused road shows.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "platform/engine/Object.h"

namespace platform {
class InputField;
class SceneObject;
}  // namespace platform
class GenericDialogueBox;

namespace account_screens {

// The width of the object's own panel (the screen without clipping); 1920 without a panel.
float PanelWidth(const platform::SceneObject& object);
// The top of the object's hierarchy: the screen's UI root.
platform::SceneObject* TopRoot(platform::SceneObject& object);

// The field's text; empty without a field.
const std::string& TextOf(const platform::Ref<platform::InputField>& field);
// Removes the waiting overlay, found by its tag "Loading", if one is shown.
void DestroyLoading();
// A button's design event and the click sound.
void ClickSound(std::string_view designEvent);

// The one button of an account dialog.
enum class Answer { Ok, Close };

// The title term over the message with one button; that button and the close (x) both answer.
// Null when no dialog can be shown (logged by the dialog).
GenericDialogueBox* ShowNotice(std::string_view titleKey, const std::string& message, Answer button,
                               const std::function<void(GenericDialogueBox&)>& onAnswer);
// "FAILED" over the message with one OK.
GenericDialogueBox* ShowFailed(const std::string& message,
                               const std::function<void(GenericDialogueBox&)>& onAnswer);

}  // namespace account_screens

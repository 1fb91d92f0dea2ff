// What the account screens share: the width their panels slide by, the root whose colliders a
// finished wait enables, and the "FAILED" dialog every refused road shows.
#pragma once

#include <functional>
#include <string>

namespace platform {
class SceneObject;
}  // namespace platform
class GenericDialogueBox;

namespace account_screens {

// The width of the object's own panel (the screen without clipping); 1920 without a panel.
float PanelWidth(const platform::SceneObject& object);
// The top of the object's hierarchy: the screen's UI root.
platform::SceneObject* TopRoot(platform::SceneObject& object);
// "FAILED" over the message with one OK; OK and the close button both answer. Null when no
// dialog can be shown (logged by the dialog).
GenericDialogueBox* ShowFailed(const std::string& message,
                               const std::function<void(GenericDialogueBox&)>& onAnswer);

}  // namespace account_screens

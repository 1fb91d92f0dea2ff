/*
 * Each of the three buttons ends the dialog: it sets the colliders of the whole tree the dialog
 * hangs in, does its own work, then destroys the dialog's object. The seat text is only read when
 * the computer player is asked for, so it may be set after Start.
 */
#include "table/DialogueBox.h"

#include "core/GameManager.h"
#include "core/UserPrefs.h"
#include "platform/engine/Console.h"
#include "platform/engine/Registry.h"
#include "platform/engine/Resources.h"
#include "platform/engine/Scene.h"
#include "platform/engine/SceneObject.h"
#include "platform/widgets/Button.h"
#include "platform/widgets/Label.h"
#include "table/TableFrames.h"
#include "table/TableHelpers.h"

REGISTER_COMPONENT(DialogueBox, CloseButton, AddKivraButton, AddFriendButton, ArabicText, AddKivraOnSeat);

namespace {

platform::SceneObject* RootOf(platform::SceneObject& object) {
  platform::SceneObject* top = &object;
  while (top->parent()) top = top->parent();
  return top;
}

}  // namespace

void DialogueBox::Start() {
  platform::Ref<DialogueBox> self(this);
  // The click handler holds a checked reference instead of this, so a click that comes after the
  // dialog is gone does nothing.
  auto bind = [&](const platform::Ref<platform::Button>& ref, void (DialogueBox::*press)()) {
    if (platform::Button* button = ref.get())
      button->onClick.Add([self, press] {
        if (DialogueBox* box = self.get()) (box->*press)();
      });
  };
  bind(CloseButton, &DialogueBox::Close);
  bind(AddKivraButton, &DialogueBox::AddKivra);
  bind(AddFriendButton, &DialogueBox::AddFriend);
}

void DialogueBox::Close() {
  GameManager::EnableColliders(RootOf(object()), true);
  platform::Destroy(&object());
}

void DialogueBox::AddKivra() {
  GameManager::EnableColliders(RootOf(object()), true);
  table_helpers::SendFrame("DialogueBox",
                           TableFrames::ComputerPlayer(UserPrefs::CurrentGameId(), AddKivraOnSeat));
  platform::Destroy(&object());
}

void DialogueBox::AddFriend() {
  // Passes false where the other two exits pass true, as another dialog opens under the same
  // parent.
  GameManager::EnableColliders(RootOf(object()), false);
  if (!platform::Resources::Instantiate("MenusPrefab/FriendRequest", object().parent()))
    platform::Console::Warning("DialogueBox: no add-friend dialog layout");
  platform::Destroy(&object());
}

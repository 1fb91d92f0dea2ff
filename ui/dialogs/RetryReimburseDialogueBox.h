// The notice that a failed subscription renewal was made good with coins, naming the item it
// concerned. It is the root component of the layout "RetryReimburseDialogueBox", lives under the
// UI root tagged "DialogueUI" and slides in and out as the generic dialogue box does; its close
// button closes it.
#pragma once

#include <string_view>

#include "platform/engine/Component.h"
#include "platform/engine/Object.h"
#include "ui/widgets/UIAnims.h"

namespace platform {
class Label;
}

class RetryReimburseDialogueBox : public platform::Component, public DestroyAfterAnimTarget {
 public:
  // Set in the layout.
  platform::Ref<platform::SceneObject> bg;
  platform::Ref<platform::SceneObject> dialogueParent;
  platform::Ref<platform::Label> lblDesc;

  // A new notice under the first UI root tagged "DialogueUI", sliding in. Null, with a log line,
  // when there is no such root or the layout does not build.
  static RetryReimburseDialogueBox* CreateDialogue();

  // The text names the coins and the sheesha item whose id is productID (no name when none
  // matches); the crystals are not shown.
  void DialogueShow(std::string_view coins, std::string_view crystals, std::string_view productID);
  // Slides out, then destroys the notice; a second request while it slides out changes nothing.
  void DestroyDialogue();
  void DestroyAfterAnim() override;

  bool isClosing() const { return closing_; }

 protected:
  void Awake() override;

 private:
  bool closing_ = false;
};

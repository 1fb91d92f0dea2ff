// The base of the dialogs that slide in over a dimmed background and remove themselves once they
// have slid out.
#pragma once

#include "core/overlays/KolvisaBehaviour.h"
#include "platform/engine/Object.h"
#include "ui/widgets/UIAnims.h"

namespace platform {
class Button;
class SceneObject;
}  // namespace platform

class DialogBase : public KolvisaBehaviour, public DestroyAfterAnimTarget {
 public:
  // Set in the layout.
  platform::Ref<platform::Button> _closeBtn;
  platform::Ref<platform::SceneObject> _fadeBackground;
  platform::Ref<platform::SceneObject> _dialoguePanel;

  // The background fades in while the panel slides in.
  void Open();
  // The click sound, then the background fades out while the panel slides out; the dialog then
  // destroys itself. A second request while it slides out changes nothing.
  void Close();
  void DestroyAfterAnim() override;

  bool isClosing() const { return closing_; }

 private:
  bool closing_ = false;
};

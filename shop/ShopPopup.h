// A small dialog of the shop under the UI root tagged "DialogueUI": a title, a line and a close
// button; it slides in and out as every dialog does. The subscription offer, the free VIP offer,
// the daily-rewards calendar and the currency refill are built on it.
#pragma once

#include <string>
#include <string_view>

#include "platform/engine/Component.h"
#include "platform/engine/Event.h"
#include "platform/engine/Object.h"
#include "ui/widgets/UIAnims.h"

namespace platform {
class Button;
class Label;
}  // namespace platform

class ShopPopup : public platform::Component, public DestroyAfterAnimTarget {
 public:
  // Set in the layout.
  platform::Ref<platform::SceneObject> bg;
  platform::Ref<platform::SceneObject> dialogueParent;
  platform::Ref<platform::Label> TitleLbl;
  platform::Ref<platform::Label> LineLbl;
  platform::Ref<platform::Button> CloseBtn;
  platform::Ref<platform::Label> CloseLbl;

  // Raised once, when the close button starts the slide-out.
  platform::Event<> OnClosed;

  // `layout` under the first UI root tagged "DialogueUI", sliding in. Null, with a console line
  // naming `owner`, without such a root or when the layout does not build.
  static ShopPopup* Open(std::string_view layout, std::string_view owner);

  // The localised, shaped text of a key.
  static std::string Term(std::string_view key);

  void Show(const std::string& title, const std::string& line);
  // Slides out, then destroys the dialog; a second request changes nothing.
  void Close();
  void DestroyAfterAnim() override;
  bool isClosing() const { return closing_; }

 protected:
  void Awake() override;

 private:
  bool closing_ = false;
};

// The modal message dialog of the whole game: a title, a message and up to three buttons, with
// one click event per button name. It is the root component of the layout "DialogueBox", lives
// under the UI root tagged "DialogueUI", slides in when created and destroys itself at the end of
// its slide-out. It does not make the screen beneath inert.
//
// Not built yet: the amount, name and description inputs and the special notices (suspension,
// ban, extra lives, member avatar, VIP badge, support images).
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/engine/Component.h"
#include "platform/engine/Event.h"
#include "platform/engine/Object.h"

namespace platform {
class Button;
class Label;
}  // namespace platform

class GenericDialogueBox : public platform::Component {
 public:
  enum class ButtonType {
    CANCEL = 0,
    OK = 1,
    UPGRADE = 2,
    RESTORE = 3,
    CLOSE = 4,
    YES = 5,
    NO = 6,
    ACCEPT = 7,
    DECLINE = 8,
    LATER = 9,
    VIP = 10,
    QUIT = 11,
    RETRY = 12,
    CONTACT = 13,
  };

  using OnClickEventHandler = std::function<void(GenericDialogueBox&)>;

  // A multicast click event that copies by value, so the handler table can keep the subscribers
  // an event had when the table was built.
  class ClickEvent {
   public:
    platform::EventToken Add(OnClickEventHandler handler);
    bool Remove(platform::EventToken token);
    bool HasSubscribers() const { return !handlers_.empty(); }
    // A subscriber that throws is logged; the others still run.
    void Raise(GenericDialogueBox& dialog) const;

   private:
    std::vector<std::pair<platform::EventToken, std::shared_ptr<const OnClickEventHandler>>> handlers_;
    platform::EventToken lastToken_ = 0;
  };

  // The object name a shown button takes, which is also the key of its label's text.
  static std::string_view ButtonName(ButtonType type);

  // Set in the layout.
  platform::Ref<platform::SceneObject> bg;
  platform::Ref<platform::SceneObject> dialogueParent;
  bool destroyOnClick = false;
  // Button object name to the event it raises; built two frames after creation.
  std::map<std::string, ClickEvent, std::less<>> ButtonClickHandlers;
  ClickEvent CancelClickEvent, OKClickEvent, CloseClickEvent, LaterClickEvent, UpgradeClickEvent,
      RestoreClickEvent, YESClickEvent, NOClickEvent, AcceptClickEvent, DeclineClickEvent, QuitClickEvent,
      PremiumClickEvent, RetryClickEvent, ContactUsClickEvent;
  bool IsInputFieldEnabled = false;
  platform::Ref<platform::Label> Message;
  platform::Ref<platform::Label> RtlMessage;
  platform::Ref<platform::Label> Title;
  platform::Ref<platform::Button> CloseButton;
  std::vector<platform::Ref<platform::Button>> _buttons;

  // A new dialog under the first UI root tagged "DialogueUI", sliding in; a depth above 0
  // becomes its panel's depth. Null, with a log line, when there is no such root or the layout
  // does not build.
  static GenericDialogueBox* CreateDialogue(bool destroyOnClick, int depth);

  // Callers pass the localised title and message; buttons after the third are ignored.
  void DialogueShow(std::string_view title, std::string_view message, const std::vector<ButtonType>& buttons);
  // Slides out, then destroys the dialog; a second request while it slides out changes nothing.
  void DestroyDialogue();
  void DestroyAfterAnim();
  void HideClose();
  // The click handler of every dialog button.
  void ButtonClicked(platform::Button& pressed);

  bool isClosing() const { return closing_; }
  bool handlersReady() const { return handlersBuilt_; }

 protected:
  void Start() override;

 private:
  platform::Routine PrepareHandlers();
  void BuildHandlerTable();
  void BindButton(platform::Button& button);

  bool handlersBuilt_ = false;
  bool closing_ = false;
};

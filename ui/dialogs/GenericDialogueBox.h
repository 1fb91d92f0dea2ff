// The modal message dialog of the whole game: a title, a message and up to three buttons, with
// one click event per button name. It is the root component of the layout "DialogueBox", lives
// under the UI root tagged "DialogueUI", slides in when created and destroys itself at the end of
// its slide-out. It does not make the screen beneath inert. Besides plain messages it carries the
// amount, name and description inputs and a few notices of its own: the suspension countdown, the
// ban notice, the extra-lives offer, a member's avatar, the VIP badge and the support images.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/records/MemberRecords.h"
#include "platform/engine/Component.h"
#include "platform/engine/Event.h"
#include "platform/engine/Layout.h"
#include "platform/engine/Object.h"
#include "platform/engine/Resources.h"
#include "platform/engine/Routine.h"
#include "ui/widgets/UIAnims.h"

namespace platform {
class Button;
class InputField;
class Label;
}  // namespace platform
class PlayerProfile;

class GenericDialogueBox : public platform::Component, public DestroyAfterAnimTarget {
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
  // Set between creation and DialogueShow for the description input.
  bool IsInputFieldEnabled = false;
  platform::Ref<platform::Label> Message;
  platform::Ref<platform::Label> RtlMessage;
  platform::Ref<platform::Label> Title;
  platform::Ref<platform::Button> CloseButton;
  std::vector<platform::Ref<platform::Button>> _buttons;
  platform::Ref<platform::SceneObject> ExtrasCoinsContainer;
  platform::Ref<platform::Button> WatchVideoButton;
  platform::Ref<platform::Button> PayCrystalButton;
  // The description input's text label; callers set its line limit.
  platform::Ref<platform::Label> DescLabel;
  bool _isSuspendMessage = false;
  // The localised suspension text; {0} takes the time left.
  std::string _suspendMessage;
  // The description input.
  platform::Ref<platform::InputField> _input;
  // Child 0 for English, child 1 for Arabic.
  platform::Ref<platform::SceneObject> SupportImages;
  platform::Ref<platform::SceneObject> playerProfilePivot;
  platform::ResourceRef<platform::Layout> playerProfilePrefab;
  // The avatar, made on first use.
  platform::Ref<PlayerProfile> Profile;
  int _memberId = 0;
  platform::RoutineHandle _loadProfileCoroutine;
  std::optional<MemberBO> _member;
  platform::Ref<platform::SceneObject> BadgeSprite;

  // A new dialog under the first UI root tagged "DialogueUI", sliding in; a depth above 0
  // becomes its panel's depth. Null, with a log line, when there is no such root or the layout
  // does not build.
  static GenericDialogueBox* CreateDialogue(bool destroyOnClick, int depth);
  // CreateDialogue(true, -1) showing the texts of two localisation keys; null as CreateDialogue.
  static GenericDialogueBox* ShowLocalized(std::string_view titleKey, std::string_view messageKey,
                                           const std::vector<ButtonType>& buttons);

  // Callers pass the localised title and message; buttons after the third are ignored.
  void DialogueShow(std::string_view title, std::string_view message, const std::vector<ButtonType>& buttons);
  // Slides out, then destroys the dialog; a second request while it slides out changes nothing.
  void DestroyDialogue();
  void DestroyAfterAnim() override;
  void HideClose();
  // The text typed into the description input.
  std::string GetDescriptionValue() const;

  // The notices, each right after CreateDialogue (the suspension and ban notices without
  // DialogueShow).
  void ShowExtraLives(std::function<void()> watchVideoAction, std::function<void()> payCrystalAction,
                      int crystalAmmount);
  // Counts the signed-in member's suspension down every frame and closes at its end.
  void ShowSuspendMessage();
  void ShowBannedMessage();
  void ShowSupportImages();
  void ShowVipBadge();
  // Shows the member's avatar beside the message, fetching the member's full record first.
  void ShowProfile(int id);

  // The click handler of every dialog button.
  void ButtonClicked(platform::Button& pressed);
  // The back key: the dismissing answer shown (cancel, no, later, decline, close), else the only
  // answer, else the close button; with none of them, or while opening or closing, nothing.
  void BackKeyPressed();
  // Bound to the description input's change and end of editing, and to the amount input's change.
  void OnValueChanged(const std::string& value);
  void OnEndEdit(const std::string& value);
  void OnChange() {}

  bool isClosing() const { return closing_; }
  bool handlersReady() const { return handlersBuilt_; }

 protected:
  void Awake() override;
  void Start() override;
  void Update() override;
  void OnDestroy() override;

 private:
  platform::Routine PrepareHandlers();
  void BuildHandlerTable();
  void BindButton(platform::Button& button);
  void ShowInputs(std::string_view title);
  void WriteSuspendCountdown();
  void OpenHelpDesk();
  void SignOut();
  platform::Routine LoadProfile();
  platform::Routine LoadMember(int id);
  void OnMemberUpdatedCallback(const MemberBO& member);
  void StopListeningForMember();

  bool handlersBuilt_ = false;
  bool closing_ = false;
  platform::EventToken memberUpdatedToken_ = 0;
};

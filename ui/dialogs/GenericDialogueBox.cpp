/*
 * Builds a dialog from the layout "DialogueBox", fills it and turns button presses into events.
 * DialogueShow finds the layout's nodes by name and renames each shown button after its type;
 * ButtonClicked later looks that name up in ButtonClickHandlers. The table holds copies of the
 * click events, made two frames after Start, and presses before that raise nothing. The notices
 * reuse the same widgets but replace button handlers, and closing_ limits the dialog to one
 * slide-out. An avatar's member record arrives through a network subscription that ends with the
 * dialog.
 */
#include "ui/dialogs/GenericDialogueBox.h"

#include <algorithm>
#include <array>
#include <exception>

#include "core/BackKeyTarget.h"
#include "core/Extensions.h"
#include "core/GameManager.h"
#include "core/UserPrefs.h"
#include "core/links/Link.h"
#include "core/links/NetworkLink.h"
#include "core/protocol/Rest.h"
#include "platform/engine/Console.h"
#include "platform/engine/Registry.h"
#include "platform/engine/Resources.h"
#include "platform/engine/Scene.h"
#include "platform/text/ArabicShaper.h"
#include "platform/text/Format.h"
#include "platform/text/Localization.h"
#include "platform/text/Utf8.h"
#include "platform/widgets/Button.h"
#include "platform/widgets/InputField.h"
#include "platform/widgets/Label.h"
#include "platform/widgets/OptionalRefs.h"
#include "platform/widgets/Panel.h"
#include "platform/widgets/Sprite.h"
#include "platform/widgets/tween/Tween.h"
#include "services/GAManager.h"
#include "ui/dialogs/DialogueSlide.h"
#include "ui/widgets/PlayerProfile.h"

namespace {

// A message of 1 to 55 units is held to two lines, while one of 56 keeps the line limit of the
// layout.
constexpr std::size_t kTwoLineMessageMax = 55;
const std::string kTransferArabic = "\xD9\x86\xD9\x82\xD9\x84";

bool IsArabic() {
  return UserPrefs::LangType == UserPrefs::LangTypeEnum::AR;
}

// The length the line rule counts: UTF-16 units.
std::size_t TextLength(std::string_view text) {
  std::size_t units = 0;
  // DecodeUtf8 moves i past the character it reads, so the loop has no step of its own. An Arabic
  // letter takes two bytes and counts 1; U+1F600 takes four bytes and counts 2.
  for (std::size_t i = 0; i < text.size();) units += platform::DecodeUtf8(text, i) > 0xFFFF ? 2 : 1;
  return units;
}

std::string UpperAscii(std::string_view text) {
  std::string out(text);
  for (char& c : out)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return out;
}

// A key without a text gives nothing rather than the key.
std::string Localized(std::string_view key) {
  return platform::Localization::HasKey(key) ? platform::Localization::Get(key) : std::string();
}

// Localised and, in Arabic, shaped for display.
std::string Shown(std::string_view key) {
  return GameManager::ArabicFix(Localized(key));
}

void SetLabel(platform::SceneObject* object, std::string text) {
  if (!object) return;
  if (auto* label = object->GetComponent<platform::Label>()) label->SetText(std::move(text));
}

// A centred label's text and an icon side by side, the pair centred where the label stood.
void PlaceIconBeside(platform::SceneObject* labelObject, platform::SceneObject* iconObject, bool iconFirst) {
  constexpr float kGap = 8;
  auto* label = labelObject ? labelObject->GetComponent<platform::Label>() : nullptr;
  auto* icon = iconObject ? iconObject->GetComponent<platform::Widget>() : nullptr;
  if (!label || !icon) return;
  // With a text 100 wide and an icon 32 wide, half is (100 + 8 + 32) / 2 = 70. With the text
  // first, its centre goes to -20 and the icon's to 54, so the text spans -70 to 30 and the icon
  // 38 to 70.
  const float text = label->naturalSize().x;
  const float picture = static_cast<float>(icon->width());
  const float half = (text + kGap + picture) / 2;
  const float textX = iconFirst ? half - text / 2 : -half + text / 2;
  const float iconX = iconFirst ? -half + picture / 2 : half - picture / 2;
  platform::Vector3 at = label->transform().localPosition();
  at.x = textX;
  label->transform().SetLocalPosition(at);
  at = icon->transform().localPosition();
  at.x = iconX;
  icon->transform().SetLocalPosition(at);
}

// Only "{0}" is replaced: a stray brace in a translation must not eat the text.
std::string ReplaceFirstArg(std::string text, std::string_view value) {
  // The search resumes behind the inserted value, so a value that itself contains "{0}" cannot
  // loop for ever. Further "{0}" marks in the text are replaced too.
  for (std::size_t at = text.find("{0}"); at != std::string::npos; at = text.find("{0}", at + value.size()))
    text.replace(at, 3, value);
  return text;
}

void SetHeightKeepingTop(platform::Widget& widget, int height) {
  platform::Transform& t = widget.transform();
  platform::Vector3 at = t.localPosition();
  // The part of the height that lies over the pivot. For a pivot in the middle at y 50, going from
  // height 222 to 82 gives a top of 50 + 111 = 161 and a new y of 161 - 41 = 120.
  const float above = 1 - widget.pivotOffset().y;
  const float top = at.y + above * static_cast<float>(widget.height());
  widget.SetHeight(height);
  at.y = top - above * static_cast<float>(height);
  t.SetLocalPosition(at);
}

// The first child's label of a button (its caption).
platform::Label* Caption(platform::Button& button) {
  const auto& children = button.object().children();
  return children.empty() ? nullptr : children.front()->GetComponent<platform::Label>();
}

// Active objects below `root`, parents before children.
void CollectActive(platform::SceneObject& root, std::vector<platform::Ref<platform::SceneObject>>& out) {
  for (platform::SceneObject* child : root.children()) {
    if (child->IsMarkedForDestroy() || !child->activeSelf()) continue;
    out.emplace_back(child);
    CollectActive(*child, out);
  }
}

void WideStyle(platform::Button& button) {
  constexpr const char* kSprite = "GenericBtn2";
  button.normalSprite = button.hoverSprite = button.pressedSprite = kSprite;
  if (auto* sprite = button.GetComponent<platform::Sprite>()) {
    sprite->SetSpriteName(kSprite);
    sprite->SetDimensions(235, 78);
  }
}

void NarrowStyle(platform::Button& button) {
  if (auto* lbl = button.object().Find("Lbl")) {
    if (auto* label = lbl->GetComponent<platform::Label>()) {
      label->SetFontSize(24);
      label->SetDimensions(100, 30);
    }
  }
}

}  // namespace

// ---- Click events -----------------------------------------------------------------------------

platform::EventToken GenericDialogueBox::ClickEvent::Add(OnClickEventHandler handler) {
  if (!handler) return 0;
  handlers_.emplace_back(++lastToken_, std::make_shared<const OnClickEventHandler>(std::move(handler)));
  return lastToken_;
}

bool GenericDialogueBox::ClickEvent::Remove(platform::EventToken token) {
  for (auto it = handlers_.begin(); it != handlers_.end(); ++it) {
    if (it->first == token) {
      handlers_.erase(it);
      return true;
    }
  }
  return false;
}

void GenericDialogueBox::ClickEvent::Raise(GenericDialogueBox& dialog) const {
  // Handlers run from a copy of the list, so one that adds or removes subscribers cannot disturb
  // the loop. A handler removed during the raise still gets this call.
  const auto snapshot = handlers_;
  for (const auto& [token, handler] : snapshot) {
    try {
      (*handler)(dialog);
    } catch (const std::exception& e) {
      platform::Console::Error(std::string("[GenericDialogueBox] click handler failed: ") + e.what());
    } catch (...) {
      platform::Console::Error("[GenericDialogueBox] click handler failed");
    }
  }
}

std::string_view GenericDialogueBox::ButtonName(ButtonType type) {
  // The order must match the ButtonType values, since the value is the index: YES is 5 and takes
  // the sixth name. A value past the table gives an empty name.
  static constexpr std::array<std::string_view, 14> kNames = {"CANCEL", "OK",   "UPGRADE", "RESTORE", "CLOSE",
                                                              "YES",    "NO",   "ACCEPT",  "DECLINE", "LATER",
                                                              "VIP",    "QUIT", "RETRY",   "CONTACT"};
  const auto index = static_cast<std::size_t>(type);
  return index < kNames.size() ? kNames[index] : std::string_view();
}

// ---- Creation and closing ---------------------------------------------------------------------

GenericDialogueBox* GenericDialogueBox::ShowLocalized(std::string_view titleKey, std::string_view messageKey,
                                                      const std::vector<ButtonType>& buttons) {
  GenericDialogueBox* box = CreateDialogue(true, -1);
  if (box)
    box->DialogueShow(platform::Localization::Get(titleKey), platform::Localization::Get(messageKey),
                      buttons);
  return box;
}

GenericDialogueBox* GenericDialogueBox::CreateDialogue(bool destroyOnClick, int depth) {
  platform::SceneObject* root = platform::Scene::FindWithTag("DialogueUI");
  if (!root) {
    platform::Console::Warning("[GenericDialogueBox] no UI root tagged \"DialogueUI\"; no dialog shown");
    return nullptr;
  }
  platform::SceneObject* instance = platform::Resources::Instantiate("DialogueBox", root);
  if (!instance) return nullptr;
  auto* dialog = instance->GetComponent<GenericDialogueBox>();
  if (!dialog) {
    platform::Console::Error("[GenericDialogueBox] the layout \"DialogueBox\" has no GenericDialogueBox");
    platform::Destroy(instance);
    return nullptr;
  }
  // A depth of 0 or below, such as the -1 from ShowLocalized, keeps the panel depth of the layout.
  if (depth > 0)
    if (auto* panel = instance->GetComponent<platform::Panel>()) panel->SetDepth(depth);
  dialog->destroyOnClick = destroyOnClick;
  DialogueSlide::In(dialog->bg.get(), dialog->dialogueParent.get());
  return dialog;
}

void GenericDialogueBox::Awake() {
  // The callbacks hold a Ref instead of a bare this and test it first, so a call that comes after
  // the dialog is destroyed does nothing.
  platform::Ref<GenericDialogueBox> self(this);
  object().AddComponent<BackKeyTarget>().action = [self] {
    if (self) self->BackKeyPressed();
  };
  if (_input) {
    _input->onChange.Add([self](const std::string& value) {
      if (self) self->OnValueChanged(value);
    });
    _input->onEndEdit.Add([self](const std::string& value) {
      if (self) self->OnEndEdit(value);
    });
  }
  if (platform::SceneObject* amount = dialogueParent ? dialogueParent->Find("parentObj/Amount") : nullptr)
    if (auto* field = amount->GetComponent<platform::InputField>())
      field->onChange.Add([self](const std::string&) {
        if (self) self->OnChange();
      });
}

void GenericDialogueBox::OnDestroy() {
  StopListeningForMember();
}

void GenericDialogueBox::Start() {
  StartRoutine(PrepareHandlers());
}

platform::Routine GenericDialogueBox::PrepareHandlers() {
  // Callers have these two frames to subscribe to the click events and to show the dialog.
  // IsInputFieldEnabled is cleared afterwards, so DialogueShow must run before that for the
  // description input to appear.
  co_await platform::Frames{2};
  IsInputFieldEnabled = false;
  BuildHandlerTable();
}

void GenericDialogueBox::BuildHandlerTable() {
  ButtonClickHandlers.clear();
  // The keys are the names that ButtonName gives to shown buttons, apart from "CloseButton", which
  // keeps its layout name and raises QuitClickEvent.
  const std::pair<const char*, const ClickEvent*> table[] = {{"CANCEL", &CancelClickEvent},
                                                             {"LATER", &LaterClickEvent},
                                                             {"OK", &OKClickEvent},
                                                             {"CLOSE", &CloseClickEvent},
                                                             {"UPGRADE", &UpgradeClickEvent},
                                                             {"ACCEPT", &AcceptClickEvent},
                                                             {"DECLINE", &DeclineClickEvent},
                                                             {"RESTORE", &RestoreClickEvent},
                                                             {"CloseButton", &QuitClickEvent},
                                                             {"YES", &YESClickEvent},
                                                             {"NO", &NOClickEvent},
                                                             {"VIP", &PremiumClickEvent},
                                                             {"RETRY", &RetryClickEvent},
                                                             {"CONTACT", &ContactUsClickEvent}};
  for (const auto& [name, event] : table) ButtonClickHandlers.emplace(name, *event);
  handlersBuilt_ = true;
}

void GenericDialogueBox::DestroyDialogue() {
  if (closing_ || IsMarkedForDestroy()) return;
  // Set before the slide starts, so later calls return above instead of starting another
  // slide-out.
  closing_ = true;
  DialogueSlide::Out(bg.get(), object());
}

void GenericDialogueBox::DestroyAfterAnim() {
  if (!object().IsMarkedForDestroy()) platform::Destroy(&object());
}

void GenericDialogueBox::HideClose() {
  if (CloseButton) CloseButton->object().SetActive(false);
}

// ---- Filling ----------------------------------------------------------------------------------

void GenericDialogueBox::BindButton(platform::Button& button) {
  platform::Ref<GenericDialogueBox> self(this);
  platform::Ref<platform::Button> pressed(&button);
  // The lambda passes the button, not its name, so ButtonClicked reads the name at press time,
  // after DialogueShow has changed it.
  button.onClick.Add([self, pressed] {
    if (self && pressed) self->ButtonClicked(*pressed);
  });
}

void GenericDialogueBox::DialogueShow(std::string_view title, std::string_view message,
                                      const std::vector<ButtonType>& buttons) {
  const bool arabic = IsArabic();
  const std::size_t n = buttons.size();
  const std::size_t m = n < 3 ? n : 3;

  // The list is taken before anything changes, because the loops below rename and deactivate
  // nodes. Nodes that start inactive are not in it, nor is anything beneath them.
  std::vector<platform::Ref<platform::SceneObject>> active;
  CollectActive(object(), active);
  // Set when an Arabic player's message has no right-to-left text and went to the plain label.
  bool plainInArabic = false;

  // This pass comes first because the next one must know, on reaching LabelMessage, whether the
  // plain label already holds the message. An Arabic player's "Hello" has no Arabic letters, so it
  // goes to Message and the right-to-left label is emptied.
  for (const auto& node : active) {
    if (!node || node->name() != "RtlText") continue;
    auto* rtl = node->GetComponent<platform::Label>();
    if (!rtl) continue;
    if (!arabic) {
      rtl->SetText("");
    } else if (platform::ArabicShaper::ContainsArabic(message)) {
      // The label stands in for a right-to-left text element, which shapes what it is given.
      rtl->SetText(platform::ArabicShaper::Shape(message));
    } else {
      rtl->SetText("");
      if (Message) Message->SetText(std::string(message));
      plainInArabic = true;
    }
  }

  const std::string upperTitle = UpperAscii(title);
  // The comparison is exact and uses the title as passed, not upperTitle, so "Transfer" does not
  // match. A match puts LabelMessage at y 90 instead of 50.
  const bool tallTitle = title == "TRANSFER" || title == "ADD FRIEND" || title == kTransferArabic ||
                         title == "\xD8\xA5\xD8\xB6\xD8\xA7\xD9\x81\xD8\xA9 \xD8\xB5\xD8\xAF\xD9\x8A\xD9\x82";
  for (const auto& node : active) {
    if (!node) continue;
    const std::string& name = node->name();
    if (name == "LabelOptions") {
      // Callers pass a title already in the player's language; it reaches the label fixed too.
      const std::string text = Localized(upperTitle);
      SetLabel(node.get(), GameManager::ArabicFix(text.empty() ? title : std::string_view(text)));
    } else if (name == "CloseButton") {
      auto* close = node->GetComponent<platform::Button>();
      if (n == 0) {
        node->SetActive(false);
      } else if (close) {
        platform::Ref<GenericDialogueBox> self(this);
        platform::Ref<platform::Button> pressed(close);
        // The close button closes the dialog even when destroyOnClick is false. ButtonClicked is
        // bound as well so that QuitClickEvent is raised; if both ask to close, closing_ makes the
        // second request do nothing.
        close->onClick.AddOnce([self] {
          if (self) self->DestroyDialogue();
        });
        close->onClick.AddOnce([self, pressed] {
          if (self && pressed) self->ButtonClicked(*pressed);
        });
      }
    } else if (name == "LabelMessage") {
      node->transform().SetLocalPosition({-262, tallTitle ? 90.0f : 50.0f, 0});
      if (auto* label = node->GetComponent<platform::Label>()) {
        const std::size_t length = TextLength(message);
        if (length >= 1 && length <= kTwoLineMessageMax) label->SetMaxLines(2);
        if (length >= 1) label->SetText(std::string(message));
        // Emptying the plain label that just took the message would lose it.
        if (arabic && !(plainInArabic && label == Message.get())) label->SetText("");
      }
    } else if (name == "Button1" || name == "Button2" || name == "Button3") {
      auto* button = node->GetComponent<platform::Button>();
      if (!button) continue;
      BindButton(*button);
      // The last character gives the slot: "Button2" is '2' - '1' = 1. With two buttons m is 2, so
      // slot 2, which is Button3, is hidden.
      const std::size_t slot = static_cast<std::size_t>(name.back() - '1');
      if (slot >= m) {
        node->SetActive(false);
        continue;
      }
      // Indexed by the number of buttons, then by slot: two stand at -140 and 140, three at -210,
      // 0 and 210. Row 0 is never read, because with no buttons each slot was hidden above.
      static constexpr float kX[4][3] = {{0, 0, 0}, {0, 0, 0}, {-140, 140, 0}, {-210, 0, 210}};
      node->transform().SetLocalPosition({kX[m][slot], -120, 0});
      if (m == 3) {
        NarrowStyle(*button);
      } else {
        WideStyle(*button);
      }
      const std::string_view buttonName = ButtonName(buttons[slot]);
      // ButtonClicked and BackKeyPressed go by this name. The node is no longer called Button1 to
      // Button3 afterwards, so a second DialogueShow would not find it: a dialog is filled once.
      node->SetName(std::string(buttonName));
      SetLabel(node->Find("Lbl"), GameManager::ArabicFix(Localized(buttonName)));
    }
  }
  ShowInputs(title);
}

void GenericDialogueBox::ShowInputs(std::string_view title) {
  platform::SceneObject* parentObj = dialogueParent ? dialogueParent->Find("parentObj") : nullptr;
  platform::SceneObject* amount = parentObj ? parentObj->Find("Amount") : nullptr;
  const std::string addFriend = Localized("TXT_ADD_FRIEND");
  const bool transfer = title == "TRANSFER" || title == kTransferArabic;
  // An empty text means the key has none; without that test an empty title would equal it and open
  // the name input.
  const bool name = !transfer && !addFriend.empty() && title == addFriend;
  if (transfer || name) {
    if (!amount) {
      platform::Console::Warning("[GenericDialogueBox] the layout has no \"parentObj/Amount\" input");
      return;
    }
    parentObj->SetActive(true);
    amount->transform().SetLocalPosition({0, 0, 0});
    amount->SetActive(true);
    if (auto* field = amount->GetComponent<platform::InputField>())
      field->validation = transfer ? platform::Validation::Integer : platform::Validation::None;
    SetLabel(amount->Find("AmountLbl"), Shown(transfer ? "enter_amount" : "enter_name"));
    return;
  }
  // The amount and name cases have returned above, so the description input appears only for other
  // titles, and only if the caller set the flag before DialogueShow.
  if (!IsInputFieldEnabled) return;
  platform::SceneObject* description = parentObj ? parentObj->Find("Description") : nullptr;
  if (!description) {
    platform::Console::Warning("[GenericDialogueBox] the layout has no \"parentObj/Description\" input");
    return;
  }
  // Message keeps its top edge in place as it shrinks, while RtlMessage is only given the new
  // height.
  if (Message) SetHeightKeepingTop(*Message, 82);
  if (RtlMessage) RtlMessage->SetHeight(82);
  parentObj->SetActive(true);
  description->SetActive(true);
  if (auto* field = description->GetComponent<platform::InputField>())
    field->validation = platform::Validation::None;
  SetLabel(description->Find("DescLbl"), Shown("TXT_REPORT_TEXT"));
}

std::string GenericDialogueBox::GetDescriptionValue() const {
  platform::SceneObject* description =
      dialogueParent ? dialogueParent->Find("parentObj/Description") : nullptr;
  auto* field = description ? description->GetComponent<platform::InputField>() : nullptr;
  return field ? field->value() : std::string();
}

void GenericDialogueBox::OnValueChanged(const std::string&) {
  // DescLbl holds the prompt of the description input, so it is emptied at the first change.
  // OnEndEdit brings it back if the input is empty when editing ends.
  SetLabel(dialogueParent ? dialogueParent->Find("parentObj/Description/DescLbl") : nullptr, "");
}

void GenericDialogueBox::OnEndEdit(const std::string&) {
  const bool empty = !_input || _input->value().empty();
  SetLabel(dialogueParent ? dialogueParent->Find("parentObj/Description/DescLbl") : nullptr,
           empty ? Shown("TXT_REPORT_TEXT") : std::string());
}

// ---- Presses ----------------------------------------------------------------------------------

void GenericDialogueBox::BackKeyPressed() {
  if (!handlersBuilt_ || closing_ || !dialogueParent) return;
  static constexpr std::string_view kDismissing[] = {"CANCEL", "NO", "LATER", "DECLINE", "CLOSE"};
  platform::Button* close = nullptr;
  std::vector<platform::Button*> answers;
  // Only direct children are looked at, and the first dismissing button in child order wins,
  // whatever its place in kDismissing. With YES and NO shown, NO is clicked; with YES and ACCEPT,
  // the close button if it is usable; a lone OK is clicked even beside a close button.
  for (platform::SceneObject* child : dialogueParent->children()) {
    auto* button = child->GetComponent<platform::Button>();
    if (!button || !button->isActiveAndEnabled() || !button->isEnabled() || child->IsMarkedForDestroy())
      continue;
    if (std::find(std::begin(kDismissing), std::end(kDismissing), child->name()) != std::end(kDismissing)) {
      button->Click();
      return;
    }
    if (CloseButton && button == CloseButton.get())
      close = button;
    else
      answers.push_back(button);
  }
  // A notice's only answer is what its caller waits for; the close button may reach nobody.
  if (answers.size() == 1)
    answers.front()->Click();
  else if (close)
    close->Click();
}

void GenericDialogueBox::ButtonClicked(platform::Button& pressed) {
  GameManager::PlayClickSound();
  // A press before the table exists reaches nobody and keeps the dialog open.
  if (!handlersBuilt_) return;
  const std::string name = pressed.object().name();
  auto entry = ButtonClickHandlers.find(name);
  if (entry != ButtonClickHandlers.end()) {
    // An event that was empty when the table was built may have gained subscribers since, so the
    // table is built again before giving up. A copy that already had subscribers is used as it
    // stands, without later additions.
    if (!entry->second.HasSubscribers()) {
      BuildHandlerTable();
      // The rebuild cleared the map, so the earlier iterator is no longer valid.
      entry = ButtonClickHandlers.find(name);
    }
    // A copy: a subscriber may rebuild the table or close the dialog.
    const ClickEvent event = entry->second;
    if (event.HasSubscribers()) event.Raise(*this);
  }
  // This also runs for a name without an entry and an event without subscribers, so with
  // destroyOnClick an unhandled press still closes the dialog.
  if (destroyOnClick) DestroyDialogue();
}

// ---- Notices ---------------------------------------------------------------------------------

void GenericDialogueBox::OpenHelpDesk() {
  GameManager* manager = GameManager::Instance();
  if (!manager) {
    platform::Console::Warning("[GenericDialogueBox] no game manager; the support conversation cannot open");
    return;
  }
  manager->OpenHelpDeskConversation();
}

void GenericDialogueBox::ShowSuspendMessage() {
  // Fixed like every other Arabic text, or it shows with its letters apart.
  if (Title) Title->SetText(Shown("TXT_SUSPEND_TITLE"));
  // Kept unshaped, because WriteSuspendCountdown puts the time in first and shapes the whole line
  // afterwards.
  _suspendMessage = Localized("TXT_SUSPEND_TEXT");
  platform::Ref<GenericDialogueBox> self(this);
  for (std::size_t i = 0; i < _buttons.size(); ++i) {
    platform::Button* button = _buttons[i].get();
    if (!button) continue;
    if (i != 1) {
      button->object().SetActive(false);
      continue;
    }
    if (platform::Label* caption = Caption(*button)) caption->SetText(Shown("contact"));
    // Replacing instead of adding drops whatever was bound before, so a press only opens support
    // and the dialog stays open.
    button->onClick.ReplaceAll([self] {
      if (self) self->OpenHelpDesk();
    });
    button->object().SetActive(true);
  }
  HideClose();
  // Written once here so the text is complete at once; the flag set next lets Update carry on
  // every frame.
  WriteSuspendCountdown();
  _isSuspendMessage = true;
}

namespace {

struct TimeParts {
  long long days, hours, minutes, seconds;
};

// Components of a duration as a clock shows them; each carries the sign of the whole.
TimeParts Split(std::chrono::milliseconds left) {
  const long long ms = left.count();
  // For example, 90061000 ms is 1 day, 1 hour, 1 minute and 1 second: the hours are 25 % 24 = 1
  // and the minutes 1501 % 60 = 1. Division drops what is left below a second.
  return {ms / 86400000, (ms / 3600000) % 24, (ms / 60000) % 60, (ms / 1000) % 60};
}

}  // namespace

void GenericDialogueBox::WriteSuspendCountdown() {
  const TimeParts left = Split(UserPrefs::MemberInfo.SuspendedTimeLeft());
  const std::string countdown =
      platform::Format("{0}d {1}:{2}:{3}", left.days, left.hours, left.minutes, left.seconds);
  const std::string text = ReplaceFirstArg(_suspendMessage, countdown);
  if (IsArabic()) {
    if (RtlMessage) RtlMessage->SetText(platform::ArabicShaper::Shape(text));
  } else if (Message) {
    Message->SetText(text);
  }
}

void GenericDialogueBox::Update() {
  if (!_isSuspendMessage) return;
  const TimeParts left = Split(UserPrefs::MemberInfo.SuspendedTimeLeft());
  // The parts never differ in sign, so this holds once less than a second is left: 999 ms splits
  // into four zeros, and an overdue -5000 ms gives seconds of -5. It then holds each frame until
  // the dialog is gone, and closing_ lets only the first DestroyDialogue through.
  if (left.days <= 0 && left.hours <= 0 && left.minutes <= 0 && left.seconds <= 0) {
    UserPrefs::MemberInfo.IsSuspended = false;
    DestroyDialogue();
  }
  WriteSuspendCountdown();
}

void GenericDialogueBox::ShowBannedMessage() {
  if (Title) Title->SetText(Shown("TXT_BANNED_TITLE"));
  if (Message) Message->SetText(Shown("TXT_BANNED_TEXT"));
  platform::Ref<GenericDialogueBox> self(this);
  for (std::size_t i = 0; i < _buttons.size(); ++i) {
    platform::Button* button = _buttons[i].get();
    if (!button) continue;
    // The first button becomes contact and the third becomes logout; the second and any beyond the
    // third are hidden.
    if (i == 1 || i > 2) {
      button->object().SetActive(false);
      continue;
    }
    if (platform::Label* caption = Caption(*button)) caption->SetText(Shown(i == 0 ? "contact" : "logout"));
    if (i == 0) {
      button->onClick.ReplaceAll([self] {
        if (self) self->OpenHelpDesk();
      });
    } else {
      button->onClick.ReplaceAll([self] {
        if (self) self->SignOut();
      });
    }
    button->object().SetActive(true);
  }
  HideClose();
}

void GenericDialogueBox::SignOut() {
  const platform::SceneObject* parent = object().parent();
  GAManager::DesignEvent("GUI:" + (parent ? parent->name() : std::string()) + ":SettingScreen:SignOutBtn");
  // Without a manager the logout is skipped, but the language choice is still reset and the dialog
  // still closes.
  if (GameManager* manager = GameManager::Instance()) {
    manager->ChangeState(GameManager::SoundState::BUTTONCLICKSOUND);
    manager->Logout();
  }
  UserPrefs::LangType = UserPrefs::LangTypeEnum::None;
  UserPrefs::LanguageIdSent = false;
  UserPrefs::Save();
  UserPrefs::MemberInfo.IsBanned = false;
  DestroyDialogue();
}

void GenericDialogueBox::ShowExtraLives(std::function<void()> watchVideoAction,
                                        std::function<void()> payCrystalAction, int crystalAmmount) {
  for (const auto& button : _buttons)
    if (button) button->object().SetActive(false);
  if (Title) Title->SetText(Shown("TXT_LIVES_TITLE"));
  const std::string body = Localized("TXT_LIVES_BODY");
  // Both labels are written in either case: one takes the text and the other is emptied, so no
  // earlier text shows beside the offer.
  if (IsArabic()) {
    if (RtlMessage) RtlMessage->SetText(platform::ArabicShaper::Shape(body));
    if (Message) Message->SetText("");
  } else {
    if (Message) Message->SetText(body);
    if (RtlMessage) RtlMessage->SetText("");
  }
  SetActive(ExtrasCoinsContainer.get(), true);
  const auto placeVideo = [this](float x) {
    if (!WatchVideoButton) return;
    platform::Vector3 at = WatchVideoButton->transform().localPosition();
    at.x = x;
    WatchVideoButton->transform().SetLocalPosition(at);
  };
  // A price above 0 shows the pay button and puts the video button at x -165. At 0 or below there
  // is nothing to pay, so the pay button is hidden and the video button goes to x 0.
  if (crystalAmmount > 0) {
    if (PayCrystalButton) {
      PayCrystalButton->object().SetActive(true);
      platform::SceneObject* label = PayCrystalButton->object().Find("Lbl");
      // The caption has to be set before PlaceIconBeside runs, since the width of its text decides
      // where both parts go.
      SetLabel(label, GameManager::ArabicFix(platform::Format(Localized("use_currency"),
                                                              StringExt::FormatAmount(crystalAmmount))));
      // The amount's currency: after the number as English reads, before it as Arabic does.
      PlaceIconBeside(label, PayCrystalButton->object().Find("CrystalIcon"), IsArabic());
    }
    placeVideo(-165);
  } else {
    if (PayCrystalButton) PayCrystalButton->object().SetActive(false);
    placeVideo(0);
  }
  // An empty function leaves the button's handlers as they are. A given one takes the place of
  // everything bound, so the callback itself has to close the dialog if the offer is to end.
  if (watchVideoAction && WatchVideoButton) WatchVideoButton->onClick.ReplaceAll(std::move(watchVideoAction));
  if (payCrystalAction && PayCrystalButton) PayCrystalButton->onClick.ReplaceAll(std::move(payCrystalAction));
  if (CloseButton) {
    platform::Ref<GenericDialogueBox> self(this);
    // This takes the place of what DialogueShow bound, so here the close button only closes and
    // QuitClickEvent is not raised.
    CloseButton->onClick.ReplaceAll([self] {
      if (self) self->DestroyDialogue();
    });
  }
}

void GenericDialogueBox::ShowSupportImages() {
  if (SupportImages) {
    SupportImages->SetActive(true);
    const auto& children = SupportImages->children();
    // Any language setting other than EN takes child 1. The size check covers a layout with fewer
    // images, and the child not chosen stays as it was.
    const std::size_t shown = UserPrefs::LangType == UserPrefs::LangTypeEnum::EN ? 0 : 1;
    if (shown < children.size()) children[shown]->SetActive(true);
  }
  if (Message) Message->SetSpacingY(10);
}

void GenericDialogueBox::ShowVipBadge() {
  SetActive(BadgeSprite.get(), true);
  if (Message) Message->SetDimensions(432, 222);
}

// ---- Member avatar ----------------------------------------------------------------------------

void GenericDialogueBox::ShowProfile(int id) {
  // A record of another member must not stand in for this one.
  if (_member && _member->Id != id) _member.reset();
  _memberId = id;
  // The avatar is created once and reused for later members. If it cannot be made, Profile stays
  // empty, LoadProfile skips filling it, and the next ShowProfile tries again.
  if (!Profile) {
    const auto layout = playerProfilePrefab.Get();
    platform::SceneObject* avatar = layout && playerProfilePivot
                                        ? platform::Resources::Instantiate(layout, playerProfilePivot.get())
                                        : nullptr;
    if (PlayerProfile* profile = avatar ? avatar->GetComponent<PlayerProfile>() : nullptr) {
      Profile = platform::Ref<PlayerProfile>(profile);
    } else {
      platform::Console::Warning("[GenericDialogueBox] no avatar layout \"" + playerProfilePrefab.path() +
                                 "\" with a PlayerProfile under the avatar pivot");
    }
  }
  if (Message) {
    // The label stands on its left edge: 410 wide, centred at -143.9, it ends left of the avatar.
    Message->SetDimensions(410, 222);
    Message->transform().SetLocalPosition({-143.9f - 205, 51, 0});
  }
  // Two loads would share _member and the avatar, so the earlier one is stopped first. The handle
  // is empty when no load has run or the last one cleared it at its end.
  if (_loadProfileCoroutine.valid() && !_loadProfileCoroutine.done()) StopRoutine(_loadProfileCoroutine);
  _loadProfileCoroutine = StartRoutine(LoadProfile());
}

platform::Routine GenericDialogueBox::LoadProfile() {
  const platform::Ref<platform::SceneObject> parent(object().parent());
  if (!_member) co_await LoadMember(_memberId);
  // If no matching record came, the avatar stays unfilled and nothing is tried again here.
  if (_member && Profile) PlayerProfile::Setup(Profile.get(), *_member, parent.get(), false);
  _loadProfileCoroutine = {};
}

platform::Routine GenericDialogueBox::LoadMember(int id) {
  // A load stopped halfway may have left its subscription behind, and its token would be
  // overwritten below and could then never be removed.
  StopListeningForMember();
  NetworkLink* network = Link<NetworkLink>::Get();
  if (!network) {
    Link<NetworkLink>::Drop("AddMemberUpdated", "the avatar's member record");
    Link<NetworkLink>::Drop("Request", "the avatar's member request");
    co_return;
  }
  const platform::Ref<GenericDialogueBox> self(this);
  // Subscribed before the request starts, so the answer cannot arrive unheard.
  memberUpdatedToken_ = network->AddMemberUpdated([self](const MemberBO& member) {
    if (self) self->OnMemberUpdatedCallback(member);
  });
  // Id 0 never counts as the player's own, even when MemberId() is 0 as well.
  const bool own = id != 0 && id == UserPrefs::MemberId();
  platform::Routine request = Rest::Request(Constants::GET_MEMBER_BY_ID.As(ParserType::MEMBER_FULL_INFO), id,
                                            "False", "True", "Private", "True", own ? "True" : "False");
  GameManager* manager = GameManager::Instance();
  // The manager runs the request when there is one, so the request does not hang on the life of
  // this dialog.
  const platform::RoutineHandle running =
      manager ? manager->StartRoutine(std::move(request)) : StartRoutine(std::move(request));
  // The record comes through OnMemberUpdatedCallback, not from this wait, which only tells
  // LoadProfile when to look at _member.
  co_await running;
}

void GenericDialogueBox::OnMemberUpdatedCallback(const MemberBO& member) {
  // After ShowProfile has moved on to another id, a late answer for the earlier member must not be
  // kept. It is ignored and the listening goes on.
  if (member.Id != _memberId) return;
  StopListeningForMember();
  _member = member;
}

void GenericDialogueBox::StopListeningForMember() {
  // A token of 0 means no subscription, so repeated calls do nothing. The token is cleared below
  // even when the link is gone.
  if (memberUpdatedToken_ == 0) return;
  if (NetworkLink* network = Link<NetworkLink>::Get()) network->RemoveMemberUpdated(memberUpdatedToken_);
  memberUpdatedToken_ = 0;
}

REGISTER_COMPONENT(GenericDialogueBox, bg, dialogueParent, destroyOnClick, IsInputFieldEnabled, Message,
                   RtlMessage, Title, CloseButton, _buttons, ExtrasCoinsContainer, WatchVideoButton,
                   PayCrystalButton, DescLabel, _input, SupportImages, playerProfilePivot,
                   playerProfilePrefab, BadgeSprite);

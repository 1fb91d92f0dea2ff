#include "ui/dialogs/GenericDialogueBox.h"

#include <array>
#include <exception>

#include "core/GameManager.h"
#include "core/UserPrefs.h"
#include "platform/engine/Console.h"
#include "platform/engine/Registry.h"
#include "platform/engine/Resources.h"
#include "platform/engine/Scene.h"
#include "platform/text/ArabicShaper.h"
#include "platform/text/Localization.h"
#include "platform/text/Utf8.h"
#include "platform/widgets/Button.h"
#include "platform/widgets/Label.h"
#include "platform/widgets/Panel.h"
#include "platform/widgets/Sprite.h"
#include "platform/widgets/tween/Tween.h"

namespace {

constexpr double kFadeSeconds = 0.25;
constexpr double kSlideSeconds = 0.36;
const platform::Vector3 kSlideInTo{0, 0, 0};
const platform::Vector3 kSlideOutTo{0, 780, 0};
constexpr std::size_t kTwoLineMessageMax = 55;

bool IsArabic() {
  return UserPrefs::LangType == UserPrefs::LangTypeEnum::AR;
}

// The length the line rule counts: UTF-16 units.
std::size_t TextLength(std::string_view text) {
  std::size_t units = 0;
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

void SetLabel(platform::SceneObject* object, std::string text) {
  if (!object) return;
  if (auto* label = object->GetComponent<platform::Label>()) label->SetText(std::move(text));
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
  static constexpr std::array<std::string_view, 14> kNames = {"CANCEL", "OK",   "UPGRADE", "RESTORE", "CLOSE",
                                                              "YES",    "NO",   "ACCEPT",  "DECLINE", "LATER",
                                                              "VIP",    "QUIT", "RETRY",   "CONTACT"};
  const auto index = static_cast<std::size_t>(type);
  return index < kNames.size() ? kNames[index] : std::string_view();
}

// ---- Creation and closing ---------------------------------------------------------------------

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
  if (depth > 0)
    if (auto* panel = instance->GetComponent<platform::Panel>()) panel->SetDepth(depth);
  dialog->destroyOnClick = destroyOnClick;
  if (dialog->bg)
    if (auto* widget = dialog->bg->GetComponent<platform::Widget>()) {
      widget->SetAlpha(0);
      platform::Tweens::Fade(*widget, 1, kFadeSeconds).SetIgnoreTimeScale();
    }
  if (dialog->dialogueParent)
    platform::Tweens::Move(dialog->dialogueParent->transform(), kSlideInTo, kSlideSeconds)
        .SetEase(platform::Ease::BackOut)
        .SetIgnoreTimeScale();
  return dialog;
}

void GenericDialogueBox::Start() {
  StartRoutine(PrepareHandlers());
}

platform::Routine GenericDialogueBox::PrepareHandlers() {
  co_await platform::Frames{2};
  IsInputFieldEnabled = false;
  BuildHandlerTable();
}

void GenericDialogueBox::BuildHandlerTable() {
  ButtonClickHandlers.clear();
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
  closing_ = true;
  if (bg)
    if (auto* widget = bg->GetComponent<platform::Widget>()) {
      widget->SetAlpha(1);
      platform::Tweens::Fade(*widget, 0, kFadeSeconds).SetIgnoreTimeScale();
    }
  platform::Ref<GenericDialogueBox> self(this);
  platform::Tweens::LocalMove(transform(), kSlideOutTo, kSlideSeconds)
      .SetEase(platform::Ease::BackIn)
      .SetIgnoreTimeScale()
      .OnComplete([self] {
        if (self) self->DestroyAfterAnim();
      });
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
  button.onClick.Add([self, pressed] {
    if (self && pressed) self->ButtonClicked(*pressed);
  });
}

void GenericDialogueBox::DialogueShow(std::string_view title, std::string_view message,
                                      const std::vector<ButtonType>& buttons) {
  const bool arabic = IsArabic();
  const std::size_t n = buttons.size();
  const std::size_t m = n < 3 ? n : 3;

  std::vector<platform::Ref<platform::SceneObject>> active;
  CollectActive(object(), active);
  // Set when an Arabic player's message has no right-to-left text and went to the plain label.
  bool plainInArabic = false;

  for (const auto& node : active) {
    if (!node || node->name() != "RtlText") continue;
    auto* rtl = node->GetComponent<platform::Label>();
    if (!rtl) continue;
    if (!arabic) {
      rtl->SetText("");
    } else if (platform::ArabicShaper::ContainsArabic(message)) {
      // The label stands in for a right-to-left text element, which shapes what it is given.
      rtl->SetText(platform::ArabicShaper::ToVisual(message));
    } else {
      rtl->SetText("");
      if (Message) Message->SetText(std::string(message));
      plainInArabic = true;
    }
  }

  const std::string upperTitle = UpperAscii(title);
  const bool tallTitle = title == "TRANSFER" || title == "ADD FRIEND" ||
                         title == "\xD9\x86\xD9\x82\xD9\x84" ||
                         title == "\xD8\xA5\xD8\xB6\xD8\xA7\xD9\x81\xD8\xA9 \xD8\xB5\xD8\xAF\xD9\x8A\xD9\x82";
  for (const auto& node : active) {
    if (!node) continue;
    const std::string& name = node->name();
    if (name == "LabelOptions") {
      std::string text = Localized(upperTitle);
      SetLabel(node.get(), text.empty() ? std::string(title) : GameManager::ArabicFix(text));
    } else if (name == "CloseButton") {
      auto* close = node->GetComponent<platform::Button>();
      if (n == 0) {
        node->SetActive(false);
      } else if (close) {
        platform::Ref<GenericDialogueBox> self(this);
        platform::Ref<platform::Button> pressed(close);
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
      const std::size_t slot = static_cast<std::size_t>(name.back() - '1');
      if (slot >= m) {
        node->SetActive(false);
        continue;
      }
      static constexpr float kX[4][3] = {{0, 0, 0}, {0, 0, 0}, {-140, 140, 0}, {-210, 0, 210}};
      node->transform().SetLocalPosition({kX[m][slot], -120, 0});
      if (m == 3) {
        NarrowStyle(*button);
      } else {
        WideStyle(*button);
      }
      const std::string_view buttonName = ButtonName(buttons[slot]);
      node->SetName(std::string(buttonName));
      SetLabel(node->Find("Lbl"), GameManager::ArabicFix(Localized(buttonName)));
    }
  }
}

// ---- Presses ----------------------------------------------------------------------------------

void GenericDialogueBox::ButtonClicked(platform::Button& pressed) {
  if (GameManager* manager = GameManager::Instance())
    manager->ChangeState(GameManager::SoundState::BUTTONCLICKSOUND);
  // A press before the table exists reaches nobody and keeps the dialog open.
  if (!handlersBuilt_) return;
  const std::string name = pressed.object().name();
  auto entry = ButtonClickHandlers.find(name);
  if (entry != ButtonClickHandlers.end()) {
    if (!entry->second.HasSubscribers()) {
      BuildHandlerTable();
      entry = ButtonClickHandlers.find(name);
    }
    // A copy: a subscriber may rebuild the table or close the dialog.
    const ClickEvent event = entry->second;
    if (event.HasSubscribers()) event.Raise(*this);
  }
  if (destroyOnClick) DestroyDialogue();
}

REGISTER_COMPONENT(GenericDialogueBox, bg, dialogueParent, destroyOnClick, IsInputFieldEnabled, Message,
                   RtlMessage, Title, CloseButton, _buttons);

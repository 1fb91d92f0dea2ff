/*
 * Fills a dialog from a server-sent definition and runs the action behind whichever button is
 * pressed. CreateDialogue instantiates the layout, Setup copies the definition into the widgets,
 * and ShowBackground makes the object visible, at once or when its picture arrives. Start attaches
 * the click handlers, which go through ExecuteAction and so end in Close. Setup may run again on
 * the same dialog, since the handlers read the stored definition at click time. The button scale
 * is the exception: it is read when Start binds the handlers, so the first Setup has to come
 * before that.
 */
#include "ui/dialogs/InAppDialogBox.h"

#include <exception>
#include <utility>

#include "core/DownloadableResourcesManager.h"
#include "core/GameManager.h"
#include "core/links/Link.h"
#include "core/links/NetworkLink.h"
#include "core/links/ScreensLink.h"
#include "core/records/RecordJson.h"
#include "platform/engine/Console.h"
#include "platform/engine/Registry.h"
#include "platform/engine/Resources.h"
#include "platform/engine/Scene.h"
#include "platform/image/Image.h"
#include "platform/text/ArabicShaper.h"
#include "platform/text/Localization.h"
#include "platform/vendor/Browser.h"
#include "platform/vendor/Vendor.h"
#include "platform/widgets/Button.h"
#include "platform/widgets/Camera.h"
#include "platform/widgets/Label.h"
#include "platform/widgets/OptionalRefs.h"
#include "platform/widgets/Panel.h"
#include "platform/widgets/Screen.h"
#include "platform/widgets/Sprite.h"
#include "platform/widgets/Texture.h"
#include "services/store/IAPStoreFactory.h"
#include "ui/dialogs/GenericDialogueBox.h"

namespace {

constexpr const char* kTag = "[InAppDialogBox] ";
// How far the text moves up to make room for the action button.
constexpr int kTextOffsetWithButton = 40;

// Titles and labels come from the server in any language, so the shaping goes by the text, not
// by the player's language.
std::string RtlFixed(std::string_view text) {
  return platform::ArabicShaper::ContainsArabic(text) ? platform::ArabicShaper::Shape(text)
                                                      : std::string(text);
}

// Gives null for a missing row or an index past its end. LabelOf, ButtonOf and SetLabel accept
// that null, so calls can be chained and a layout without some button is simply skipped.
platform::SceneObject* Child(platform::SceneObject* row, std::size_t index) {
  if (!row) return nullptr;
  const auto& children = row->children();
  return index < children.size() ? children[index] : nullptr;
}

// A row button's label: its own, else the first label below it.
platform::Label* LabelOf(platform::SceneObject* button) {
  if (!button) return nullptr;
  if (auto* label = button->GetComponent<platform::Label>()) return label;
  return button->GetComponentInChildren<platform::Label>(true);
}

void SetLabel(platform::SceneObject* button, std::string_view text) {
  if (platform::Label* label = LabelOf(button)) label->SetText(RtlFixed(text));
}

platform::Button* ButtonOf(platform::SceneObject* object) {
  return object ? object->GetComponent<platform::Button>() : nullptr;
}

// Relies on the actions being numbered from 0 without gaps and on OpenPromoDeal being the last. An
// action added after it needs this upper bound moved, or ExecuteAction will log it as unknown.
bool IsKnown(InAppDialogBox::ExtraAction action) {
  const auto value = static_cast<std::int32_t>(action);
  return value >= 0 && value <= static_cast<std::int32_t>(InAppDialogBox::ExtraAction::OpenPromoDeal);
}

// A key without a translation is shown as it stands, so the player still sees some text.
std::string Localized(std::string_view key) {
  return platform::Localization::HasKey(key) ? platform::Localization::Get(key) : std::string(key);
}

// Only "{0}": a stray brace in a translation must not eat the text.
std::string ReplaceFirstArg(std::string text, std::string_view value) {
  // Replaces each "{0}", not just the first. The search resumes behind the inserted value, so a
  // value that itself contains "{0}" is not expanded again and the loop ends: "No {0}" with the
  // value "{0}" is replaced at 3, and the next search starts at 6 and finds nothing.
  for (std::size_t at = text.find("{0}"); at != std::string::npos; at = text.find("{0}", at + value.size()))
    text.replace(at, 3, value);
  return text;
}

}  // namespace

// ---- The definition ----------------------------------------------------------------------------

std::optional<InAppDialogBox::InAppDialogBoxDefinition> InAppDialogBox::InAppDialogBoxDefinition::FromJson(
    std::string_view json, std::string* error) {
  InAppDialogBoxDefinition definition;
  // The read fills a definition that already holds the defaults. On failure that object is
  // dropped, so a half-read definition never reaches the caller.
  if (!RecordJson::TryRead(json, definition, error)) return std::nullopt;
  return definition;
}

std::string InAppDialogBox::InAppDialogBoxDefinition::ToJson() const {
  return RecordJson::ToEngineJson(*this);
}

// ---- Creation ----------------------------------------------------------------------------------

InAppDialogBox* InAppDialogBox::CreateDialogue(int depth) {
  platform::SceneObject* root = platform::Scene::FindWithTag("DialogueUI");
  if (!root) {
    platform::Console::Warning(std::string(kTag) + "no UI root tagged \"DialogueUI\"; no dialog shown");
    return nullptr;
  }
  platform::SceneObject* instance = platform::Resources::Instantiate(kLayout, root);
  if (!instance) return nullptr;
  auto* dialog = instance->GetComponent<InAppDialogBox>();
  if (!dialog) {
    platform::Console::Error(std::string(kTag) + "the layout \"" + std::string(kLayout) +
                             "\" has no InAppDialogBox");
    // The instance already hangs under the UI root, so returning without destroying it would leave
    // an unusable dialog in the scene.
    platform::Destroy(instance);
    return nullptr;
  }
  // A depth of 0 or less keeps the depth the layout gives the panel.
  if (depth > 0)
    if (auto* panel = instance->GetComponent<platform::Panel>()) panel->SetDepth(depth);
  // Set here as well as in Start, so that the size fractions can be asked for before the first
  // frame.
  dialog->cam = platform::Ref<platform::Camera>(root->GetComponentInChildren<platform::Camera>(true));
  return dialog;
}

// ---- Binding -----------------------------------------------------------------------------------

void InAppDialogBox::Setup(const InAppDialogBoxDefinition& boxDefinition, std::optional<Items> data) {
  // Hidden while the widgets change, so a second Setup does not show a mix of two definitions.
  // ShowBackground, the last step that matters for visibility, is what turns the object on again.
  object().SetActive(false);
  _boxDefinition = boxDefinition;
  itemsData = std::move(data);
  // Has to be raised before ShowBackground, which captures the number for its download.
  ++setupCount_;
  const InAppDialogBoxDefinition& d = _boxDefinition;

  if (_window) {
    _window->SetWidth(d.pixelWidth);
    _window->SetHeight(d.pixelHeight);
  }

  if (_windowTitle) {
    // A null title becomes empty text, which also clears what an earlier Setup left in the label.
    _windowTitle->SetText(RtlFixed(d.title.value_or("")));
    _windowTitle->object().SetActive(d.showTitle);
  }

  if (_windowCloseButton) _windowCloseButton->object().SetActive(d.showCloseBtn);

  ShowBackground(d.urlBackground.value_or(""));

  if (_text) {
    // The text element shapes right-to-left text itself.
    _text->SetText(RtlFixed(d.text.value_or("")));
    _text->object().SetActive(d.showText);
    const int offset = d.showActionButton ? kTextOffsetWithButton : 0;
    // Both anchors get the same offset, so the text moves up by 40 instead of being squeezed.
    // Without the action button both go back to 0, which undoes the shift of an earlier Setup.
    _text->bottomAnchor.absolute = offset;
    _text->topAnchor.absolute = offset;
  }

  platform::SceneObject* const rows[] = {_btnLayout1.get(), _btnLayout2.get(), _btnLayout3.get()};
  for (int k = 1; k <= 3; ++k) {
    platform::SceneObject* row = rows[k - 1];
    if (!row) continue;
    // Row k holds k buttons, and one row at most is shown: numButtons 2 shows _btnLayout2 and
    // hides the other two. A value outside 1 to 3 hides all three.
    const bool shown = k == d.numButtons;
    row->SetActive(shown);
    if (!shown) continue;
    // Points the action label at the first button of the visible row, so the text set further down
    // lands on the button the player sees. If that row has no label, the previous reference stays.
    if (platform::Label* first = LabelOf(Child(row, 0)))
      _actionBtnLabel = platform::Ref<platform::Label>(first);
  }
  // The labels are written whether or not their row is the visible one. The second button exists
  // in two rows, the third only in _btnLayout3.
  SetLabel(Child(_btnLayout2.get(), 1), d.btn2Text.value_or(""));
  SetLabel(Child(_btnLayout3.get(), 1), d.btn2Text.value_or(""));
  SetLabel(Child(_btnLayout3.get(), 2), d.btn3Text.value_or(""));
  SetActive(_actionBtnGO.get(), d.showActionButton);
  // A null label leaves the present text alone, unlike the title and the other button texts, which
  // become empty.
  if (d.actionButtonLabel && _actionBtnLabel) _actionBtnLabel->SetText(RtlFixed(*d.actionButtonLabel));
  if (_actionBtnBg) _actionBtnBg->SetEnabled(d.showActionButtonBg);
}

void InAppDialogBox::ShowBackground(const std::string& url) {
  // Without an address there is nothing to wait for: the default picture goes in and the dialog
  // shows at once.
  if (url.empty()) {
    if (_windowBackgroundTexture) _windowBackgroundTexture->SetImage(_defaultWindowBackgroundTexture.Get());
    object().SetActive(true);
    return;
  }
  DownloadableResourcesManager* cache = DownloadableResourcesManager::Instance();
  if (!cache) {
    platform::Console::Warning(std::string(kTag) + "no picture cache; the dialog stays hidden");
    return;
  }
  // The answer can come after the dialog is destroyed, so the callback holds a Ref it can test
  // instead of a bare `this`.
  const platform::Ref<InAppDialogBox> self(this);
  // If Setup 1 asks for picture A and Setup 2 for picture B, setupCount_ is 2 when A arrives with
  // its captured 1, and A is ignored. B carries 2 and shows the dialog.
  const std::uint64_t setup = setupCount_;
  cache->LoadOrDownloadTexture2D(url,
                                 [self, setup](bool success, std::shared_ptr<const platform::Image> picture) {
                                   // A picture that cannot be had leaves the dialog hidden, as does one for
                                   // an older definition.
                                   if (!self || self->setupCount_ != setup || !success || !picture) return;
                                   if (self->_windowBackgroundTexture)
                                     self->_windowBackgroundTexture->SetImage(std::move(picture));
                                   // Done even when the layout has no background texture; the
                                   // arrival of the picture is what counts.
                                   self->object().SetActive(true);
                                 });
}

// ---- First frame -------------------------------------------------------------------------------

void InAppDialogBox::Start() {
  // Looks the camera up again from the actual parent, which also serves a dialog that did not come
  // from CreateDialogue. Without a parent the earlier camera stays.
  if (platform::SceneObject* parent = object().parent())
    cam = platform::Ref<platform::Camera>(parent->GetComponentInChildren<platform::Camera>(true));
  BindHandlers();
}

// Adds handlers without removing earlier ones, so it must run once per dialog; a second run would
// make one click execute its action twice.
void InAppDialogBox::BindHandlers() {
  const platform::Ref<InAppDialogBox> self(this);
  const auto first = [self] {
    if (self)
      self->ExecuteAction(self->_boxDefinition.actionButtonAction,
                          self->_boxDefinition.actionExtraArgs.value_or(""));
  };
  const auto second = [self] {
    if (self)
      self->ExecuteAction(self->_boxDefinition.btn2Action, self->_boxDefinition.btn2Param.value_or(""));
  };
  const auto third = [self] {
    if (self)
      self->ExecuteAction(self->_boxDefinition.btn3Action, self->_boxDefinition.btn3Param.value_or(""));
  };
  if (_windowCloseButton)
    _windowCloseButton->onClick.Add([self] {
      if (self) self->Close();
    });
  // Both references may name the same button in the layout. Adding the handler twice would then
  // call Close twice for one click.
  if (_closeBtn && _closeBtn.get() != _windowCloseButton.get())
    _closeBtn->onClick.Add([self] {
      if (self) self->Close();
    });

  const platform::Vector3 scale{_boxDefinition.btnSizeW, _boxDefinition.btnSizeH, 1};
  const auto bind = [&scale](platform::Button* button, const std::function<void()>& handler) {
    if (!button) return;
    button->onClick.Add(handler);
    button->transform().SetLocalScale(scale);
  };
  // The first button of each row shares one handler, and the second and third have their own.
  // Hidden rows are bound too, so a later Setup with another numButtons needs no new binding.
  bind(_actionButton.get(), first);
  bind(ButtonOf(Child(_btnLayout2.get(), 0)), first);
  bind(ButtonOf(Child(_btnLayout3.get(), 0)), first);
  bind(ButtonOf(Child(_btnLayout2.get(), 1)), second);
  bind(ButtonOf(Child(_btnLayout3.get(), 1)), second);
  bind(ButtonOf(Child(_btnLayout3.get(), 2)), third);
  handlersReady_ = true;
}

// ---- Actions -----------------------------------------------------------------------------------

void InAppDialogBox::ExecuteAction(ExtraAction action, const std::string& args) {
  GameManager::PlayClickSound();
  platform::SceneObject* home = platform::Scene::FindWithTag("GameSelectionScreen");

  // Asked once and remembered, because the centre is closed just below and the answer is needed
  // again after the action to decide about the notification.
  const bool notificationCenterOpen =
      Link<ScreensLink>::Ask("NotificationCenterOpen", "the in-app dialog's notification centre check", false,
                             [](ScreensLink& screens) { return screens.NotificationCenterOpen(); });
  if (notificationCenterOpen) {
    Link<ScreensLink>::Call("CloseNotificationCenter",
                            "the in-app dialog's closing of the notification centre",
                            [](ScreensLink& screens) { screens.CloseNotificationCenter(); });
    // Comes before the action, so the home screen takes input again before one of its screens is
    // opened.
    if (home) GameManager::EnableColliders(home, true);
  }

  const auto onHome = [home](std::string_view member, const auto& call) {
    // Without a home screen the action does nothing; the dialog still closes.
    if (!home) return;
    Link<ScreensLink>::Call(member, "the in-app dialog's action", call);
  };

  switch (action) {
    case ExtraAction::None:
      break;
    case ExtraAction::OpenVipShop:
      onHome("HomeScreenOpenShop", [](ScreensLink& s) { s.HomeScreenOpenShop("VipBtn"); });
      break;
    case ExtraAction::OpenCrystalShop:
      onHome("HomeScreenOpenShop", [](ScreensLink& s) { s.HomeScreenOpenShop("Addcrystals"); });
      break;
    case ExtraAction::OpenLeague:
      onHome("HomeScreenOpenLeague", [](ScreensLink& s) { s.HomeScreenOpenLeague(); });
      break;
    case ExtraAction::OpenLeaderBoard:
      onHome("HomeScreenOpenLeaderboard", [](ScreensLink& s) { s.HomeScreenOpenLeaderboard(); });
      break;
    case ExtraAction::OpenDirectPurchase: {
      // Only arguments containing "deal", in lower case, are checked against the promotions. For
      // anything else the && stops early and the text goes straight to the store as an item:
      // "deal_7" is looked up first, "coins_100" is not.
      const bool dealMissing =
          args.find("deal") != std::string::npos &&
          !Link<NetworkLink>::Ask("HasPromoDeal", "the in-app dialog's deal check", false,
                                  [&args](NetworkLink& network) { return network.HasPromoDeal(args); });
      if (dealMissing) {
        // The message takes the place of the purchase. It is a separate box, so it does not depend
        // on this dialog, which still closes below.
        if (GenericDialogueBox* box = GenericDialogueBox::CreateDialogue(true, -1))
          box->DialogueShow(Localized("ERROR"), ReplaceFirstArg(Localized("DEAL_NOT_AVAILABLE"), args),
                            {GenericDialogueBox::ButtonType::OK});
      } else if (IAPStoreFactory::currentStore) {
        IAPStoreFactory::currentStore->BuyStoreItem(args);
      } else {
        platform::Console::Warning(std::string(kTag) + "no store; the purchase of \"" + args +
                                   "\" is dropped");
      }
      break;
    }
    case ExtraAction::OpenURL:
      // Without a browser the press does nothing beyond closing the dialog.
      if (auto browser = platform::Vendor<platform::Browser>::Get()) browser->OpenUrl(args);
      break;
    case ExtraAction::OpenHelpDesk:
      if (GameManager* manager = GameManager::Instance()) {
        manager->OpenHelpDeskSection(args);
      } else {
        platform::Console::Warning(std::string(kTag) + "no game manager; the help-desk section cannot open");
      }
      break;
    case ExtraAction::OpenEvents:
      onHome("HomeScreenRotationMode", [](ScreensLink& s) { s.HomeScreenRotationMode(); });
      break;
    case ExtraAction::OpenPromoDeal:
      // Goes through the network link and not onHome, so it also works where there is no home
      // screen.
      Link<NetworkLink>::Call("ShowPromoDeals", "the in-app dialog's promotions",
                              [](NetworkLink& network) { network.ShowPromoDeals(); });
      break;
  }
  // The enum value can come from server data and may be any 32-bit number. The switch has no
  // default, so 12, say, passes through it untouched and is reported here.
  if (!IsKnown(action))
    platform::Console::Warning(std::string(kTag) + "the action " +
                               std::to_string(static_cast<std::int32_t>(action)) +
                               " is not one of the dialog's; nothing done");

  // Needs both a centre that was open at the start and a notification handed to Setup. The item is
  // copied so that the call does not depend on itemsData staying unchanged meanwhile.
  if (notificationCenterOpen && itemsData) {
    const Items item = *itemsData;
    Link<ScreensLink>::Call("HideNotification", "the in-app dialog's notification",
                            [&item](ScreensLink& screens) { screens.HideNotification(item); });
  }
  // The common end of every path through the switch, which is why None works as a plain close
  // button.
  Close();
}

// Unlike the same action through ExecuteAction, this plays no click sound and leaves the dialog
// open.
void InAppDialogBox::OpenHelpDesk() {
  if (GameManager* manager = GameManager::Instance())
    manager->OpenHelpDeskSection(_boxDefinition.btn2Param.value_or(""));
}

// Also leaves the dialog open; a null btn3Param is passed on as an empty address.
void InAppDialogBox::OpenUrl() {
  if (auto browser = platform::Vendor<platform::Browser>::Get())
    browser->OpenUrl(_boxDefinition.btn3Param.value_or(""));
}

// ---- Size --------------------------------------------------------------------------------------

int InAppDialogBox::GetWidth() const {
  return _window ? _window->width() : 0;
}

int InAppDialogBox::GetHeight() const {
  return _window ? _window->height() : 0;
}

// A fraction, not a number out of 100: a window 540 wide on a screen of 1080 gives 0.5. The casts
// matter, since integer division would give 0. The camera only has to exist; the pixels come from
// the screen.
float InAppDialogBox::GetWidthPercent() const {
  const int pixels = platform::Screen::width();
  return cam && pixels > 0 ? static_cast<float>(GetWidth()) / static_cast<float>(pixels) : 0.0f;
}

float InAppDialogBox::GetHeightPercent() const {
  const int pixels = platform::Screen::height();
  return cam && pixels > 0 ? static_cast<float>(GetHeight()) / static_cast<float>(pixels) : 0.0f;
}

// Names the references filled from the layout. The definition, the notification and the camera are
// absent because they are set at run time.
REGISTER_COMPONENT(InAppDialogBox, _closeBtn, _fadeBackground, _dialoguePanel, _window,
                   _windowBackgroundTexture, _windowTitle, _windowCloseButton,
                   _defaultWindowBackgroundTexture, _text, _actionButton, _actionBtnGO, _actionBtnLabel,
                   _actionBtnBg, _btnLayout1, _btnLayout2, _btnLayout3);

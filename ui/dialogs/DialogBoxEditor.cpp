/*
 * Keeps one dialog definition, boxDefinition, in step with a panel of controls and a dialog that
 * previews it. Start fills the definition and copies it into the controls before it binds their
 * events; from then on the handlers read their controls back into boxDefinition, and Preview sets
 * the dialog up from it. Two flags stop the panel from answering its own writes: copying_ while a
 * whole definition is copied, _resizing while the size controls are refreshed. Sizes are held as
 * pixels and as fractions of the screen, and the pixel toggle decides which drives the other.
 */
#include "ui/dialogs/DialogBoxEditor.h"

#include <charconv>
#include <cstdio>
#include <optional>
#include <string_view>
#include <system_error>

#include "core/GameManager.h"
#include "platform/engine/Console.h"
#include "platform/engine/Registry.h"
#include "platform/engine/SceneObject.h"
#include "platform/vendor/Clipboard.h"
#include "platform/vendor/Vendor.h"
#include "platform/widgets/Button.h"
#include "platform/widgets/Camera.h"
#include "platform/widgets/InputField.h"
#include "platform/widgets/Slider.h"
#include "platform/widgets/Toggle.h"
#include "platform/widgets/Widget.h"

namespace {

using ExtraAction = InAppDialogBox::ExtraAction;

// Preview writes this to both the bottom and the top anchor of the text field, so both edges shift
// alike.
constexpr int kTextOffsetWithActionButton = 40;

// Definition texts may be absent; the controls show an absent text as empty.
std::string Shown(const std::optional<std::string>& text) {
  return text.value_or(std::string());
}

// The whole text has to be one number that fits an int: "12" and "-3" are read, while an empty
// text, " 12", "+12" and an out-of-range number give nullopt.
std::optional<int> ParseInt(std::string_view text) {
  int value = 0;
  const char* end = text.data() + text.size();
  auto [ptr, ec] = std::from_chars(text.data(), end, value);
  // The pointer check rejects leftovers: "80px" yields 80 without an error, but reading stops at
  // the p.
  if (ec != std::errc() || ptr != end) return std::nullopt;
  return value;
}

// A control the layout leaves out is an empty Ref. Writes to it are dropped here, and the helpers
// below read it as an empty text or as off, so callers need no checks of their own.
void SetValue(const platform::Ref<platform::InputField>& field, const std::string& text) {
  if (field) field->SetValue(text);
}
std::string ValueOf(const platform::Ref<platform::InputField>& field) {
  return field ? field->value() : std::string();
}
void SetOn(const platform::Ref<platform::Toggle>& toggle, bool on) {
  if (toggle) toggle->SetValue(on);
}
bool IsOn(const platform::Ref<platform::Toggle>& toggle) {
  return toggle && toggle->value();
}
template <typename C>
void Show(const platform::Ref<C>& control, bool shown) {
  if (control) control->object().SetActive(shown);
}

// %g keeps six significant digits and drops trailing zeros: 0.5 prints as "0.5" and two thirds as
// "0.666667".
std::string RatioText(float ratio) {
  char text[32];
  std::snprintf(text, sizeof text, "%g", static_cast<double>(ratio));
  return text;
}

}  // namespace

DialogBoxEditor::Definition DialogBoxEditor::InitialDefinition() {
  Definition d;
  d.title = std::string();
  d.urlBackground = std::string();
  d.text = std::string();
  d.actionButtonLabel = std::string();
  d.actionExtraArgs = std::string();
  d.showTitle = d.showText = d.showCloseBtn = d.showActionButton = d.showActionButtonBg = true;
  // The ratio is height over width, so 0.5 agrees with the 400 by 800 pixels below.
  d.heightPercent = d.windowAspectRatio = d.widthPercent = 0.5f;
  d.pixelWidth = 800;
  d.pixelHeight = 400;
  d.actionButtonAction = ExtraAction::None;
  return d;
}

// The table's order is the priority. With _actionOpenURL and _actionOpenVipShop both on, the
// result is OpenURL.
InAppDialogBox::ExtraAction DialogBoxEditor::SelectedAction() const {
  // A help-desk or web-address action wins over the shops when several are on.
  const std::pair<const platform::Ref<platform::Toggle>*, ExtraAction> order[] = {
      {&_actionOpenHelpDesk, ExtraAction::OpenHelpDesk},
      {&_actionOpenURL, ExtraAction::OpenURL},
      {&_actionDirectPurchase, ExtraAction::OpenDirectPurchase},
      {&_actionOpenCrystalShop, ExtraAction::OpenCrystalShop},
      {&_actionOpenVipShop, ExtraAction::OpenVipShop},
      {&_actionOpenLeague, ExtraAction::OpenLeague},
      {&_actionOpenLeaderboard, ExtraAction::OpenLeaderBoard},
  };
  for (const auto& [toggle, action] : order)
    if (IsOn(*toggle)) return action;
  return ExtraAction::None;
}

// Read afresh on each call, so a size edit works with the screen size of that moment.
float DialogBoxEditor::PixelWidth() const {
  return platform::Camera::screenSize().x;
}

float DialogBoxEditor::PixelHeight() const {
  return platform::Camera::screenSize().y;
}

// The dialog comes first, then the definition and the flags, then the controls, which are filled
// while no handler is bound yet. Preview has to run before the dialog opens, so that it appears
// with the definition already applied.
void DialogBoxEditor::Start() {
  if (!cam) {
    for (platform::Camera* c : platform::Camera::allCameras())
      if (c->uiSpace) {
        cam = platform::Ref<platform::Camera>(c);
        break;
      }
  }
  // Creation can yield null. The panel then works without a preview, which is why later uses of
  // _dialogBox are checked.
  if (!_dialogBox) {
    if (InAppDialogBox* box = InAppDialogBox::CreateDialogue(0))
      _dialogBox = platform::Ref<InAppDialogBox>(box);
  }
  if (!_dialogBox)
    platform::Console::Warning("DialogBoxEditor: no dialog to preview; the panel edits the definition only");
  boxDefinition = InitialDefinition();
  // A kept ratio multiplies the width by this value, so it needs a start before the first size
  // edit.
  _currentAspectRatio = boxDefinition.windowAspectRatio;
  _keepAspectRatio = IsOn(_keepImageARToggle);
  _usePX = IsOn(_usePixelToggle);
  CopyIntoControls();
  BindControls();
  Preview();
  if (_dialogBox) _dialogBox->Open();
}

// The bound handlers capture this, so they must be gone before the component is. Each removal
// tests its own Ref first and skips a control that no longer exists.
void DialogBoxEditor::OnDestroy() {
  for (auto& unbind : unbind_) unbind();
  unbind_.clear();
}

// Local helpers attach a handler to one kind of control and store the matching removal in unbind_;
// an absent control is skipped. Toggle, field and slider handlers stay quiet while copying_ is
// set. Buttons have no such test, as copying a definition does not touch them.
void DialogBoxEditor::BindControls() {
  auto onToggle = [this](const platform::Ref<platform::Toggle>& toggle,
                         const std::function<void(bool)>& handler) {
    if (!toggle) return;
    const platform::Ref<platform::Toggle>& ref = toggle;
    auto token = ref->onValueChanged.Add([this, handler](bool on) {
      if (!copying_) handler(on);
    });
    // Capturing by value copies the Ref itself, so the removal does not depend on the variable it
    // was passed in.
    unbind_.push_back([ref, token] {
      if (ref) ref->onValueChanged.Remove(token);
    });
  };
  // The event is a pointer to member, so this one helper serves onSubmit, onChange and onEndEdit.
  auto onEvent = [this](const platform::Ref<platform::InputField>& field,
                        platform::Event<const std::string&> platform::InputField::*event,
                        const std::function<void(const std::string&)>& handler) {
    if (!field) return;
    auto token = ((*field).*event).Add([this, handler](const std::string& text) {
      if (!copying_) handler(text);
    });
    unbind_.push_back([field, event, token] {
      if (field) ((*field).*event).Remove(token);
    });
  };
  // The slider's new value is not passed on: SetSizeByPercentage reads both sliders itself.
  auto onSlider = [this](const platform::Ref<platform::Slider>& slider) {
    if (!slider) return;
    auto token = slider->onChange.Add([this](float) {
      if (!copying_) SetSizeByPercentage();
    });
    unbind_.push_back([slider, token] {
      if (slider) slider->onChange.Remove(token);
    });
  };
  auto onButton = [this](const platform::Ref<platform::Button>& button, void (DialogBoxEditor::*handler)()) {
    if (!button) return;
    auto token = button->onClick.Add([this, handler] { (this->*handler)(); });
    unbind_.push_back([button, token] {
      if (button) button->onClick.Remove(token);
    });
  };
  using F = platform::InputField;
  // These adapters fit handlers to the event signatures. Those that drop the argument suit
  // handlers that read their controls again.
  auto plain = [this](void (DialogBoxEditor::*handler)()) {
    return [this, handler](const std::string&) { (this->*handler)(); };
  };
  auto withFlag = [this](void (DialogBoxEditor::*handler)(bool)) {
    return [this, handler](bool on) { (this->*handler)(on); };
  };
  auto ignoringFlag = [this](void (DialogBoxEditor::*handler)()) {
    return [this, handler](bool) { (this->*handler)(); };
  };

  onToggle(_keepImageARToggle, withFlag(&DialogBoxEditor::OnKeepAspectChanged));
  onToggle(_usePixelToggle, withFlag(&DialogBoxEditor::OnUsePixelsChanged));
  onSlider(_widthSlider);
  onSlider(_heightSlider);
  // Pixel sizes wait for the submit. On every change, typing 800 would size the dialog to 8 and 80
  // on the way.
  onEvent(_widthInput, &F::onSubmit, plain(&DialogBoxEditor::SetSizeByPixel));
  onEvent(_heightInput, &F::onSubmit, plain(&DialogBoxEditor::SetSizeByPixel));
  onEvent(_numButtons, &F::onChange, [this](const std::string& text) { OnNumButtonsChanged(text); });
  onEvent(_btn2Text, &F::onChange, plain(&DialogBoxEditor::OnButtonTextsChanged));
  onEvent(_btn3Text, &F::onChange, plain(&DialogBoxEditor::OnButtonTextsChanged));
  onEvent(_btn2Param, &F::onChange, plain(&DialogBoxEditor::OnButtonParamsChanged));
  onEvent(_btn3Param, &F::onChange, plain(&DialogBoxEditor::OnButtonParamsChanged));
  onToggle(_showTitleToggle, ignoringFlag(&DialogBoxEditor::OnShowTitleOrCloseChanged));
  onToggle(_showCloseToggle, ignoringFlag(&DialogBoxEditor::OnShowTitleOrCloseChanged));
  // Title and background are taken on submit and the text when editing ends, so a half-typed entry
  // does not reach the definition.
  onEvent(_titleInput, &F::onSubmit, plain(&DialogBoxEditor::OnTitleSubmitted));
  onEvent(_bgURLInput, &F::onSubmit, plain(&DialogBoxEditor::OnBackgroundSubmitted));
  onEvent(_textInput, &F::onEndEdit, plain(&DialogBoxEditor::OnTextEdited));
  onToggle(_showTextToggle, withFlag(&DialogBoxEditor::OnShowTextChanged));
  onToggle(_hideTextBgToggle, withFlag(&DialogBoxEditor::OnHideTextBackgroundChanged));
  onToggle(_showEditorToggle, withFlag(&DialogBoxEditor::OnShowEditorChanged));
  // It does not matter which of these changed, because the shared handler reads the whole action
  // group again.
  for (const auto* toggle : {&_showActionBtnToggle, &_showActionBtnBgToggle, &_actionOpenLeaderboard,
                             &_actionOpenLeague, &_actionOpenVipShop, &_actionOpenCrystalShop,
                             &_actionDirectPurchase, &_actionOpenURL, &_actionOpenHelpDesk})
    onToggle(*toggle, ignoringFlag(&DialogBoxEditor::OnActionControlsChanged));
  onEvent(_actionBtnLabelInput, &F::onChange, plain(&DialogBoxEditor::OnActionControlsChanged));
  onEvent(_actionParamInput, &F::onChange, plain(&DialogBoxEditor::OnActionControlsChanged));
  onEvent(_expireDate, &F::onChange, plain(&DialogBoxEditor::OnExpireDateChanged));
  onButton(_exportBtn, &DialogBoxEditor::Export);
  onButton(_importBtn, &DialogBoxEditor::Import);
}

void DialogBoxEditor::CopyIntoControls() {
  // The controls are filled from a copy, which is written back at the end, so a handler that
  // touches boxDefinition in between leaves no trace in it.
  const Definition d = boxDefinition;
  // Without the flag, a change of _showActionBtnToggle would run OnActionControlsChanged, which
  // would read the label and the action toggles before they hold the new definition.
  copying_ = true;
  SetValue(_numButtons, std::to_string(d.numButtons));
  SetValue(_btn2Text, Shown(d.btn2Text));
  SetValue(_btn3Text, Shown(d.btn3Text));
  SetValue(_btn2Param, Shown(d.btn2Param));
  SetValue(_btn3Param, Shown(d.btn3Param));
  SetOn(_showCloseToggle, d.showCloseBtn);
  SetValue(_titleInput, Shown(d.title));
  SetOn(_showTitleToggle, d.showTitle);
  SetValue(_bgURLInput, Shown(d.urlBackground));
  SetValue(_textInput, Shown(d.text));
  SetOn(_showTextToggle, d.showText);
  SetOn(_showActionBtnToggle, d.showActionButton);
  SetOn(_showActionBtnBgToggle, d.showActionButtonBg);
  SetValue(_actionBtnLabelInput, Shown(d.actionButtonLabel));
  SetValue(_actionParamInput, Shown(d.actionExtraArgs));
  SetValue(_expireDate, Shown(d.expireDate));
  const std::pair<const platform::Ref<platform::Toggle>*, ExtraAction> actions[] = {
      {&_actionOpenVipShop, ExtraAction::OpenVipShop},
      {&_actionOpenCrystalShop, ExtraAction::OpenCrystalShop},
      {&_actionOpenLeague, ExtraAction::OpenLeague},
      {&_actionOpenLeaderboard, ExtraAction::OpenLeaderBoard},
      {&_actionDirectPurchase, ExtraAction::OpenDirectPurchase},
      {&_actionOpenURL, ExtraAction::OpenURL},
      {&_actionOpenHelpDesk, ExtraAction::OpenHelpDesk},
  };
  // At most one toggle ends up on, so SelectedAction reads back the action just copied; for None
  // all of them go off.
  for (const auto& [toggle, action] : actions) SetOn(*toggle, d.actionButtonAction == action);
  copying_ = false;
  boxDefinition = d;
  // What the copied values show or hide on the panel itself.
  ShowButtonInputs(d.numButtons);
  Show(_textInput, d.showText);
  // Keeping the ratio is a setting of the panel and not taken from the definition, so the toggle
  // is asked.
  ShowHeightControls(!IsOn(_keepImageARToggle));
  RefreshSizeControls();
}

void DialogBoxEditor::RefreshSizeControls() {
  // The controls are written one after another. An event let through after the width slider would
  // compute a size from the new width and the old height.
  _resizing = true;
  SetValue(_widthInput, std::to_string(boxDefinition.pixelWidth));
  if (_widthSlider) _widthSlider->SetValue(boxDefinition.widthPercent);
  SetValue(_heightInput, std::to_string(boxDefinition.pixelHeight));
  if (_heightSlider) _heightSlider->SetValue(boxDefinition.heightPercent);
  _resizing = false;
}

// With a kept ratio the height follows from the width, so the callers hide its controls.
void DialogBoxEditor::ShowHeightControls(bool shown) {
  Show(_heightInput, shown);
  Show(_heightSlider, shown);
}

// A count of 2 shows the second button's inputs only, 3 or more shows both pairs, and 1 or less
// hides all four.
void DialogBoxEditor::ShowButtonInputs(int count) {
  Show(_btn2Text, count > 1);
  Show(_btn2Param, count > 1);
  Show(_btn3Text, count > 2);
  Show(_btn3Param, count > 2);
}

// The dialog gets the whole definition each time, not just the changed part, so a handler only has
// to store its values before calling this.
void DialogBoxEditor::Preview() {
  if (_dialogBox) _dialogBox->Setup(boxDefinition, std::nullopt);
  // The text field belongs to the panel, so it is placed even when there is no dialog.
  if (!_textInput) return;
  if (auto* widget = _textInput->object().GetComponent<platform::Widget>()) {
    const int offset = boxDefinition.showActionButton ? kTextOffsetWithActionButton : 0;
    widget->bottomAnchor.absolute = offset;
    widget->topAnchor.absolute = offset;
    widget->UpdateAnchors();
  }
}

void DialogBoxEditor::SetSizeByPixel() {
  if (_resizing || !IsOn(_usePixelToggle)) return;
  platform::Console::Log("SetSizeByPixel");
  const auto w = ParseInt(ValueOf(_widthInput));
  auto h = ParseInt(ValueOf(_heightInput));
  // The width is a divisor below, so 0 is refused for it but allowed for the height. The height
  // must be readable even when a kept ratio is about to replace it. On refusal the definition
  // stays as it was.
  if (!w || !h || *w <= 0 || *h < 0) {
    platform::Console::Warning(
        "DialogBoxEditor: the width and height must be whole numbers of pixels, the width above 0");
    return;
  }
  _keepAspectRatio = IsOn(_keepImageARToggle);
  if (_keepAspectRatio)
    h = static_cast<int>(static_cast<float>(*w) * _currentAspectRatio);
  else
    _currentAspectRatio = static_cast<float>(*h) / static_cast<float>(*w);
  const float pw = PixelWidth(), ph = PixelHeight();
  boxDefinition.widthPercent = static_cast<float>(*w) / pw;
  boxDefinition.heightPercent = static_cast<float>(*h) / ph;
  boxDefinition.pixelWidth = *w;
  boxDefinition.pixelHeight = *h;
  boxDefinition.windowAspectRatio = _currentAspectRatio;
  ShowHeightControls(!_keepAspectRatio);
  platform::Console::Warning("aspect ratio " + RatioText(_currentAspectRatio));
  Preview();
  // The dialog reports the size it really took. Only the fractions follow it; the pixels stay as
  // entered. SetSizeByPercentage does the reverse.
  if (_dialogBox) {
    boxDefinition.widthPercent = static_cast<float>(_dialogBox->GetWidth()) / pw;
    boxDefinition.heightPercent = static_cast<float>(_dialogBox->GetHeight()) / ph;
  }
  RefreshSizeControls();
}

// The counterpart for fraction mode. With a free ratio, 0.5 and 0.75 on a 1200 by 800 screen give
// 600 by 600 pixels and a ratio of 1.
void DialogBoxEditor::SetSizeByPercentage() {
  if (_resizing || IsOn(_usePixelToggle)) return;
  platform::Console::Log("SetSizeByPercentage");
  // Without a slider the definition's present fraction stands in.
  float fw = _widthSlider ? _widthSlider->value() : boxDefinition.widthPercent;
  float fh = _heightSlider ? _heightSlider->value() : boxDefinition.heightPercent;
  const float pw = PixelWidth(), ph = PixelHeight();
  // The cast cuts off the remainder: 0.3 of 1001 pixels is 300.3 and becomes 300.
  const int w = static_cast<int>(fw * pw);
  int h = 0;
  _keepAspectRatio = IsOn(_keepImageARToggle);
  if (_keepAspectRatio) {
    h = static_cast<int>(_currentAspectRatio * static_cast<float>(w));
    fh = fw * _currentAspectRatio;
  } else {
    h = static_cast<int>(fh * ph);
    // A zero width has no ratio: the last one stays.
    if (w > 0) _currentAspectRatio = static_cast<float>(h) / static_cast<float>(w);
  }
  boxDefinition.widthPercent = fw;
  boxDefinition.heightPercent = fh;
  boxDefinition.pixelWidth = w;
  boxDefinition.pixelHeight = h;
  boxDefinition.windowAspectRatio = _currentAspectRatio;
  platform::Console::Warning("aspect ratio " + RatioText(_currentAspectRatio));
  ShowHeightControls(!_keepAspectRatio);
  Preview();
  if (_dialogBox) {
    boxDefinition.pixelWidth = _dialogBox->GetWidth();
    boxDefinition.pixelHeight = _dialogBox->GetHeight();
  }
  RefreshSizeControls();
}

// Both size functions test the toggle itself, not _usePX, so the toggle must already report its
// new value when this runs.
void DialogBoxEditor::OnUsePixelsChanged(bool on) {
  _usePX = on;
  if (on)
    SetSizeByPixel();
  else
    SetSizeByPercentage();
}

// The size itself stays as it is; the setting takes effect with the next size edit.
void DialogBoxEditor::OnKeepAspectChanged(bool on) {
  _keepAspectRatio = on;
  ShowHeightControls(!on);
}

// An unreadable count leaves the last one in force. An empty field gets no warning, since it
// occurs whenever the number is being retyped.
void DialogBoxEditor::OnNumButtonsChanged(const std::string& text) {
  const auto n = ParseInt(text);
  if (!n) {
    if (!text.empty())
      platform::Console::Warning("DialogBoxEditor: the number of buttons \"" + text + "\" is not a number");
    return;
  }
  ShowButtonInputs(*n);
  boxDefinition.numButtons = *n;
  Preview();
}

// Both texts are stored whichever one changed, so a text that was absent becomes an empty one.
void DialogBoxEditor::OnButtonTextsChanged() {
  boxDefinition.btn2Text = ValueOf(_btn2Text);
  boxDefinition.btn3Text = ValueOf(_btn3Text);
  Preview();
}

// The dialog is not set up again here; it receives the new values with the next Preview.
void DialogBoxEditor::OnButtonParamsChanged() {
  boxDefinition.btn2Param = ValueOf(_btn2Param);
  boxDefinition.btn3Param = ValueOf(_btn3Param);
}

void DialogBoxEditor::OnShowTitleOrCloseChanged() {
  boxDefinition.showTitle = IsOn(_showTitleToggle);
  boxDefinition.showCloseBtn = IsOn(_showCloseToggle);
  Preview();
}

void DialogBoxEditor::OnTitleSubmitted() {
  boxDefinition.title = ValueOf(_titleInput);
  Preview();
}

void DialogBoxEditor::OnBackgroundSubmitted() {
  boxDefinition.urlBackground = ValueOf(_bgURLInput);
  Preview();
}

void DialogBoxEditor::OnTextEdited() {
  boxDefinition.text = ValueOf(_textInput);
  Preview();
}

void DialogBoxEditor::OnShowTextChanged(bool on) {
  Show(_textInput, on);
}

void DialogBoxEditor::OnHideTextBackgroundChanged(bool on) {
  if (_textBackgroundGO) _textBackgroundGO->SetActive(on);
}

void DialogBoxEditor::OnShowEditorChanged(bool on) {
  if (_editor) _editor->SetActive(on);
}

// The action is worked out anew each time: switching the help desk on over a web address selects
// OpenHelpDesk, and switching it off again returns to OpenURL.
void DialogBoxEditor::OnActionControlsChanged() {
  boxDefinition.showActionButton = IsOn(_showActionBtnToggle);
  boxDefinition.showActionButtonBg = IsOn(_showActionBtnBgToggle);
  boxDefinition.actionButtonLabel = ValueOf(_actionBtnLabelInput);
  boxDefinition.actionExtraArgs = ValueOf(_actionParamInput);
  boxDefinition.actionButtonAction = SelectedAction();
  Preview();
}

// The text is stored as typed on each change, without being parsed here.
void DialogBoxEditor::OnExpireDateChanged() {
  boxDefinition.expireDate = ValueOf(_expireDate);
  Preview();
}

// Writes the stored definition, not the controls, so a title typed but not yet submitted is left
// out.
void DialogBoxEditor::Export() {
  platform::Vendor<platform::Clipboard>::Get()->SetText(boxDefinition.ToJson());
}

// boxDefinition is replaced only after the text has been read successfully, so a bad clipboard
// leaves panel and dialog untouched. The assignment precedes CopyIntoControls, which takes its
// values from there.
void DialogBoxEditor::Import() {
  const std::string text = platform::Vendor<platform::Clipboard>::Get()->GetText();
  std::string error;
  auto read = Definition::FromJson(text, &error);
  if (!read) {
    GameManager::addDataToString("[DialogBoxEditor]: the clipboard holds no dialog definition: " + error,
                                 true);
    return;
  }
  boxDefinition = *read;
  CopyIntoControls();
  Preview();
}

REGISTER_COMPONENT(DialogBoxEditor, _dialogBox, _numButtons, _btn2Text, _btn3Text, _btn2Param, _btn3Param,
                   _widthInput, _heightInput, _widthSlider, _heightSlider, _usePixelToggle,
                   _keepImageARToggle, _keepScreenProportionToggle, _showCloseToggle, _titleInput,
                   _showTitleToggle, _bgURLInput, _textInput, _showTextToggle, _showActionBtnToggle,
                   _showActionBtnBgToggle, _actionBtnLabelInput, _actionOpenLeaderboard, _actionOpenLeague,
                   _actionOpenVipShop, _actionOpenCrystalShop, _actionDirectPurchase, _actionOpenURL,
                   _actionOpenHelpDesk, _actionParamInput, _expireDate, _showEditorToggle, _hideTextBgToggle,
                   _textBackgroundGO, _editor, _exportBtn, _importBtn, cam);

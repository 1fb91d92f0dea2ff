/*
 * Edits a text value at its end, filters it character by character, and tracks which field has the
 * keyboard. Type and SetValue both pass codepoints to Append, which applies the limit and
 * Validate; when the value changes, ShowValue updates the label before onChange is raised. One
 * shared reference names the focused field, so at most one has focus. Select and Deselect go
 * through UIInput first and call OnPointerSelect themselves if that did not change the focus.
 */
#include "platform/widgets/InputField.h"

#include "platform/engine/Console.h"
#include "platform/engine/Input.h"
#include "platform/engine/Registry.h"
#include "platform/text/Utf8.h"
#include "platform/widgets/Label.h"
#include "platform/widgets/UIInput.h"
#include "platform/widgets/WidgetFields.h"

namespace platform {

KOLVISA_NAMED_ENUM_FIELD(Validation, "None", "Integer", "Float", "Alphanumeric", "Username", "Name", "Email");

namespace {

Ref<InputField>& Focused() {
  static Ref<InputField> focused;
  return focused;
}

std::size_t CodepointCount(std::string_view s) {
  std::size_t n = 0;
  // DecodeUtf8 advances i, so this counts characters and not bytes: "né" has 3 bytes and counts as
  // 2.
  for (std::size_t i = 0; i < s.size(); ++n) DecodeUtf8(s, i);
  return n;
}

// The start of the last codepoint.
std::size_t LastCodepointStart(std::string_view s) {
  // Steps back over UTF-8 continuation bytes (10xxxxxx) to the byte that leads them: for "né",
  // bytes 6E C3 A9, the result is 1, so Backspace removes both bytes of the last letter.
  std::size_t i = s.size();
  while (i > 0 && (static_cast<unsigned char>(s[i - 1]) & 0xC0) == 0x80) --i;
  return i > 0 ? i - 1 : 0;
}

bool IsDigit(std::uint32_t c) {
  return c >= '0' && c <= '9';
}
bool IsLower(std::uint32_t c) {
  return c >= 'a' && c <= 'z';
}
bool IsUpper(std::uint32_t c) {
  return c >= 'A' && c <= 'Z';
}

}  // namespace

InputField::~InputField() {
  if (Focused().get() == this) Focused().Reset();
}

InputField* InputField::selected() {
  return Focused().get();
}

bool InputField::isSelected() const {
  return Focused().get() == this;
}

std::uint32_t InputField::Validate(std::string_view before, std::uint32_t cp) const {
  // Control characters are refused in every mode, None included, which is why Type handles
  // backspace and line ends before it calls Append.
  if (cp < 0x20 || cp == 0x7F) return 0;
  const char last = before.empty() ? '\0' : before.back();
  switch (validation) {
    case Validation::None:
      return cp;
    case Validation::Integer:
      return IsDigit(cp) || (cp == '-' && before.empty()) ? cp : 0;
    case Validation::Float:
      // Only the next character is judged, so unfinished numbers such as "-" or "." can be the
      // value; parsing code must expect them.
      if (IsDigit(cp) || (cp == '-' && before.empty())) return cp;
      return cp == '.' && before.find('.') == std::string_view::npos ? cp : 0;
    case Validation::Alphanumeric:
      return IsDigit(cp) || IsLower(cp) || IsUpper(cp) ? cp : 0;
    case Validation::Username:
      if (IsUpper(cp)) return cp - 'A' + 'a';
      return IsDigit(cp) || IsLower(cp) || cp == '_' ? cp : 0;
    case Validation::Name: {
      // Case depends on what was already accepted: "mcDONALD" becomes "Mcdonald", while a capital
      // typed after an apostrophe stays, as in "O'Brien".
      const bool wordStart = before.empty() || last == ' ';
      if (IsLower(cp)) return wordStart ? cp - 'a' + 'A' : cp;
      if (IsUpper(cp)) return wordStart || last == '\'' ? cp : cp - 'A' + 'a';
      if (cp >= 0xC0) return cp;  // letters of other scripts, taken as typed
      if (cp == ' ') return wordStart || last == '\'' ? 0 : cp;
      if (cp == '\'') return wordStart || before.find('\'') != std::string_view::npos ? 0 : cp;
      return 0;
    }
    case Validation::Email: {
      if (IsDigit(cp) || IsLower(cp) || IsUpper(cp)) return cp;
      if (cp == '@') return !before.empty() && before.find('@') == std::string_view::npos ? cp : 0;
      if (cp == '.') return !before.empty() && last != '.' && last != '@' ? cp : 0;
      // The range check has to come before the cast: U+0121 cut down to a char would be 0x21 and
      // pass as "!".
      return cp < 0x80 && std::string_view("!#$%&'*+/=?^_`{|}~-").find(static_cast<char>(cp)) !=
                              std::string_view::npos
                 ? cp
                 : 0;
    }
  }
  return 0;
}

bool InputField::Append(std::uint32_t cp) {
  if (characterLimit > 0 && CodepointCount(value_) >= static_cast<std::size_t>(characterLimit)) return false;
  std::uint32_t accepted = Validate(value_, cp);
  if (!accepted) return false;
  AppendUtf8(value_, accepted);
  return true;
}

bool InputField::Backspace() {
  if (value_.empty()) return false;
  value_.erase(LastCodepointStart(value_));
  return true;
}

void InputField::SetValue(const std::string& text) {
  std::string old = std::move(value_);
  value_.clear();
  // Replays the text from an empty value, so each character is judged against what was accepted
  // before it: "12a3" under Integer becomes "123".
  for (std::size_t i = 0; i < text.size();) Append(DecodeUtf8(text, i));
  if (value_ == old) return;
  ShowValue();
  onChange.Raise(value_);
}

void InputField::Type(std::string_view text) {
  if (!isActiveAndEnabled() || IsMarkedForDestroy()) {
    Console::Warning("InputField " + object().Path() + " is inactive; typing ignored");
    return;
  }
  if (!isSelected()) Select();
  for (std::size_t i = 0; i < text.size();) {
    std::uint32_t cp = DecodeUtf8(text, i);
    // A line end submits and drops the rest of the text: "ab\ncd" submits "ab".
    if (cp == '\n' || cp == '\r') {
      Submit();
      return;
    }
    if (cp == '\b' ? Backspace() : Append(cp)) {
      ShowValue();
      // Raised once per accepted edit, so typing "abc" into an empty field without limits raises
      // it three times.
      onChange.Raise(value_);
    }
  }
}

void InputField::Submit() {
  // Handlers of onSubmit run while the field still has focus; onEndEdit follows from Deselect.
  onSubmit.Raise(value_);
  Deselect();
}

void InputField::Select() {
  if (!isActiveAndEnabled()) return;
  UIInput::SetSelected(&object());
  // The input system only tells enabled handlers; make sure this one knows.
  if (!isSelected()) OnPointerSelect(true);
}

void InputField::Deselect() {
  if (!isSelected()) return;
  // Clears the input system's selection only if it is still this object, so a selection that has
  // already moved to another object survives.
  if (UIInput::selected() == &object()) UIInput::SetSelected(nullptr);
  if (isSelected()) OnPointerSelect(false);
}

void InputField::OnPointerSelect(bool nowSelected) {
  if (nowSelected) {
    if (isSelected()) return;
    // The previous field leaves first, so its onEndEdit comes before this field takes focus.
    if (InputField* other = Focused().get()) other->Deselect();
    Focused() = Ref<InputField>(this);
    ShowValue();
  } else if (isSelected()) {
    // Focus is dropped before ShowValue, which shows the default text only for an unfocused field.
    Focused().Reset();
    ShowValue();
    onEndEdit.Raise(value_);
  }
}

void InputField::Awake() {
  ShowValue();
}

void InputField::Update() {
  if (isSelected() && Input::GetKeyDown(KeyCode::Return)) Submit();
}

void InputField::OnDisable() {
  Deselect();
}

void InputField::ShowValue() {
  Label* l = label.get();
  if (!l) return;
  if (value_.empty() && !isSelected()) {
    // Only the default text may carry markup; the mode is set on each path because both share one
    // label.
    l->SetMarkup(true);
    l->SetText(defaultText);
    return;
  }
  // What the player typed is shown as typed, brackets included.
  l->SetMarkup(false);
  l->SetText(password ? std::string(CodepointCount(value_), '*') : value_);
}

REGISTER_COMPONENT_CUSTOM(InputField) {
  builder.Field("label", &InputField::label);
  builder.Field("defaultText", &InputField::defaultText);
  builder.Field("characterLimit", &InputField::characterLimit);
  builder.Field("validation", &InputField::validation);
  builder.Field("password", &InputField::password);
  // SetValue filters with the limit and validation held at that moment; a value applied before
  // them is not checked against them afterwards.
  builder.Property("value", &InputField::SetValue);
}

}  // namespace platform

// A text entry box. It takes the keyboard focus when selected (a tap on it, or Select), edits at
// the end of its text, and shows the text, or its default text while empty and unfocused, in its
// label.
//
// Every character goes through the validation and the character limit, whether typed or set by
// code: a refused character never enters the value.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/engine/Component.h"
#include "platform/engine/Event.h"
#include "platform/widgets/PointerEvents.h"

namespace platform {

class Label;

enum class Validation {
  None,
  Integer,       // digits, with one leading minus
  Float,         // digits, one leading minus and one decimal point
  Alphanumeric,  // ASCII letters and digits
  Username,      // lower-case ASCII letters, digits and "_"; capitals are lowered
  Name,          // letters, single spaces and one apostrophe; each word capitalised
  Email,         // the characters of an e-mail address, one "@", no ".." and no leading "."
};

class InputField : public Component, public PointerHandler {
 public:
  ~InputField() override;

  Ref<Label> label;
  // Shown in the label while the value is empty and the field not focused.
  std::string defaultText;
  // Codepoints; 0 is no limit.
  int characterLimit = 0;
  Validation validation = Validation::None;
  // Shows one "*" per character.
  bool password = false;

  const std::string& value() const { return value_; }
  // The text as far as validation and limit let it in; raises onChange when the value changes.
  void SetValue(const std::string& text);

  // Feeds text as the keyboard would: "\b" deletes the last character, "\n" submits, anything
  // else is typed. Focuses the field first.
  void Type(std::string_view text);
  // Raises onSubmit, then leaves the field (onEndEdit).
  void Submit();

  bool isSelected() const;
  // Takes or leaves the keyboard focus (through the UI input system's selection).
  void Select();
  void Deselect();
  // The field with the keyboard focus, if any.
  static InputField* selected();

  // Whether `cp` may be typed after `before` (the current value), and as what (Username and
  // Name change the case); 0 when refused.
  std::uint32_t Validate(std::string_view before, std::uint32_t cp) const;

  void OnPointerSelect(bool isSelected) override;

  // (the value)
  Event<const std::string&> onChange;
  Event<const std::string&> onSubmit;
  Event<const std::string&> onEndEdit;

 protected:
  void Awake() override;
  void Update() override;
  void OnDisable() override;

 private:
  bool Append(std::uint32_t cp);
  bool Backspace();
  void ShowValue();

  std::string value_;
};

}  // namespace platform

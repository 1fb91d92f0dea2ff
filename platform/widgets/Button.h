// A pressable control with a click list and a look per state.
//
// Touches reach it through the UI input system (PointerHandler); scripts and tests call Click().
// The looks tint a target widget (by default the widget on the button's object, else the first
// one beneath it) and, when the target is a sprite, may swap its sprite name.
#pragma once

#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/engine/Component.h"
#include "platform/engine/Event.h"
#include "platform/widgets/PointerEvents.h"

namespace platform {

class Widget;

// Handlers of a click, called in the order they were added. Adding and removing is safe from
// any thread; a handler that throws is logged and the others still run.
class ClickList {
 public:
  using Handler = std::function<void()>;

  EventToken Add(Handler handler);
  // Called on the next click only.
  EventToken AddOnce(Handler handler);
  // Drops every handler and keeps only this one.
  EventToken ReplaceAll(Handler handler);
  bool Remove(EventToken token);
  void Clear();
  bool HasSubscribers() const;
  std::size_t SubscriberCount() const;
  void Raise();

 private:
  struct Entry {
    EventToken token = 0;
    Handler handler;
    bool once = false;
    bool removed = false;
  };
  EventToken Insert(Handler handler, bool once, bool replace);

  mutable std::mutex mutex_;
  std::vector<std::shared_ptr<Entry>> entries_;
  EventToken lastToken_ = 0;
};

enum class ButtonState { Normal, Hover, Pressed, Disabled };

class Button : public Component, public PointerHandler {
 public:
  ClickList onClick;

  // What the looks apply to; empty: found on first use.
  Ref<Widget> tweenTarget;
  // The target's colour in the other states; the normal colour is the target's own, taken when
  // the button first applies a look (SetDefaultColor changes it).
  Color hover{225 / 255.0f, 200 / 255.0f, 150 / 255.0f, 1};
  Color pressed{183 / 255.0f, 163 / 255.0f, 123 / 255.0f, 1};
  Color disabledColor{0.5f, 0.5f, 0.5f, 1};
  // Sprite names per state for a sprite target; empty keeps the current sprite.
  std::string normalSprite, hoverSprite, pressedSprite, disabledSprite;

  // A disabled button ignores clicks, shows its disabled look, and its collider (if any) is off
  // so touches pass through to what lies beneath.
  bool isEnabled() const { return isEnabled_; }
  void SetIsEnabled(bool enabled);

  ButtonState state() const { return state_; }
  Color defaultColor() const { return defaultColor_; }
  void SetDefaultColor(Color c);
  Widget* target() const;

  // Raises the click list; does nothing (and gives false) while the button is disabled, its
  // collider is off, its object is inactive or it is being destroyed.
  bool Click();
  // The button whose click list is running (a handler shared by several buttons tells them
  // apart by it); null outside a click.
  static Button* Current() { return current_; }

  void OnPointerPress(bool isPressed) override;
  void OnPointerClick() override;
  void OnPointerHover(bool over) override;

 protected:
  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;

 private:
  void SetState(ButtonState s);
  void ApplyLook();
  void CaptureDefaults();

  static inline Button* current_ = nullptr;
  bool isEnabled_ = true;
  bool ready_ = false;
  bool hovered_ = false;
  bool held_ = false;
  bool captured_ = false;
  ButtonState state_ = ButtonState::Normal;
  Color defaultColor_ = Color::White();
};

}  // namespace platform

/*
 * Runs a button's click handlers and keeps its target widget's colour and sprite in step with its
 * state. Pointer events and SetIsEnabled choose a state, SetState stores it and ApplyLook paints
 * it, but nothing is painted before Awake. The widget's own colour is captured once, before the
 * first look is applied, because later looks overwrite it. A click passes the checks in Click and
 * then goes to ClickList, which calls handlers from a snapshot outside its lock.
 */
#include "platform/widgets/Button.h"

#include <algorithm>
#include <exception>
#include <utility>

#include "platform/engine/Console.h"
#include "platform/engine/Registry.h"
#include "platform/widgets/Collider.h"
#include "platform/widgets/Sprite.h"
#include "platform/widgets/Widget.h"

namespace platform {

// ---- ClickList -------------------------------------------------------------------------------

EventToken ClickList::Insert(Handler handler, bool once, bool replace) {
  auto entry = std::make_shared<Entry>();
  entry->handler = std::move(handler);
  entry->once = once;
  std::lock_guard lock(mutex_);
  if (replace) {
    // Erasing alone would not stop a Raise in progress, which holds its own copy of the list; the
    // shared flag tells it to skip these entries.
    for (auto& e : entries_) e->removed = true;
    entries_.clear();
  }
  // Tokens count up from 1 under the lock and are not reused after a removal, so an old token
  // cannot remove a newer handler.
  entry->token = ++lastToken_;
  entries_.push_back(entry);
  return entry->token;
}

EventToken ClickList::Add(Handler handler) {
  return Insert(std::move(handler), false, false);
}

EventToken ClickList::AddOnce(Handler handler) {
  return Insert(std::move(handler), true, false);
}

EventToken ClickList::ReplaceAll(Handler handler) {
  return Insert(std::move(handler), false, true);
}

bool ClickList::Remove(EventToken token) {
  std::lock_guard lock(mutex_);
  for (auto it = entries_.begin(); it != entries_.end(); ++it)
    if ((*it)->token == token) {
      (*it)->removed = true;
      entries_.erase(it);
      return true;
    }
  return false;
}

void ClickList::Clear() {
  std::lock_guard lock(mutex_);
  for (auto& e : entries_) e->removed = true;
  entries_.clear();
}

bool ClickList::HasSubscribers() const {
  std::lock_guard lock(mutex_);
  return !entries_.empty();
}

std::size_t ClickList::SubscriberCount() const {
  std::lock_guard lock(mutex_);
  return entries_.size();
}

void ClickList::Raise() {
  std::vector<std::shared_ptr<Entry>> snapshot;
  {
    std::lock_guard lock(mutex_);
    // Handlers added during this click are not in the copy and wait for the next one.
    snapshot = entries_;
    // One-shot handlers leave before any handler runs, so a click raised inside a handler
    // cannot call them twice.
    std::erase_if(entries_, [](const std::shared_ptr<Entry>& e) { return e->once; });
  }
  for (const auto& e : snapshot) {
    {
      // Held only to check and set the flag. The handler runs unlocked, so it may add or remove
      // handlers on this same list without a deadlock.
      std::lock_guard lock(mutex_);
      if (e->removed) continue;
      if (e->once) e->removed = true;
    }
    try {
      e->handler();
    } catch (const std::exception& ex) {
      Console::Error(std::string("click handler failed: ") + ex.what());
    } catch (...) {
      Console::Error("click handler failed with an unknown exception");
    }
  }
}

// ---- Button ----------------------------------------------------------------------------------

Widget* Button::target() const {
  // An explicit target wins, then a widget on the button's own object, then one found beneath it.
  if (Widget* w = tweenTarget.get()) return w;
  if (Widget* w = GetComponent<Widget>()) return w;
  return object().GetComponentInChildren<Widget>(true);
}

void Button::CaptureDefaults() {
  if (captured_) return;
  Widget* w = target();
  // Without a widget nothing is marked as captured, so a later call tries again.
  if (!w) return;
  captured_ = true;
  // Pins the widget that was found, so later looks go to the same one even if the objects beneath
  // change.
  tweenTarget = Ref<Widget>(w);
  defaultColor_ = w->color();
  if (auto* sprite = dynamic_cast<Sprite*>(w); sprite && normalSprite.empty())
    normalSprite = sprite->spriteName();
}

void Button::SetDefaultColor(Color c) {
  // Captures first, so that with a target present a later capture cannot replace `c` with the
  // widget's own colour.
  CaptureDefaults();
  defaultColor_ = c;
  ApplyLook();
}

void Button::SetIsEnabled(bool enabled) {
  isEnabled_ = enabled;
  // Forgets the press, so a button switched off under a finger does not count as held when it is
  // switched on again.
  if (!enabled) held_ = false;
  for (Collider* c : object().GetComponents<Collider>()) c->SetEnabled(enabled);
  SetState(enabled ? (hovered_ ? ButtonState::Hover : ButtonState::Normal) : ButtonState::Disabled);
}

bool Button::Click() {
  if (!isEnabled_ || !isActiveAndEnabled() || IsMarkedForDestroy()) return false;
  auto colliders = object().GetComponents<Collider>();
  // A button without a collider can still be clicked. With several, one that takes hits is enough.
  if (!colliders.empty() &&
      std::none_of(colliders.begin(), colliders.end(), [](Collider* c) { return c->takesHits(); }))
    return false;
  // A click raised from inside another click restores the outer button afterwards.
  Button* const outer = std::exchange(current_, this);
  // Raise catches what handlers throw, so the line that restores the outer button is reached.
  onClick.Raise();
  current_ = outer;
  return true;
}

void Button::OnPointerPress(bool isPressed) {
  if (!isEnabled_) return;
  held_ = isPressed;
  // A press outranks hovering; on release the look falls back to Hover if the pointer is still
  // over the button.
  SetState(held_ ? ButtonState::Pressed : hovered_ ? ButtonState::Hover : ButtonState::Normal);
}

void Button::OnPointerClick() {
  Click();
}

void Button::OnPointerHover(bool over) {
  // Recorded even while disabled, so SetIsEnabled(true) can go straight to the Hover look.
  hovered_ = over;
  if (!isEnabled_) return;
  SetState(held_ ? ButtonState::Pressed : over ? ButtonState::Hover : ButtonState::Normal);
}

void Button::Awake() {
  // Must come before the calls below, since ApplyLook returns at once while it is false.
  ready_ = true;
  CaptureDefaults();
  // A layout may switch the button off before its collider exists.
  if (!isEnabled_) SetIsEnabled(false);
  ApplyLook();
}

void Button::OnEnable() {
  ApplyLook();
}

void Button::OnDisable() {
  held_ = hovered_ = false;
  // A button that is not enabled keeps its Disabled state, so it still looks disabled when its
  // object becomes active again.
  if (isEnabled_) SetState(ButtonState::Normal);
}

void Button::SetState(ButtonState s) {
  state_ = s;
  ApplyLook();
}

void Button::ApplyLook() {
  // Before Awake a layout may still be filling the target in.
  if (!ready_) return;
  CaptureDefaults();
  Widget* w = tweenTarget.get();
  if (!w) return;
  switch (state_) {
    case ButtonState::Normal:
      w->SetColor(defaultColor_);
      break;
    case ButtonState::Hover:
      w->SetColor(hover);
      break;
    case ButtonState::Pressed:
      w->SetColor(pressed);
      break;
    case ButtonState::Disabled:
      w->SetColor(disabledColor);
      break;
  }
  if (auto* sprite = dynamic_cast<Sprite*>(w)) {
    // The sprite it shows before its first other look is its normal one.
    if (state_ != ButtonState::Normal && normalSprite.empty()) normalSprite = sprite->spriteName();
    // Indexed by the value of ButtonState, so the order must match the enum: Hover is 1 and picks
    // hoverSprite. A new state needs an entry here and a case above.
    const std::string* names[] = {&normalSprite, &hoverSprite, &pressedSprite, &disabledSprite};
    const std::string& name = *names[static_cast<int>(state_)];
    if (!name.empty() && name != sprite->spriteName()) sprite->SetSpriteName(name);
  }
}

REGISTER_COMPONENT_CUSTOM(Button) {
  // Goes through the setter, unlike the plain fields below, so a layout's value also reaches the
  // colliders and the state.
  builder.Property("isEnabled", &Button::SetIsEnabled);
  builder.Field("tweenTarget", &Button::tweenTarget);
  builder.Field("hover", &Button::hover);
  builder.Field("pressed", &Button::pressed);
  builder.Field("disabledColor", &Button::disabledColor);
  builder.Field("normalSprite", &Button::normalSprite);
  builder.Field("hoverSprite", &Button::hoverSprite);
  builder.Field("pressedSprite", &Button::pressedSprite);
  builder.Field("disabledSprite", &Button::disabledSprite);
}

}  // namespace platform

/*
 * Listens to a label's text-change event and, after a short wait, copies the label's width plus
 * the margin to the sprite. The subscription lives from Start to OnDestroy.
 */
#include "ui/widgets/SpriteFitter.h"

#include "platform/engine/Console.h"
#include "platform/engine/Registry.h"
#include "platform/widgets/Label.h"
#include "platform/widgets/Sprite.h"

void SpriteFitter::Start() {
  if (!_sprite) _sprite = GetComponent<platform::Sprite>();
  if (!_label) _label = object().GetComponentInChildren<platform::Label>();
  if (!_sprite || !_label) {
    platform::Console::Warning("[SpriteFitter] \"" + object().Path() +
                               "\" needs a sprite and a label; the sprite keeps its width");
    return;
  }
  platform::Ref<SpriteFitter> self(this);
  token_ = _label->onTextChanged.Add([self](const std::string&) {
    if (self) self->RecalculateDimensions();
  });
  // Kept apart from _label, which is public and may be pointed elsewhere, so that OnDestroy gives
  // the token back to the label that issued it.
  subscribed_ = _label;
}

void SpriteFitter::OnDestroy() {
  if (subscribed_) subscribed_->onTextChanged.Remove(token_);
  subscribed_.Reset();
}

void SpriteFitter::RecalculateDimensions() {
  if (!object().activeInHierarchy()) return;
  StartRoutine(Resize());
}

platform::Routine SpriteFitter::Resize() {
  platform::Ref<SpriteFitter> self(this);
  co_await platform::Seconds{kDelaySeconds};
  // The component, sprite or label may have gone during the wait. A label 120 wide gives a sprite
  // 150 wide.
  if (!self || !self->_sprite || !self->_label) co_return;
  self->_sprite->SetWidth(self->_label->width() + kMargin);
}

REGISTER_COMPONENT(SpriteFitter, _sprite, _label);

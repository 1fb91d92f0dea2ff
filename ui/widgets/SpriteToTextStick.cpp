/*
 * Polls the label each frame, turns its character count and height into an anchor offset, and
 * moves the widget only when that offset differs from the current one. Start caches the widget and
 * its width, which Update needs to place the right anchor.
 */
#include "ui/widgets/SpriteToTextStick.h"

#include <cstdint>

#include "platform/engine/Console.h"
#include "platform/engine/Registry.h"
#include "platform/text/Utf8.h"
#include "platform/widgets/Label.h"
#include "platform/widgets/Widget.h"

namespace {

std::int64_t CountCharacters(std::string_view text) {
  std::int64_t count = 0;
  // DecodeUtf8 moves i past the character it reads, so one pass counts one character.
  for (std::size_t i = 0; i < text.size(); ++count) platform::DecodeUtf8(text, i);
  return count;
}

}  // namespace

// Five characters at height 20 with offset 5 give 5 + 5 * 20 / 4 = 30. The product is divided
// last, so only the final quarter is rounded.
int SpriteToTextStick::OffsetFor(std::string_view text, int labelHeight, int pixelOffset) {
  // Wide enough that a long text cannot overflow before the division.
  const std::int64_t offset = pixelOffset + CountCharacters(text) * labelHeight / 4;
  return static_cast<int>(offset);
}

void SpriteToTextStick::Start() {
  _sprite = GetComponent<platform::Widget>();
  if (!_sprite) return;
  _spriteWidth = _sprite->width();
  _currentLeftAnchors = _sprite->leftAnchor.absolute;
}

void SpriteToTextStick::Update() {
  if (!_sprite || !TargetLabel) {
    if (!warned_)
      platform::Console::Warning("[SpriteToTextStick] \"" + object().Path() +
                                 "\" needs a widget and a label to follow; it stays put");
    // Never reset, so a missing reference is logged once, not every frame.
    warned_ = true;
    return;
  }
  const int offset = OffsetFor(TargetLabel->Text(), TargetLabel->height(), PixelOffset);
  if (offset == _sprite->leftAnchor.absolute) return;
  _sprite->leftAnchor.absolute = offset;
  _sprite->rightAnchor.absolute = offset + _spriteWidth;
  // Applied now rather than by the widget's next update, so the move shows this frame.
  _sprite->UpdateAnchors();
}

REGISTER_COMPONENT(SpriteToTextStick, TargetLabel, PixelOffset);

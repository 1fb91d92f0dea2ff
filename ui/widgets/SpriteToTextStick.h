// Keeps its widget just after a label's text: every frame the left anchor's offset becomes
// PixelOffset + (characters x label height) / 4, a quarter of the label height standing for
// each character's width, and the right anchor keeps the widget's width from the start.
#pragma once

#include <string_view>

#include "platform/engine/Component.h"
#include "platform/engine/Object.h"

namespace platform {
class Label;
class Widget;
}  // namespace platform

class SpriteToTextStick : public platform::Component {
 public:
  platform::Ref<platform::Label> TargetLabel;
  int PixelOffset = 5;
  platform::Ref<platform::Widget> _sprite;
  int _spriteWidth = 0;
  // The left anchor's offset at start.
  int _currentLeftAnchors = 0;

  // The left offset for a text: characters, not UTF-8 bytes, are counted.
  static int OffsetFor(std::string_view text, int labelHeight, int pixelOffset);

 protected:
  void Start() override;
  void Update() override;

 private:
  bool warned_ = false;
};

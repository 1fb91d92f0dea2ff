// Keeps a sprite as wide as a label's text plus a margin: a moment after every text change the
// sprite takes the label's width + 30.
#pragma once

#include "platform/engine/Component.h"
#include "platform/engine/Event.h"
#include "platform/engine/Object.h"
#include "platform/engine/Routine.h"

namespace platform {
class Label;
class Sprite;
}  // namespace platform

class SpriteFitter : public platform::Component {
 public:
  platform::Ref<platform::Sprite> _sprite;
  platform::Ref<platform::Label> _label;

  static constexpr int kMargin = 30;
  // The label's size settles after its text changes; the resize waits for it.
  static constexpr double kDelaySeconds = 0.1;

  // Resizes the sprite kDelaySeconds from now.
  void RecalculateDimensions();

 protected:
  void Start() override;
  void OnDestroy() override;

 private:
  platform::Routine Resize();
  platform::Ref<platform::Label> subscribed_;
  platform::EventToken token_ = 0;
};

// The label telling that another player is choosing the trump, on "GamePlay/ChooseDeckOtherPlayer".
#pragma once

#include <string>

#include "platform/engine/Component.h"
#include "platform/engine/Object.h"

namespace platform {
class TextMesh;
}

class GamePlayOtherChooseDeck : public platform::Component {
 public:
  platform::Ref<platform::TextMesh> textMesh;
  // The localised "is choosing the trump" line under the name; may be missing.
  platform::Ref<platform::TextMesh> caption;

  // Names longer than 15 characters get a font size of 140 - 4 x length.
  void SetText(const std::string& text);

 protected:
  void Start() override;
};

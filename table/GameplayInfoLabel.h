// The banner at the beginning of a game: the kind of game and who begins.
//
// This form shows both texts at once and hides them after a few seconds; the fades are not here.
#pragma once

#include <string>

#include "platform/engine/Component.h"
#include "platform/engine/Object.h"

namespace platform {
class Label;
}

class GameplayInfoLabel : public platform::Component {
 public:
  static constexpr double kShownSeconds = 3;

  platform::Ref<platform::Label> gameType;
  platform::Ref<platform::Label> playersName;
  platform::Ref<platform::SceneObject> GameTypeObj;
  platform::Ref<platform::SceneObject> PlayerNameObj;

  void SetText(const std::string& gameTypeText, const std::string& playerName);

 protected:
  void Start() override;

 private:
  void Show(bool shown);
  platform::InvokeHandle hide_ = 0;
};

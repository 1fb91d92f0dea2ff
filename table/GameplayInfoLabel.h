// The banner at the beginning of a game: the kind of game and who begins. Each time it becomes
// active it fades in, stays a moment, fades out and deactivates itself.
#pragma once

#include <string>

#include "platform/engine/Component.h"
#include "platform/engine/Object.h"

namespace platform {
class Label;
}

class GameplayInfoLabel : public platform::Component {
 public:
  static constexpr double kFadeInSeconds = 0.6;
  static constexpr double kFadeOutDelay = 1;
  static constexpr double kFadeOutSeconds = 1;

  platform::Ref<platform::Label> gameType;
  platform::Ref<platform::Label> playersName;
  platform::Ref<platform::SceneObject> GameTypeObj;
  platform::Ref<platform::SceneObject> PlayerNameObj;
  // Kept for layouts that tune them; the fades use the fixed times above.
  float AnimTimeIn = 0;
  float AnimTimeOut = 0;

  // Nothing when either text is empty.
  void SetText(const std::string& gameTypeText, const std::string& playerName);

 protected:
  void OnEnable() override;
};

#include "table/GameplayInfoLabel.h"

#include "platform/engine/Registry.h"
#include "platform/engine/SceneObject.h"
#include "platform/widgets/Label.h"

REGISTER_COMPONENT(GameplayInfoLabel, gameType, playersName, GameTypeObj, PlayerNameObj);

void GameplayInfoLabel::Start() {
  if (hide_ == 0) Show(false);
}

void GameplayInfoLabel::SetText(const std::string& gameTypeText, const std::string& playerName) {
  if (platform::Label* label = gameType.get()) label->SetText(gameTypeText);
  if (platform::Label* label = playersName.get()) label->SetText(playerName);
  Show(true);
  CancelInvoke(hide_);
  hide_ = Invoke([this] { Show(false); }, kShownSeconds);
}

void GameplayInfoLabel::Show(bool shown) {
  if (platform::SceneObject* o = GameTypeObj.get()) o->SetActive(shown);
  if (platform::SceneObject* o = PlayerNameObj.get()) o->SetActive(shown);
}

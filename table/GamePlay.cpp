#include "table/GamePlay.h"

#include <string>
#include <utility>

#include "core/Extensions.h"
#include "core/GameManager.h"
#include "net/socket/COMMConstants.h"
#include "platform/engine/Object.h"
#include "platform/engine/Registry.h"
#include "table/KolvisaUILayer.h"

REGISTER_COMPONENT(GamePlay);

void GamePlay::QueueAction(Action action) {
  if (action) MessageQueue.push_back(std::move(action));
}

void GamePlay::PlayAgain() {
  Unsubscribe();
  platform::Ref<GamePlay> self(this);
  handlerToken_ = KolvisaUILayer::OnUIMessageChange.Add([self](int message) {
    if (GamePlay* play = self.get()) play->OnUIMessageChangeHandler(message);
  });
}

void GamePlay::OnUIMessageChangeHandler(int message) {
  GameManager::addDataToString(
      "Gameplay Processing: " + EnumExtensions::GetName(static_cast<COMMConstants::UIMessages>(message)) +
          " Queue length: " + std::to_string(MessageQueue.size()),
      false);
}

void GamePlay::Update() {
  if (!msgConsumed || MessageQueue.empty()) return;
  Action action = std::move(MessageQueue.front());
  MessageQueue.pop_front();
  msgConsumed = false;
  action();
}

void GamePlay::OnDestroy() {
  Unsubscribe();
  ClearQueue();
}

void GamePlay::Unsubscribe() {
  if (handlerToken_ != 0) KolvisaUILayer::OnUIMessageChange.Remove(handlerToken_);
  handlerToken_ = 0;
}

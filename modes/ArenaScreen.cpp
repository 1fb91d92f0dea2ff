#include "modes/ArenaScreen.h"

#include "core/UserPrefs.h"
#include "core/protocol/Constants.h"
#include "net/rest/NetworkManager.h"
#include "platform/engine/Registry.h"
#include "platform/engine/Scene.h"

ArenaScreen* ArenaScreen::Find() {
  return platform::Scene::FindObjectOfType<ArenaScreen>();
}

platform::Routine ArenaScreen::UpdateData() {
  if (!UserPrefs::GameData.Rotating || UserPrefs::GameData.Rotating->empty()) {
    co_await StartRoutine(NetworkManager::Request(Constants::GAME_DATA_URL));
  }
  if (!UserPrefs::GameData.Rotating) co_return;
  const GameDataBO* current = nullptr;
  for (const GameDataBO& room : *UserPrefs::GameData.Rotating) {
    if (room.GameFor == "Current") {
      current = &room;
      break;
    }
  }
  if (!current) co_return;
  eventEndDate_ = current->EndDate;
  eventRoomId_ = current->KolvisaGameTypeSettingsId;
  co_await StartRoutine(
      NetworkManager::Request(Constants::ROTATING_GAME_DATA_LIVES, eventRoomId_, UserPrefs::MemberId()));
}

REGISTER_COMPONENT(ArenaScreen);

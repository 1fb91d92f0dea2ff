#include "modes/ArenaScreen.h"

#include "core/UserPrefs.h"
#include "net/rest/Constants.h"
#include "net/rest/NetworkManager.h"
#include "platform/engine/Registry.h"
#include "platform/engine/Scene.h"

ArenaScreen* ArenaScreen::Find() {
  return platform::Scene::FindObjectOfType<ArenaScreen>();
}

platform::Routine ArenaScreen::UpdateData() {
  if (!UserPrefs::GameData.Rotating || UserPrefs::GameData.Rotating->empty()) {
    co_await StartRoutine(NetworkManager::GETRequest(Constants::Address(Constants::GAME_DATA_URL),
                                                     ParseManager::ParserType::GAMEDATA_URL, 0));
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
  co_await StartRoutine(NetworkManager::GETRequest(
      Constants::Address(Constants::ROTATING_GAME_DATA_LIVES, eventRoomId_, UserPrefs::MemberId()),
      ParseManager::ParserType::ROTATING_LIVES, 0));
}

REGISTER_COMPONENT(ArenaScreen);

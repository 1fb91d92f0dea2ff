#include "table_room/TutorialManager.h"

#include "core/GameManager.h"
#include "core/UserPrefs.h"
#include "modes/GameSelectionScreen.h"
#include "platform/engine/Registry.h"
#include "services/GAManager.h"

platform::Routine TutorialManager::XStart() {
  auto ready = [] {
    return GameSelectionScreen::isInitialized && UserPrefs::MemberInfo.Id == UserPrefs::MemberId();
  };
  co_await platform::Until{ready};
  if (UserPrefs::MemberInfo.GamesStarted > 0) co_return;
  GAManager::DesignEvent("Tutorial:GameSelection");
  if (GameManager* manager = GameManager::Instance())
    manager->ChangeState(GameManager::TutorialState::GameSelection_Play);
}

REGISTER_COMPONENT(TutorialManager);

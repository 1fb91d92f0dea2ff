#include "modes/BackgroundSelectionScreen.h"

#include "core/GameManager.h"
#include "core/UserPrefs.h"
#include "platform/engine/Console.h"
#include "platform/engine/Registry.h"
#include "platform/engine/SceneObject.h"
#include "platform/widgets/Button.h"
#include "platform/widgets/Label.h"

void BackgroundSelectionScreen::Start() {
  if (!BackgroundBtn) {
    platform::Console::Warning("[BackgroundSelectionScreen] " + object().name() +
                               " has no background button");
    return;
  }
  const platform::Ref<BackgroundSelectionScreen> self(this);
  BackgroundBtn->onClick.Add([self] {
    if (self) self->BackgroundBtnClicked();
  });
}

void BackgroundSelectionScreen::BackgroundBtnClicked() {
  // The state changes before the background is written: the next screen is built while this one
  // goes, and it reads the settings only when its own button is pressed.
  if (GameManager* manager = GameManager::Instance())
    manager->ChangeState(GameManager::GameState::NEWGAMESETTING);
  else
    platform::Console::Warning("[BackgroundSelectionScreen] no game manager; the state stays");
  UserPrefs::GameSettings.BackgroundId = 1;
}

REGISTER_COMPONENT(BackgroundSelectionScreen, UserNameLbl, RankLbl, ScoreLbl, BackgroundBtn);

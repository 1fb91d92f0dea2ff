/*
 * Wires the two buttons, shows the developer switch's state, starts the game data request and goes
 * on to the start decision without waiting for the reply. The start and the button share
 * LetsPlayBtnClicked.
 */
#include "core/SplashScreen.h"

#include "core/GameManager.h"
#include "core/UserPrefs.h"
#include "core/links/ServicesLink.h"
#include "core/protocol/Constants.h"
#include "core/protocol/Rest.h"
#include "platform/engine/Console.h"
#include "platform/engine/Registry.h"
#include "platform/widgets/Button.h"
#include "platform/widgets/Label.h"

namespace {
const char* DevSwitchText() {
  return UserPrefs::isDev == 1 ? "Is Dev" : "Is Live";
}
}  // namespace

void SplashScreen::Start() {
  // The handlers hold a checked reference instead of a plain this, so a click after the screen is
  // gone does nothing.
  if (isDev)
    isDev->onClick.Add([self = platform::Ref<SplashScreen>(this)] {
      if (self) self->isDevClicked();
    });
  if (LetsPlayBtn)
    LetsPlayBtn->onClick.Add([self = platform::Ref<SplashScreen>(this)] {
      if (self) self->LetsPlayBtnClicked();
    });
  if (platform::Label* label = DevLabel()) label->SetText(DevSwitchText());
  StartRoutine(Rest::Request(Constants::GAME_DATA_URL));
  LetsPlayBtnClicked();
}

void SplashScreen::LetsPlayBtnClicked() {
  SendDesignEvent("GUI:SplashScreen:LetsPlayBtn");
  GameManager* manager = GameManager::Instance();
  if (!manager) {
    platform::Console::Warning("[SplashScreen] no game manager; the start decision waits");
    return;
  }
  manager->MakeStartDecision();
}

void SplashScreen::isDevClicked() {
  SendDesignEvent("GUI:SplashScreen:isDevBtn");
  GameManager::PlayClickSound();
  // Cleared before Delete, which writes the current value of LogInApproved to the store.
  UserPrefs::LogInApproved = 0;
  UserPrefs::Delete();
  UserPrefs::ResetPlayerState();
  // Any value but 1 turns into 1. The flip comes before SaveState, which stores it.
  UserPrefs::isDev = UserPrefs::isDev == 1 ? 0 : 1;
  if (platform::Label* label = DevLabel()) label->SetText(DevSwitchText());
  UserPrefs::SaveState();
}

// Null when the switch, its "isDevLbl" child or that child's label is absent; callers test for it.
platform::Label* SplashScreen::DevLabel() const {
  if (!isDev) return nullptr;
  platform::SceneObject* found = isDev->object().Find("isDevLbl");
  return found ? found->GetComponent<platform::Label>() : nullptr;
}

REGISTER_COMPONENT(SplashScreen, isDev, LetsPlayBtn, titleLbl, captionLbl);

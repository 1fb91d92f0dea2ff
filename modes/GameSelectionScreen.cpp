#include "modes/GameSelectionScreen.h"

#include "core/UserPrefs.h"
#include "platform/engine/Registry.h"
#include "platform/engine/StaticReset.h"

namespace {

const bool kResetsForEachTest = platform::StaticReset::Register("GameSelectionScreen", [] {
  GameSelectionScreen::INSTANCE = nullptr;
  GameSelectionScreen::isInitialized = false;
  GameSelectionScreen::shouldHandleConnection = true;
});

}  // namespace

void GameSelectionScreen::Start() {
  INSTANCE = this;
  UserPrefs::CurrentGame.emplace();
  UserPrefs::ReLogged = false;
  UserPrefs::ChangeLanguage(UserPrefs::LangType);
}

void GameSelectionScreen::Update() {
  isInitialized = true;
}

void GameSelectionScreen::OnDestroy() {
  if (INSTANCE != this) return;
  INSTANCE = nullptr;
  isInitialized = false;
}

REGISTER_COMPONENT(GameSelectionScreen);

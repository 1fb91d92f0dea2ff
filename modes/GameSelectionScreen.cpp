#include "modes/GameSelectionScreen.h"

#include "core/UserPrefs.h"
#include "core/protocol/Constants.h"
#include "net/rest/NetworkManager.h"
#include "net/socket/ClientManager.h"
#include "net/socket/ReconnectionManager.h"
#include "platform/engine/Registry.h"
#include "platform/engine/Scene.h"
#include "platform/widgets/Button.h"

void GameSelectionScreen::Start() {
  INSTANCE = this;
  UserPrefs::CurrentGame.emplace();
  // After a sign-out and a new login, disconnects are followed up again.
  if (UserPrefs::ReLogged) {
    if (auto* reconnection = platform::Scene::FindObjectOfType<ReconnectionManager>())
      reconnection->StartListeningDisconnect();
  }
  UserPrefs::ReLogged = false;
  UserPrefs::ChangeLanguage(UserPrefs::LangType);
  if (shouldHandleConnection) {
    shouldHandleConnection = false;
    if (ClientManager* client = ClientManager::instance.load()) client->ConnectSocket();
  }
  CheckPromoDeal();
}

void GameSelectionScreen::CheckPromoDeal() {
  if (PromoDealBtn) PromoDealBtn->object().SetActive(false);
  StartRoutine(NetworkManager::Request(Constants::PROMO_DEAL, UserPrefs::MemberId()));
}

void GameSelectionScreen::OpenShopScreen(std::string_view /*shopName*/) {}
void GameSelectionScreen::OpenLeagueScreen() {}
void GameSelectionScreen::OpenLeaderboardScreen() {}
void GameSelectionScreen::RotationModeBtnClicked() {}
void GameSelectionScreen::DoUpdateMemberData() {}

void GameSelectionScreen::Update() {
  isInitialized = true;
}

void GameSelectionScreen::OnDestroy() {
  if (INSTANCE != this) return;
  INSTANCE = nullptr;
  isInitialized = false;
}

REGISTER_COMPONENT(GameSelectionScreen, PromoDealBtn);

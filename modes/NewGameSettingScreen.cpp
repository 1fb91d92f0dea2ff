/*
 * Sends one create-game frame to the lobby for each press, writes the local game settings and lays
 * the loading overlay over this screen. The three steps do not depend on each other's success: a
 * missing socket or overlay is logged and the rest still runs.
 */
#include "modes/NewGameSettingScreen.h"

#include <string>

#include "core/UserPrefs.h"
#include "net/socket/COMMConstants.h"
#include "net/socket/ClientManager.h"
#include "net/socket/SocketFrameBuilder.h"
#include "platform/engine/Console.h"
#include "platform/engine/Registry.h"
#include "platform/engine/Resources.h"
#include "platform/engine/SceneObject.h"
#include "platform/widgets/Button.h"

namespace {
constexpr const char* kLoadingLayout = "GamePlay/Loading";
}  // namespace

void NewGameSettingScreen::Start() {
  if (!CreateGameBtn) {
    platform::Console::Warning("[NewGameSettingScreen] " + object().name() + " has no create button");
    return;
  }
  // The handler holds a Ref and tests it, so a press after this screen is gone does nothing.
  const platform::Ref<NewGameSettingScreen> self(this);
  CreateGameBtn->onClick.Add([self] {
    if (self) self->CreateGameBtnClicked();
  });
}

void NewGameSettingScreen::CreateGameBtnClicked() {
  using Lobby = COMMConstants::LobbyMessages;
  const std::string frame = SocketFrameBuilder().Code(Lobby::LOBBY_HEADER).Code(Lobby::CREATE_GAME).Close();
  // A closed socket drops the frame itself; the overlay then stays until the state changes.
  if (ClientManager* client = ClientManager::instance.load())
    client->Send(frame, true);
  else
    platform::Console::Warning("[NewGameSettingScreen] no game socket; the new game is not asked for");
  UserPrefs::GameSettings.WinScore = 21;
  UserPrefs::GameSettings.PlaySpeed = 0;
  // The overlay is a child of this screen and so belongs to its object tree.
  if (!platform::Resources::Instantiate(kLoadingLayout, &object()))
    platform::Console::Error(std::string("[NewGameSettingScreen] the overlay \"") + kLoadingLayout +
                             "\" did not load");
}

REGISTER_COMPONENT(NewGameSettingScreen, CreateGameBtn);

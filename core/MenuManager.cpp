#include "core/MenuManager.h"

#include <algorithm>
#include <sstream>

#include "core/UserPrefs.h"
#include "core/links/Link.h"
#include "core/links/NetworkLink.h"
#include "core/links/ScreensLink.h"
#include "core/links/ServicesLink.h"
#include "core/protocol/Rest.h"
#include "platform/engine/Console.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Registry.h"
#include "platform/engine/Resources.h"
#include "platform/engine/Scene.h"
#include "platform/net/Connectivity.h"
#include "platform/text/Localization.h"
#include "platform/vendor/Browser.h"
#include "platform/vendor/MessageBox.h"
#include "platform/vendor/Vendor.h"

namespace {

using GameState = GameManager::GameState;

constexpr const char* kHomeScreen = "MenusPrefab/GameSelectionScreen";
// Seconds between two looks at the connection while offline, and the first pause after a
// version request that brought no version; each further such request doubles the pause up to
// the longest.
constexpr double kVersionRetryPause = 5;
constexpr double kLongestVersionRetryPause = 60;

// A version text as the decimal number it is compared as ("2.45" < "2.5").
std::optional<double> VersionNumber(std::string_view text) {
  std::istringstream in{std::string(text)};
  in.imbue(std::locale::classic());
  double value = 0;
  if (!(in >> value)) return std::nullopt;
  in >> std::ws;
  if (!in.eof()) return std::nullopt;
  return value;
}

}  // namespace

MenuManager::Screen MenuManager::ScreenOf(GameState state) {
  switch (state) {
    case GameState::SPLASHSCREEN:
      return {"MenusPrefab/SplashScreen", nullptr, nullptr, "GUI:SplashScreen", "SplashScreen"};
    case GameState::LOGINSCREEN:
      return {"MenusPrefab/LoginScreen", nullptr, "LoginScreen", "GUI:LoginScreen", "LoginScreen"};
    case GameState::GAMESELECTIONSCREEN:
      return {kHomeScreen, nullptr, nullptr, "GUI:GameSelectionScreen", "GameSelectionScreen"};
    case GameState::GAMESELECTIONSCREENROTATING:
      return {kHomeScreen, "MenusPrefab/ArenaScreen", "ArenaScreen", "GUI:GameSelectionScreen/RotatingScreen",
              "GameSelectionScreen"};
    case GameState::BACKGROUNDSELECTIONSCREEN:
      return {"MenusPrefab/BackgroundSelectionScreen", nullptr, nullptr, "GUI:BackgroundScreenSelection",
              "BackgroundSelectionScreen"};
    case GameState::NEWGAMESETTING:
      return {"MenusPrefab/NewGameSettingScreen", nullptr, nullptr, "GUI:NewGameSettingScreen",
              "NewGameSettingScreen"};
    case GameState::GAMEPLAYSCCREEN:
      return {"GamePlay/GamePlay", nullptr, nullptr, "GUI:GamePlayScreen", "GamePlayScreen"};
    case GameState::GAME_SELECTION_LEAGUE:
      return {kHomeScreen, "MenusPrefab/LeagueScreen", nullptr, nullptr, "GameSelectionScreen"};
    case GameState::ROOMSELECTIONSCREEN:
      // Entering it makes a new home screen with the carousel, but leaving it destroys nothing.
      return {kHomeScreen, "MenusPrefab/LevelSelectorScreen", "LevelSelector", "GUI:RoomSelectionScreen",
              nullptr};
    default:
      return {};
  }
}

void MenuManager::Awake() {
  SingletonBase::Awake();
  if (IsDuplicate()) return;
  gameManager = GameManager::Instance();
  if (gameManager) stateChange_ = gameManager->OnGameStateChange.Add([this] { OnGameStateChangeHandler(); });
  if (BlackScreen) BlackScreen->SetActive(true);
  if (gameManager) {
    gameManager->PlayIntroVideo([this] { RemoveBlackScreen(); }, [this] { OnVideoCompleted(); }, VideoClip);
  }
  checkVersion = true;
}

void MenuManager::Update() {
  if (!checkVersion) return;
  checkVersion = false;
  StartRoutine(VersionCheck());
}

void MenuManager::OnDestroy() {
  if (IsDuplicate()) return;
  if (gameManager && stateChange_ != 0) gameManager->OnGameStateChange.Remove(stateChange_);
  stateChange_ = 0;
  SingletonBase::OnDestroy();
}

void MenuManager::OnGameStateChangeHandler() {
  if (!gameManager) return;
  const GameState state = gameManager->GetCurrentGameState();
  platform::Console::Log("Current Game State " + GameStateName(state));
  // The screen being left is the one that exists now; a new screen may carry the same marker.
  const Screen leaving = ScreenOf(gameManager->GetPreviousGameState());
  leavingScreen_ = leaving.marker ? platform::Scene::FindWithTag(leaving.marker) : nullptr;

  const Screen entering = ScreenOf(state);
  if (entering.layout) {
    if (entering.designEvent) SendDesignEvent(entering.designEvent);
    platform::SceneObject* screen = platform::Resources::Instantiate(entering.layout);
    if (screen && entering.inner) {
      platform::SceneObject* inner = platform::Resources::Instantiate(entering.inner, screen);
      if (inner && entering.name) inner->SetName(entering.name);
    } else if (screen && entering.name) {
      screen->SetName(entering.name);
    }
    if (!screen)
      platform::Console::Error("MenuManager: the screen " + std::string(entering.layout) + " did not load");
  }
  DestoryPreviousMenu();
  platform::Resources::UnloadUnused();
}

void MenuManager::DestoryPreviousMenu() {
  platform::SceneObject* old = leavingScreen_.get();
  leavingScreen_.Reset();
  if (!old || old->IsMarkedForDestroy()) return;
  platform::Scene::Destroy(old);
  platform::Resources::UnloadUnused();
}

void MenuManager::RemoveBlackScreen() {
  if (BlackScreen) BlackScreen->SetActive(false);
}

void MenuManager::OnVideoCompleted() {
  if (!gameManager || gameManager->GetCurrentGameState() != GameState::LOGINSCREEN) return;
  Link<ScreensLink>::Call("LoginScreenStartAnimation", "the login screen's animation",
                          [](ScreensLink& screens) { screens.LoginScreenStartAnimation(); });
}

platform::Routine MenuManager::VersionCheck() {
  co_await platform::Frames{1};
  auto remoteEmpty = [] {
    return !UserPrefs::AppVersion.remoteVersion || UserPrefs::AppVersion.remoteVersion->empty();
  };
  double pause = kVersionRetryPause;
  while (remoteEmpty()) {
    // Offline nothing is sent and the attempt would end at once: wait rather than spin.
    if (!platform::Connectivity::Reachable()) {
      co_await platform::Seconds{kVersionRetryPause};
      continue;
    }
    if (!Link<NetworkLink>::Get()) {
      Link<NetworkLink>::Drop("Request", "the version check");
      co_return;
    }
    co_await Rest::Request(Constants::DEVICE_VERSIONS);
    // A request that brought no version (the service down, failing or answering something else)
    // is asked again after a pause that grows while it keeps failing: a failing service would
    // otherwise get a request chain every few seconds for as long as the client runs. A version
    // ends the check and its pause with it.
    if (remoteEmpty()) {
      co_await platform::Seconds{pause};
      pause = std::min(pause * 2, kLongestVersionRetryPause);
    }
  }
  const auto remote = VersionNumber(*UserPrefs::AppVersion.remoteVersion);
  const auto local = VersionNumber(AppVersionBO::CURRENT_VERSION);
  if (!remote || !local) {
    platform::Console::Warning("MenuManager: a version is not a number (remote '" +
                               *UserPrefs::AppVersion.remoteVersion + "', local '" +
                               AppVersionBO::CURRENT_VERSION + "'); no update check");
    co_return;
  }
  platform::Console::Log("Remote version: " + platform::FormatNumber(*remote, ""));
  platform::Console::Log("Local version:  " + platform::FormatNumber(*local, ""));
  if (!(*local < *remote)) co_return;

  const std::string ok = platform::Localization::Get("ok");
  auto box = platform::Vendor<platform::MessageBox>::Get();
  if (!box) co_return;
  // The box answers on the main thread whenever the player clicks; by then this menu may be gone.
  const platform::Ref<MenuManager> self(this);
  if (UserPrefs::AppVersion.mandatory) {
    box->Show("", platform::Localization::Get("mandatory_update"),
              {ok, platform::Localization::Get("not_now")}, [self, ok](const std::string& button) {
                if (!self) return;
                if (button == ok) {
                  self->GoToStore();
                } else {
                  platform::Application::Quit();
                }
              });
  } else {
    box->Show("", platform::Localization::Get("new_update"), {ok}, [self, ok](const std::string& button) {
      if (self && button == ok) self->GoToStore();
    });
  }
}

void MenuManager::GoToStore() {
  platform::Application::Quit();
  if (auto browser = platform::Vendor<platform::Browser>::Get()) {
    browser->OpenUrl(UserPrefs::AppVersion.androidAppLink.value_or(""));
  }
}

REGISTER_COMPONENT(MenuManager, BlackScreen, VideoClip);

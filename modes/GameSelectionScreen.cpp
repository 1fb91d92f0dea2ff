#include "modes/GameSelectionScreen.h"

#include <algorithm>
#include <array>
#include <string>
#include <utility>

#include "core/GameManager.h"
#include "core/UserPrefs.h"
#include "core/links/Link.h"
#include "core/links/ServicesLink.h"
#include "core/protocol/Constants.h"
#include "modes/MenuPlaceholder.h"
#include "net/rest/NetworkManager.h"
#include "net/socket/ClientManager.h"
#include "net/socket/ReconnectionManager.h"
#include "platform/engine/Console.h"
#include "platform/engine/Registry.h"
#include "platform/engine/Resources.h"
#include "platform/engine/Scene.h"
#include "platform/engine/SceneObject.h"
#include "platform/text/Localization.h"
#include "platform/widgets/Button.h"
#include "platform/widgets/Panel.h"
#include "services/RemoteConfigurationManager.h"
#include "ui/dialogs/GenericDialogueBox.h"
#include "ui/widgets/BaseTransition.h"
#include "ui/widgets/ScreenTransitionSystem.h"

namespace {

using GAME_MODE = GameSettingsBO::GAME_MODE;

constexpr std::string_view kShopLayout = "MenusPrefab/ShopScreen";
constexpr std::string_view kLeagueLayout = "MenusPrefab/LeagueScreen";
constexpr std::string_view kLeaderboardLayout = "MenusPrefab/LeaderBoardScreen";
constexpr std::string_view kArenaLayout = "MenusPrefab/ArenaScreen";
constexpr std::string_view kRoomChoiceLayout = "MenusPrefab/RoomChoiceScreen";
constexpr std::string_view kLoaderLayout = "MenusPrefab/Loader";

// A shop opener's name: the tab it opens (the tab's title key) and its design event.
struct ShopTab {
  std::string_view name;
  std::string_view titleKey;
  std::string_view designEvent;
};
constexpr std::array kShopTabs{
    ShopTab{"Addcrystals", "REWARD_NAME_CRYSTALS", "GUI:GameSelectionScreen:buycrystalsBtn"},
    ShopTab{"VipBtn", "VIP", "GUI:GameSelectionScreen:goVIPBtn"},
    ShopTab{"AddVIP", "VIP", "GUI:GameSelectionScreen:goVIPBtn"},
    ShopTab{"Addleaves", "REWARD_NAME_COINS", "GUI:GameSelectionScreen:buycoinsBtn"},
};

// The levels reply has come: until then there is nothing the player could be let into.
bool HasLevelToPlay() {
  return UserPrefs::LevelsInfo && !UserPrefs::LevelsInfo->empty();
}

bool HasRooms(const std::optional<std::vector<GameDataBO>>& rooms) {
  return rooms && !rooms->empty();
}

// The whole home layout: the screen switcher puts it at the top of the scene.
platform::SceneObject& TopmostObject(platform::SceneObject& object) {
  platform::SceneObject* top = &object;
  while (top->parent()) top = top->parent();
  return *top;
}

bool LeagueOffersGame() {
  const std::optional<GameDataBO>& league = UserPrefs::GameData.League;
  return league && league->LeagueData && league->LeagueData->showLeagueGame();
}

// The screen `layout` under `parent` (a root when null), named after the layout and brought in
// with a screen transition; null, with a console line, when the layout does not build.
platform::SceneObject* OpenScreen(std::string_view layout, platform::SceneObject* parent,
                                  std::string_view name) {
  platform::SceneObject* screen = platform::Resources::Instantiate(layout, parent);
  if (!screen) {
    platform::Console::Error("[GameSelectionScreen] the screen " + std::string(layout) + " did not load");
    return nullptr;
  }
  screen->SetName(std::string(name));
  BaseTransition* transition = screen->GetComponent<BaseTransition>();
  if (!transition) {
    // A screen without its own transition fades in as a whole.
    platform::Panel* panel = screen->GetComponent<platform::Panel>();
    if (!panel) panel = &screen->AddComponent<platform::Panel>();
    auto& shown = screen->AddComponent<DefaultTransition>();
    shown.basePanel = panel;
    transition = &shown;
  }
  if (ScreenTransitionSystem* system = ScreenTransitionSystem::Instance())
    system->DoTransition(nullptr, transition, false);
  return screen;
}

void ShowInfo(std::string_view messageKey) {
  GenericDialogueBox::ShowLocalized("INFO", messageKey, {GenericDialogueBox::ButtonType::OK});
}

}  // namespace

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
  // A road that signed a member in may have left its approval in memory only; from here on a
  // restart opens the home screen again.
  UserPrefs::Save();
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

void GameSelectionScreen::OpenShopScreen(std::string_view shopName) {
  std::string name(shopName);
  if (name.empty())
    if (const platform::Button* pressed = platform::Button::Current()) name = pressed->object().name();
  GameManager::PlayClickSound();
  const auto* tab = std::find_if(kShopTabs.begin(), kShopTabs.end(),
                                 [&](const ShopTab& candidate) { return candidate.name == name; });
  if (tab == kShopTabs.end()) {
    platform::Console::Warning("[GameSelectionScreen] no shop tab is named \"" + name +
                               "\"; the shop opens on its crystal tab");
    tab = kShopTabs.begin();
  } else {
    SendDesignEvent(tab->designEvent);
  }
  GameManager::EnableColliders(&object(), false);
  platform::SceneObject* shop = OpenScreen(kShopLayout, &object(), "ShopScreen");
  if (!shop) {
    GameManager::EnableColliders(&object(), true);
    return;
  }
  if (auto* placeholder = shop->GetComponent<MenuPlaceholder>())
    placeholder->ShowDetail(std::string(tab->titleKey));
}

void GameSelectionScreen::OpenLeagueScreen() {
  if (!HasLevelToPlay()) {
    platform::Console::Warning("[GameSelectionScreen] the levels are not known yet; the league stays closed");
    return;
  }
  SendDesignEvent("GUI:GameSelectionScreen:LeagueBtn");
  UserPrefs::GameSettings.gameMode = GAME_MODE::LEAGUE;
  GameManager::PlayClickSound();
  GameManager::EnableColliders(&object(), false);
  if (!LeagueOffersGame() || !OpenScreen(kLeagueLayout, &object(), "LeagueScreen"))
    GameManager::EnableColliders(&object(), true);
}

void GameSelectionScreen::OpenLeaderboardScreen() {
  SendDesignEvent("GUI:GameSelectionScreen:LeaderBoardBtn");
  GameManager::PlayClickSound();
  if (!OpenScreen(kLeaderboardLayout, object().parent(), "LeaderBoardScreen")) return;
  object().SetActive(false);
}

void GameSelectionScreen::RotationModeBtnClicked() {
  if (!HasLevelToPlay()) {
    platform::Console::Warning("[GameSelectionScreen] the levels are not known yet; the arena stays closed");
    return;
  }
  SendDesignEvent("GUI:GameSelectionScreen:RotatingBtn");
  UserPrefs::GameSettings.gameMode = GAME_MODE::ROTATING;
  const std::optional<std::vector<GameDataBO>>& events = UserPrefs::GameData.Rotating;
  if (!events || events->empty()) {
    ShowInfo("INFO_GAMEDATA_FAILURE");
    return;
  }
  const bool hasCurrent = std::any_of(events->begin(), events->end(),
                                      [](const GameDataBO& event) { return event.GameFor == "Current"; });
  if (!hasCurrent) {
    ShowInfo("TXT_NO_EVENTS");
    return;
  }
  GameManager::PlayClickSound();
  GameManager::EnableColliders(&object(), false);
  // The arena takes the current event itself when it refreshes.
  if (!OpenScreen(kArenaLayout, &object(), "ArenaScreen")) GameManager::EnableColliders(&object(), true);
}

void GameSelectionScreen::LevelSelectorClicked() {
  SendDesignEvent("GUI:GameSelectionScreen:LevelSelectorBtn");
  GameManager::EnableColliders(&object(), false);
  // A second tap while the room lists load opens nothing more.
  if (!levelSelector_.done()) return;
  levelSelector_ = StartRoutine(SetupLevelSelector());
}

platform::Routine GameSelectionScreen::SetupLevelSelector() {
  if (!UserPrefs::GameData.FFA || !UserPrefs::GameData.Premium) {
    const platform::Ref<platform::SceneObject> loader(
        platform::Resources::Instantiate(kLoaderLayout, &TopmostObject(object())));
    if (loader) loader->SetName("Loading");
    co_await StartRoutine(NetworkManager::Request(Constants::GAME_DATA_URL));
    if (loader) platform::Scene::Destroy(loader.get());
  }
  if (!HasRooms(UserPrefs::GameData.FFA) && !HasRooms(UserPrefs::GameData.Premium)) {
    GameManager::EnableColliders(&object(), true);
    ShowInfo("INFO_GAMEDATA_FAILURE");
    co_return;
  }
  UserPrefs::GameSettings.gameMode = GAME_MODE::VIP;
  if (!OpenScreen(kRoomChoiceLayout, &object(), "RoomChoiceScreen"))
    GameManager::EnableColliders(&object(), true);
}

void GameSelectionScreen::PlayWithFriendsClicked() {
  SendDesignEvent("GUI:GameSelectionScreen:FriendsBtn");
  const std::optional<CustomRoomConfig>& config = RemoteConfigurationManager::CUSTOM_ROOM_CONFIG;
  if (!config) {
    platform::Console::Warning(
        "[GameSelectionScreen] the friendly room's remote setting has not arrived; the friendly room stays "
        "closed");
    return;
  }
  if (!config->Enabled) {
    const bool arabic = UserPrefs::LangType == UserPrefs::LangTypeEnum::AR;
    GenericDialogueBox* box = GenericDialogueBox::CreateDialogue(true, -1);
    if (!box) return;
    box->DialogueShow(arabic ? GameManager::ArabicFix(config->Title_AR) : config->Title_EN,
                      arabic ? config->Desc_AR : config->Desc_EN, {GenericDialogueBox::ButtonType::OK});
    return;
  }
  UserPrefs::GameSettings.gameMode = GAME_MODE::FRIENDS;
  GameManager::PlayClickSound();
  GameManager::EnableColliders(&object(), false);
  if (!UserPrefs::GameData.Friendly) {
    GameManager::EnableColliders(&TopmostObject(object()), true);
    return;
  }
  // The friendly room is built on the table screen.
  if (GameManager* manager = GameManager::Instance())
    manager->ChangeState(GameManager::GameState::GAMEPLAYSCCREEN);
}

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

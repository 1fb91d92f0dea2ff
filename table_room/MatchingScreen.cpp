#include "table_room/MatchingScreen.h"

#include <array>
#include <cstddef>
#include <string>

#include "core/EventUtils.h"
#include "core/Extensions.h"
#include "core/GameManager.h"
#include "core/UserPrefs.h"
#include "core/records/GameRecords.h"
#include "net/socket/COMMConstants.h"
#include "platform/engine/Console.h"
#include "platform/engine/Registry.h"
#include "platform/engine/Scene.h"
#include "platform/engine/SceneObject.h"
#include "platform/text/Localization.h"
#include "platform/widgets/Button.h"
#include "platform/widgets/Label.h"
#include "services/GAManager.h"
#include "services/LogglyLogging.h"
#include "table/KolvisaUILayer.h"
#include "table/Lobby.h"
#include "table/TableFrames.h"
#include "table/TableHelpers.h"
#include "ui/dialogs/GenericDialogueBox.h"

namespace {

constexpr std::string_view kWho = "MatchingScreen";
using UI = COMMConstants::UIMessages;

const CurrentGameBO& Game() {
  static const CurrentGameBO none;
  return UserPrefs::CurrentGame ? *UserPrefs::CurrentGame : none;
}

void SetText(const platform::Ref<platform::Label>& label, const std::string& text) {
  if (platform::Label* shown = label.get()) shown->SetText(text);
}

void SetActive(const platform::Ref<platform::SceneObject>& object, bool active) {
  if (platform::SceneObject* shown = object.get()) shown->SetActive(active);
}

void ChangeState(GameManager::GameState state) {
  if (GameManager* manager = GameManager::Instance()) manager->ChangeState(state);
}

// The decoder's object by name, else by tag; a warning without it (its messages still come).
void FindDecoder(std::string_view name, std::string_view tag) {
  if (platform::Scene::Find(name) || platform::Scene::FindWithTag(tag)) return;
  platform::Console::Warning(std::string(kWho) + ": no \"" + std::string(name) + "\" decoder in the scene");
}

}  // namespace

void MatchingScreen::Awake() {
  FindDecoder("KolvisaUIMessage", "KolvisaUIMessage");
  FindDecoder("LobbyParser", "Lobby");
  _uiToken =
      KolvisaUILayer::OnUIMessageChange.Add([this](int message) { OnUIMessageChangeHandler(message); });
  _lobbyToken = Lobby::OnLobbyChange.Add([this] { OnLobbyChangeHandler(); });
}

void MatchingScreen::OnDestroy() {
  KolvisaUILayer::OnUIMessageChange.Remove(_uiToken);
  Lobby::OnLobbyChange.Remove(_lobbyToken);
  if (GenericDialogueBox* dialog = _diagBack.get()) platform::Destroy(&dialog->object());
}

void MatchingScreen::Start() {
  // A friendly room and a rejoined table have no waiting: the table is already filled.
  if (UserPrefs::GameSettings.gameType == GameSettingsBO::GAMETYPE::FRIEND_GAME ||
      UserPrefs::ReconnectRequest.GameID > 0) {
    _removed = true;
    platform::Destroy(&object());
    return;
  }
  if (platform::Button* back = BackBtn.get()) {
    back->onClick.Add([this] { BackButtonClicked(); });
    if (platform::SceneObject* caption = back->object().Find("Lbl"))
      if (auto* label = caption->GetComponent<platform::Label>())
        label->SetText(platform::Localization::Get("MATCHING_BACK"));
  }

  const GameSettingsBO& settings = UserPrefs::GameSettings;
  const bool arabic = UserPrefs::LangType == UserPrefs::LangTypeEnum::AR;
  auto shown = [arabic](const std::string& text) { return arabic ? text : GameManager::ArabicFix(text); };
  SetText(Title, platform::Localization::Get("MATCHING_TITLE"));
  SetText(entryFeeTitleLabel, platform::Localization::Get("ENTRY_FEE"));
  SetText(gamePrizeTitleLabel, platform::Localization::Get("GAME_PRIZE"));
  if (settings.EntryFeeCoins > 0) {
    SetText(entryFeeLabel, shown(StringExt::FormatDenominations(settings.EntryFeeCoins)));
  } else if (settings.EntryFeeCrystals > 0) {
    SetText(entryFeeLabel, std::to_string(settings.EntryFeeCrystals));
  } else {
    SetActive(entryFeeGameobject, false);
  }
  if (settings.CoinsPrize > 0)
    SetText(gamePrizeLabel, StringExt::FormatDenominations(settings.CoinsPrize));
  else if (settings.CrystalsPrize > 0)
    SetText(gamePrizeLabel, std::to_string(settings.CrystalsPrize));
  const std::string tableName = settings.GetGameTypeString();
  SetText(TableName, arabic ? GameManager::ArabicFix(tableName) : tableName);
  if (platform::Label* starting = startingLbl.get()) starting->object().SetActive(false);

  UserPrefs::isInGame = true;
  EventUtils::RegisterGameplayEvent("PlayerMatchingStart", "");
}

void MatchingScreen::OnUIMessageChangeHandler(int message) {
  if (_removed) return;
  switch (static_cast<UI>(message)) {
    case UI::PLAYER_STATE: {
      const std::array<bool, 4> seats = Game().PlayerState.GetSeatStates();
      if (seats[0] && seats[1] && seats[2] && seats[3]) StartRoutine(CoinsAnimationRoutine());
      return;
    }
    case UI::PLAYER_READY_STATE:
      return SendReadyWhereNotReady();
    case UI::SPECTATOR_NUMBER:
      if (!Game().GameReady) {
        GameManager* manager = GameManager::Instance();
        if (manager && manager->GetCurrentGameState() != GameManager::GameState::GAMEPLAYSCCREEN)
          manager->ChangeState(GameManager::GameState::GAMEPLAYSCCREEN);
      }
      return;
    case UI::SAYONARA: {
      GenericDialogueBox::ShowLocalized("Error", "Error_Setting_Up_Game",
                                        {GenericDialogueBox::ButtonType::OK});
      LogglyLogging::Log("COMM 13 from EXE", std::to_string(Game().GameId));
      GAManager::ErrorEvent(platform::ErrorSeverity::Error, "COMM 13 from EXE");
      ChangeState(GameManager::GameState::GAMESELECTIONSCREEN);
      return;
    }
    default:
      return;
  }
}

void MatchingScreen::SendReadyWhereNotReady() {
  const CurrentGameBO& game = Game();
  const std::array<int, 4> ids = game.PlayerState.GetPlayersIds();
  using R = ReadyStatesBO::ReadyStates;
  const ReadyStatesBO& ready = game.ReadyState;
  const std::array<R, 4> states{ready.Player0ReadyState, ready.Player1ReadyState, ready.Player2ReadyState,
                                ready.Player3ReadyState};
  for (std::size_t seat = 0; seat < 4; ++seat) {
    if (ids[seat] == 0 || ids[seat] != UserPrefs::MemberInfo.Id || states[seat] != R::NOT_READY) continue;
    table_helpers::SendFrame(kWho, TableFrames::Ready(game.GameId, game.PlayerSeat));
  }
}

void MatchingScreen::OnLobbyChangeHandler() {
  if (_removed || Lobby::currentLobby != static_cast<int>(COMMConstants::LobbyMessages::WELCOME_TO_LOBBY))
    return;
  LeaveForHome();
}

void MatchingScreen::LeaveForHome() {
  const int gameId = Game().GameId;
  if (gameId != 0) table_helpers::SendFrame(kWho, TableFrames::Leave(gameId, UserPrefs::MemberId()));
  UserPrefs::ResetValues();
  ChangeState(GameManager::GameState::GAMESELECTIONSCREEN);
}

void MatchingScreen::BackButtonClicked() {
  if (GameManager* manager = GameManager::Instance())
    manager->ChangeState(GameManager::SoundState::BUTTONCLICKSOUND);
  if (_diagBack.get()) return;
  using B = GenericDialogueBox::ButtonType;
  GenericDialogueBox* dialog =
      GenericDialogueBox::ShowLocalized("WARNING", "LEAVE_MATCHING_SCREEN", {B::YES, B::NO});
  if (!dialog) return;
  dialog->object().SetName("DialogueBox");
  _diagBack = dialog;
  dialog->YESClickEvent.Add([this](GenericDialogueBox&) {
    EventUtils::RegisterGameplayEvent("PlayerMatchingQuit", "");
    _diagBack = nullptr;
    LeaveForHome();
  });
  auto stay = [this](GenericDialogueBox&) {
    platform::SceneObject* root = &object();
    while (root->parent()) root = root->parent();
    GameManager::EnableColliders(root, true);
    _diagBack = nullptr;
  };
  dialog->NOClickEvent.Add(stay);
  dialog->CloseClickEvent.Add(stay);
}

platform::Routine MatchingScreen::CoinsAnimationRoutine() {
  if (_isCoinsAnimationPlayed) co_return;
  _isCoinsAnimationPlayed = true;
  SetActive(vsGO, false);
  if (platform::Label* starting = startingLbl.get()) {
    starting->object().SetActive(true);
    starting->SetText(platform::Localization::Get("Get_Ready"));
  }
  co_await platform::Seconds{0.5};
  PayEntryFee();
  // The fee's count-down and the fade take the next two seconds.
  co_await platform::Seconds{2.0};
  RemoveScreenAndStartGame();
}

void MatchingScreen::PayEntryFee() {
  const GameSettingsBO& settings = UserPrefs::GameSettings;
  int coins = settings.EntryFeeCoins;
  int crystals = settings.EntryFeeCrystals;
  int points = 0;
  if (settings.gameMode == GameSettingsBO::GAME_MODE::LEAGUE) {
    const auto& league = UserPrefs::GameData.League;
    if (league && league->LeagueData && league->LeagueData->gameParameters) {
      const auto& parameters = *league->LeagueData->gameParameters;
      coins = parameters.coinsEntryFee;
      crystals = parameters.crystalsEntryFee;
      points = parameters.entryPoints;
    } else {
      platform::Console::Error(std::string(kWho) +
                               ": a league table without the league's fees; paying the table's");
    }
  }
  const int gameId = Game().GameId;
  table_helpers::SendFrame(kWho,
                           TableFrames::EntryFee(gameId, UserPrefs::MemberId(), coins, crystals, points));
}

void MatchingScreen::RemoveScreenAndStartGame() {
  table_helpers::SendFrame(kWho, TableFrames::NewHand(Game().GameId));
  if (UserPrefs::MemberInfo.GamesStarted == 0) EventUtils::RegisterGameplayEvent("FIRST_GAME_STARTED", "");
  _removed = true;
  GameManager::EnableColliders(object().parent(), true);
  platform::Destroy(&object());
}

REGISTER_COMPONENT(MatchingScreen, BackBtn, Title, TableName, entryFeeGameobject, entryFeeLabel,
                   gamePrizeLabel, startingLbl, vsGO);

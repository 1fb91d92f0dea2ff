/*
 * Runs the wait for a full table and the hand-over to the first hand. Start enters
 * OpeningProcedure, which may stop at the coin refill, remove the screen at once, or fill in the
 * table's details and draw the chest. From then on server messages drive it: the handlers
 * subscribed in Awake refresh the avatars, send the ready frame, or start CoinsAnimationRoutine
 * when four seats are set. That routine pays the fee, fades and removes the screen. Settings and
 * live game are read from the shared UserPrefs, and _removed silences the handlers once the screen
 * is going.
 */
#include "table_room/MatchingScreen.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "core/EventUtils.h"
#include "core/Extensions.h"
#include "core/GameManager.h"
#include "core/UserPrefs.h"
#include "core/links/Link.h"
#include "core/records/GameRecords.h"
#include "core/records/LeagueRecords.h"
#include "core/records/MemberRecords.h"
#include "core/records/RewardRecords.h"
#include "core/records/ShopRecords.h"
#include "modes/RoomRestrictions.h"
#include "modes/links/ModesLink.h"
#include "net/services/GameDataRequests.h"
#include "net/socket/COMMConstants.h"
#include "platform/engine/Console.h"
#include "platform/engine/Registry.h"
#include "platform/engine/Scene.h"
#include "platform/engine/SceneObject.h"
#include "platform/engine/Time.h"
#include "platform/text/Format.h"
#include "platform/text/Localization.h"
#include "platform/vendor/Analytics.h"
#include "platform/widgets/Button.h"
#include "platform/widgets/Label.h"
#include "platform/widgets/OptionalRefs.h"
#include "platform/widgets/Panel.h"
#include "platform/widgets/Sprite.h"
#include "services/AppEventsManager.h"
#include "services/GAManager.h"
#include "services/LogglyLogging.h"
#include "services/RemoteConfigurationManager.h"
#include "table/KolvisaUILayer.h"
#include "table/Lobby.h"
#include "table/TableFrames.h"
#include "table/TableHelpers.h"
#include "table_room/PlayerProfileUIMatchingScreen.h"
#include "ui/dialogs/GenericDialogueBox.h"
#include "ui/widgets/PlayerProfile.h"

namespace {

constexpr std::string_view kWho = "MatchingScreen";
constexpr std::string_view kCrystalIcon = "james";
using UI = COMMConstants::UIMessages;
using Mode = GameSettingsBO::GAME_MODE;

const CurrentGameBO& Game() {
  return UserPrefs::LiveGameOrEmpty();
}

// The localised text of a button's "Lbl" child.
void SetCaption(const platform::Ref<platform::Button>& button, std::string_view key) {
  // A missing button, child or label is passed over in silence, so a layout may lack any of them.
  platform::Button* shown = button.get();
  platform::SceneObject* caption = shown ? shown->object().Find("Lbl") : nullptr;
  if (auto* label = caption ? caption->GetComponent<platform::Label>() : nullptr)
    label->SetText(GameManager::ArabicFix(platform::Localization::Get(key)));
}

void ChangeState(GameManager::GameState state) {
  if (GameManager* manager = GameManager::Instance()) manager->ChangeState(state);
}

void ClickSound() {
  if (GameManager* manager = GameManager::Instance())
    manager->ChangeState(GameManager::SoundState::BUTTONCLICKSOUND);
}

// The decoder's object by name, else by tag; a warning without it (its messages still come).
void FindDecoder(std::string_view name, std::string_view tag) {
  if (platform::Scene::Find(name) || platform::Scene::FindWithTag(tag)) return;
  platform::Console::Warning(std::string(kWho) + ": no \"" + std::string(name) + "\" decoder in the scene");
}

bool Arabic() {
  return UserPrefs::LangType == UserPrefs::LangTypeEnum::AR;
}

// Outside Arabic the fix leaves the text as it is.
std::string RightToLeftUnlessArabic(const std::string& text) {
  return Arabic() ? text : GameManager::ArabicFix(text);
}

// The room type of the table's room record for the analytics; empty without one.
std::string RoomType() {
  const GameDataBO* room = UserPrefs::GameSettings.GetGameData();
  return room ? room->RoomType : std::string();
}

// Null when any link of the chain is absent. The pointer reaches into UserPrefs, so callers fetch
// it afresh and do not keep it.
const LeagueGameParameters* TableLeagueParameters() {
  const auto& league = UserPrefs::GameData.League;
  if (!league || !league->LeagueData || !league->LeagueData->gameParameters) return nullptr;
  return &*league->LeagueData->gameParameters;
}

void SyncMember() {
  if (GameDataRequests* requests = GameDataRequests::Instance()) requests->SyncMemberData(true, true);
}

double Uniform(double low, double high) {
  // The generator is seeded once and shared by later calls. The upper bound is exclusive, so a 0
  // to 100 draw stays within a chance of 100.
  static std::mt19937 generator{std::random_device{}()};
  return std::uniform_real_distribution<double>(low, high)(generator);
}

}  // namespace

void MatchingScreen::Awake() {
  FindDecoder("KolvisaUIMessage", "KolvisaUIMessage");
  FindDecoder("LobbyParser", "Lobby");
  // Both lambdas capture this, so the tokens must be kept: OnDestroy uses them to unsubscribe, and
  // without that the events would call into a destroyed screen.
  _uiToken =
      KolvisaUILayer::OnUIMessageChange.Add([this](int message) { OnUIMessageChangeHandler(message); });
  _lobbyToken = Lobby::OnLobbyChange.Add([this] { OnLobbyChangeHandler(); });
}

void MatchingScreen::OnDestroy() {
  KolvisaUILayer::OnUIMessageChange.Remove(_uiToken);
  Lobby::OnLobbyChange.Remove(_lobbyToken);
  // The back dialog's handlers point at this screen too, so an open dialog is taken down with it.
  if (GenericDialogueBox* dialog = _diagBack.get()) platform::Destroy(&dialog->object());
}

void MatchingScreen::Start() {
  if (platform::Label* starting = startingLbl.get()) starting->object().SetActive(false);
  OpeningProcedure();
}

void MatchingScreen::Remove() {
  // Raised before the destroy request. Both message handlers and OpeningProcedure test it first,
  // so a message or a refill callback that still arrives does nothing.
  _removed = true;
  platform::Destroy(&object());
}

// Runs from Start and again from the refill callbacks, so each step must bear repeating. That is
// why the button bindings are guarded by flags.
void MatchingScreen::OpeningProcedure() {
  if (_removed) return;
  const GameSettingsBO& settings = UserPrefs::GameSettings;
  if (PlayAgain) {
    // With a fee of 500, a balance of 499 opens the refill and 500 goes on. The early return
    // leaves the rest, chest draw included, to the run that a refill callback starts.
    if (UserPrefs::MemberInfo.GrapeLeaves < settings.EntryFeeCoins) {
      OpenRefill();
      return;
    }
    // With a reconnect pending there is a table to go back to, so no new join is sent.
    if (UserPrefs::ReconnectRequest.GameID <= 0) StartRoutine(PlayAgainJoin());
  }

  if (AfterGameOver) {
    SetText(Title, platform::Localization::Get("PLAY AGAIN"));
    SetActive(TipsLbl, false);
    SetActive(PlayAgainBtn, true);
    SetActive(LeaveBtn, true);
    SetCaption(PlayAgainBtn, "PLAY AGAIN");
    SetCaption(LeaveBtn, "MATCHING_LEAVE");
    // Add stacks handlers, so without this flag a second pass would make one click run the action
    // twice.
    if (!_buttonsBound) {
      _buttonsBound = true;
      const platform::Ref<MatchingScreen> self(this);
      if (platform::Button* again = PlayAgainBtn.get())
        again->onClick.Add([self] {
          if (self) self->PlayAgainButtonClicked();
        });
      if (platform::Button* leave = LeaveBtn.get())
        leave->onClick.Add([self] {
          if (self) self->LeaveButtonClicked();
        });
    }
  } else {
    SetText(Title, platform::Localization::Get("MATCHING_TITLE"));
  }

  // A friendly room and a rejoined table have no waiting: the table is already filled.
  if (settings.gameType == GameSettingsBO::GAMETYPE::FRIEND_GAME || UserPrefs::ReconnectRequest.GameID > 0) {
    // Leaves before the steps below, so these tables set no isInGame here, draw no chest and send
    // no matching events.
    Remove();
    return;
  }

  if (platform::Button* back = BackBtn.get(); back && !_backBound) {
    _backBound = true;
    back->onClick.Add([this] { BackButtonClicked(); });
    SetCaption(BackBtn, "MATCHING_BACK");
  }
  // The after-game variant hid the tips above, so only the ordinary one fills them.
  if (!AfterGameOver && TipsLbl)
    SetText(TipsLbl, GameManager::ArabicFix(platform::Localization::Get("MATCHING_TIPS")));

  SetText(entryFeeTitleLabel, platform::Localization::Get("ENTRY_FEE"));
  SetText(gamePrizeTitleLabel, platform::Localization::Get("GAME_PRIZE"));
  ShowFee();
  ShowPrize();
  const std::string tableName = settings.GetGameTypeString();
  SetText(TableName, Arabic() ? GameManager::ArabicFix(tableName) : tableName);

  UserPrefs::isInGame = true;
  EventUtils::RegisterGameplayEvent("PlayerMatchingStart", "");
  // The random draws are made here and passed in, which leaves DrawChest itself free of chance:
  // the same arguments give the same chest.
  DrawChest(RemoteConfigurationManager::CHEST_CHANCE, Uniform(0, 100), Uniform(0, 100), Uniform(0, 1));
  ShowLeague();
  AppEventsManager::SendGameMatch(RoomType());
}

// Quitting leads to the game selection, while buying and closing the store both rerun
// OpeningProcedure. That checks the balance again, so closing the store while still short of coins
// opens the refill once more. The callbacks hold a Ref because the screen may be gone by the time
// they fire.
bool MatchingScreen::OpenRefill() {
  const platform::Ref<MatchingScreen> self(this);
  ModesLink::RefillEvents events;
  events.onQuit = [self] {
    GAManager::DesignEvent("GUI:MatchingScreen:MatchingScreen:DialogueBox:NotEnoughCoins-No");
    if (self) ChangeState(GameManager::GameState::GAMESELECTIONSCREEN);
  };
  events.onPurchase = [self] {
    if (self) self->OpeningProcedure();
  };
  events.onStoreClosed = [self] {
    if (self) self->OpeningProcedure();
  };
  const int fee = UserPrefs::GameSettings.EntryFeeCoins;
  platform::SceneObject* refill = Link<ModesLink>::Ask<platform::SceneObject*>(
      "OpenCurrencyRefillWithEvents", "the coin refill before playing again", nullptr, [&](ModesLink& modes) {
        return modes.OpenCurrencyRefillWithEvents(ModesLink::Currency::COINS, fee, events);
      });
  EventUtils::RegisterGameplayEvent("NotEnoughCoins", "");
  return refill != nullptr;
}

bool MatchingScreen::FeeHidden(int gameTypeSetting) {
  // Absent or disabled restrictions hide nothing; otherwise the room setting must be named in the
  // restricted list.
  const auto& restrictions = RemoteConfigurationManager::ROOM_RESTRICTIONS;
  return restrictions && restrictions->Enabled &&
         RestrictedRoomsName(restrictions->RestrictedRooms, gameTypeSetting);
}

void MatchingScreen::ShowFee() {
  const GameSettingsBO& settings = UserPrefs::GameSettings;
  if (settings.PlayWithCrystal && settings.EntryFeeCoins == 0)
    if (platform::Sprite* icon = entryFeeSprite.get()) {
      icon->SetSpriteName(std::string(kCrystalIcon));
      icon->MakePixelPerfect();
    }
  SetActive(entryFeeGameobject, !FeeHidden(settings.GameTypeSetting));
  // The main label takes coins when there are any, and crystals only without them. A fee of 500
  // coins and 2 crystals fills both labels; 0 coins and 2 crystals puts the 2 in the main one.
  if (settings.EntryFeeCoins > 0) {
    SetText(entryFeeLabel, RightToLeftUnlessArabic(StringExt::FormatDenominations(settings.EntryFeeCoins)));
    if (settings.EntryFeeCrystals > 0) {
      SetText(entryFeeCrystalLabel, StringExt::FormatDenominations(settings.EntryFeeCrystals));
      SetActive(entryFeeCrystalGO, true);
    }
  } else if (settings.EntryFeeCrystals > 0) {
    SetText(entryFeeLabel, StringExt::FormatAmount(settings.EntryFeeCrystals));
  } else {
    // With neither fee the block is hidden, even if the restrictions check above has just shown
    // it.
    SetActive(entryFeeGameobject, false);
  }
}

void MatchingScreen::ShowPrize() {
  const GameSettingsBO& settings = UserPrefs::GameSettings;
  // A reward list replaces the currency prize, and only its first entry is shown. The text needs
  // more room than a number, so the label is moved to x 120, keeping its y and z, widened to 300,
  // and the currency icon is hidden.
  if (settings.rewards && !settings.rewards->empty()) {
    const RewardBO& reward = settings.rewards->front();
    std::string text;
    switch (UserPrefs::LangType) {
      case UserPrefs::LangTypeEnum::EN:
        text = reward.Description;
        break;
      case UserPrefs::LangTypeEnum::AR:
        text = GameManager::ArabicFix(reward.DescriptionAr);
        break;
      default:
        text = reward.Name;
        break;
    }
    if (platform::Label* label = gamePrizeLabel.get()) {
      label->SetText(text);
      platform::Vector3 at = label->transform().localPosition();
      at.x = 120;
      label->transform().SetLocalPosition(at);
      label->SetWidth(300);
    }
    SetActive(prizeSprite, false);
    return;
  }
  if (settings.CoinsPrize > 0) {
    SetText(gamePrizeLabel, StringExt::FormatDenominations(settings.CoinsPrize));
    if (settings.CrystalsPrize > 0) {
      SetText(gamePrizeCrystalLabel, StringExt::FormatDenominations(settings.CrystalsPrize));
      SetActive(gamePrizeCrystalGO, true);
    }
  } else if (settings.CrystalsPrize > 0) {
    SetText(gamePrizeLabel, StringExt::FormatAmount(settings.CrystalsPrize));
    if (platform::Sprite* icon = prizeSprite.get()) icon->SetSpriteName(std::string(kCrystalIcon));
  }
}

void MatchingScreen::ShowLeague() {
  if (UserPrefs::GameSettings.gameMode != Mode::LEAGUE) {
    SetActive(leagueLabel, false);
    return;
  }
  // Must run after ShowFee and ShowPrize: they may have switched on the crystal parts that are
  // switched off here.
  SetActive(gamePrizeLabel, false);
  SetActive(gamePrizeTitleLabel, false);
  SetActive(entryFeeSprite, false);
  SetActive(entryFeeLabel, false);
  SetActive(prizeSprite, false);
  SetActive(entryFeeCrystalGO, false);
  SetActive(gamePrizeCrystalGO, false);
  SetActive(leagueLabel, true);
  // What a league without its parameters shows is the league's own business: nothing to count.
  const LeagueGameParameters* league = TableLeagueParameters();
  if (!league) {
    platform::Console::Error(std::string(kWho) + ": a league table without the league's points");
    return;
  }
  SetText(leagueWinLbl, GameManager::ArabicFix(platform::Format(
                            platform::Localization::Get("win"),
                            StringExt::FormatAmount(league->winPoints - league->entryPoints))));
  SetText(leagueLoseLbl,
          GameManager::ArabicFix(platform::Format(platform::Localization::Get("lose"),
                                                  StringExt::FormatAmount(league->entryPoints))));
}

void MatchingScreen::DrawChest(const std::optional<ChestChanceConfig>& chances, double normalDraw,
                               double boosterDraw, double pick) {
  // The bound is inclusive: a chance of 30 wins on a draw of 30 and loses on 30.1. Without a
  // configuration neither chest wins.
  const bool normal = chances && normalDraw <= chances->NormalChance;
  const bool booster = chances && boosterDraw <= chances->BoosterChance;
  UserPrefs::ShouldShowAdsAfterGame = normal || booster;
  // Cleared first, so the chest of an earlier game cannot linger when nothing is won.
  UserPrefs::ChestTypeToShow = std::string();
  if (normal) UserPrefs::ChestTypeToShow = "normal";
  if (booster) UserPrefs::ChestTypeToShow = "booster";
  if (normal && booster) UserPrefs::ChestTypeToShow = pick < 0.5 ? "normal" : "booster";
  if (!chances) return;
  // A chance of exactly 100 overrides the pick. With normal 30, booster 100, draws 20 and 50 and a
  // pick of 0.3, both win and the pick says normal, but the last line makes it booster. If both
  // are 100, booster stands.
  if (chances->NormalChance == 100) UserPrefs::ChestTypeToShow = "normal";
  if (chances->BoosterChance == 100) UserPrefs::ChestTypeToShow = "booster";
}

platform::Routine MatchingScreen::PlayAgainJoin() {
  // The old table's members are wiped at once, before the wait, so they do not count as members of
  // the new one.
  UserPrefs::LiveGame().CurrentMembersDetail = GameMemberInfoBO();
  co_await platform::Seconds{1.5};
  const GameSettingsBO& settings = UserPrefs::GameSettings;
  using Type = GameSettingsBO::GAMETYPE;
  // Only these two game types are joined again from here; for others the routine ends without a
  // frame.
  if (settings.gameType != Type::PLAY_GAME && settings.gameType != Type::PREMIUM_PLAY) co_return;
  table_helpers::SendFrame(
      kWho, TableFrames::CasualJoin(static_cast<int>(settings.gameType), UserPrefs::MemberId(),
                                    settings.WinScore, settings.isPremiumAddKivras, settings.MinLevel,
                                    settings.GameTypeSetting, std::nullopt));
}

void MatchingScreen::OnUIMessageChangeHandler(int message) {
  if (_removed) return;
  switch (static_cast<UI>(message)) {
    case UI::PLAYER_STATE: {
      if (PlayerProfileUIMatchingScreen* avatars = playerProfiles.get()) avatars->PlayersStateAction();
      const std::array<bool, 4> seats = Game().PlayerState.GetSeatStates();
      // This message can come again with all four seats still set. The routine may then be started
      // more than once, and its own flag lets only the first go through.
      if (seats[0] && seats[1] && seats[2] && seats[3]) StartRoutine(CoinsAnimationRoutine());
      return;
    }
    case UI::NEW_MEMBER_DATA:
      if (PlayerProfileUIMatchingScreen* avatars = playerProfiles.get()) avatars->PlayersStateAction();
      return;
    case UI::PLAYER_READY_STATE:
      return SendReadyWhereNotReady();
    case UI::SPECTATOR_NUMBER:
      // Moves to the gameplay state only while the game is not ready, and only if it is not the
      // current state already.
      if (!Game().GameReady) {
        GameManager* manager = GameManager::Instance();
        if (manager && manager->GetCurrentGameState() != GameManager::GameState::GAMEPLAYSCCREEN)
          manager->ChangeState(GameManager::GameState::GAMEPLAYSCCREEN);
      }
      return;
    case UI::SAYONARA: {
      GenericDialogueBox::ShowLocalized("Error", "Error_Setting_Up_Game",
                                        {GenericDialogueBox::ButtonType::OK});
      // The game id is logged before the state changes, while the live game is still the one that
      // was refused.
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
    // An id of 0 marks an empty seat and is skipped first, or it would match a member whose own id
    // is still 0. With ids 7, 0, 42, 9 and member 42 not ready, only seat index 2 sends a frame.
    if (ids[seat] == 0 || ids[seat] != UserPrefs::MemberInfo.Id || states[seat] != R::NOT_READY) continue;
    table_helpers::SendFrame(kWho, TableFrames::Ready(game.GameId, game.PlayerSeat));
  }
}

void MatchingScreen::OnLobbyChangeHandler() {
  // Other lobby messages are ignored; only the welcome means the player is back in the lobby.
  if (_removed || Lobby::currentLobby != static_cast<int>(COMMConstants::LobbyMessages::WELCOME_TO_LOBBY))
    return;
  LeaveForHome();
}

void MatchingScreen::LeaveForHome() {
  // The id is read and the leave frame sent before ResetValues, so neither depends on what the
  // reset leaves. An id of 0 means there is no table to leave.
  const int gameId = Game().GameId;
  if (gameId != 0) table_helpers::SendFrame(kWho, TableFrames::Leave(gameId, UserPrefs::MemberId()));
  UserPrefs::ResetValues();
  ChangeState(GameManager::GameState::GAMESELECTIONSCREEN);
}

void MatchingScreen::BackButtonClicked() {
  ClickSound();
  // One dialog at a time: further presses are dropped until an answer clears _diagBack.
  if (_diagBack.get()) return;
  using B = GenericDialogueBox::ButtonType;
  GenericDialogueBox* dialog =
      GenericDialogueBox::ShowLocalized("WARNING", "LEAVE_MATCHING_SCREEN", {B::YES, B::NO});
  if (!dialog) return;
  dialog->object().SetName("DialogueBox");
  _diagBack = dialog;
  dialog->YESClickEvent.Add([this](GenericDialogueBox&) {
    EventUtils::RegisterGameplayEvent("PlayerMatchingQuit", "");
    ClickSound();
    _diagBack = nullptr;
    LeaveForHome();
  });
  // Shared by No and the close button: input returns to the screen, and clearing the reference
  // lets a later back press open a new dialog.
  auto stay = [this](GenericDialogueBox&) {
    GameManager::EnableColliders(&object().Topmost(), true);
    _diagBack = nullptr;
  };
  dialog->NOClickEvent.Add(stay);
  // The dialog's close button raises the quit event.
  dialog->QuitClickEvent.Add(stay);
}

void MatchingScreen::LeaveButtonClicked() {
  EventUtils::RegisterGameplayEvent("MatchingLeave", "");
  SetActive(PlayAgainBtn, false);
  SetActive(LeaveBtn, false);
  LeaveForHome();
}

void MatchingScreen::PlayAgainButtonClicked() {
  EventUtils::RegisterGameplayEvent("PlayAgain", "");
  // Both buttons go before the frame is sent, so a second click cannot repeat it. This path
  // reports ready at the current table; joining a new one belongs to the PlayAgain flag.
  SetActive(PlayAgainBtn, false);
  SetActive(LeaveBtn, false);
  table_helpers::SendFrame(kWho, TableFrames::Ready(Game().GameId, Game().PlayerSeat));
  GameManager::EnableColliders(object().parent(), true);
}

platform::Routine MatchingScreen::CoinsAnimationRoutine() {
  // Set before the first wait, so a repeated seat message cannot charge the fee twice.
  if (_isCoinsAnimationPlayed) co_return;
  _isCoinsAnimationPlayed = true;
  SetActive(vsGO, false);
  if (platform::Label* starting = startingLbl.get()) {
    starting->object().SetActive(true);
    starting->SetText(platform::Localization::Get("Get_Ready"));
  }
  co_await platform::Seconds{0.5};
  // The four counts run side by side for one second. The fee is sent as they start, and the 1.5
  // second wait below lets them finish before the half-second fade. The whole takes about 2.5
  // seconds.
  if (PlayerProfileUIMatchingScreen* avatars = playerProfiles.get())
    for (int i = 0; i < 4; ++i)
      if (PlayerProfile* avatar = avatars->GetProfile(i))
        StartRoutine(CountDown(avatar->entryCostLabel, 1.0));
  // The fee frame goes out ahead of the member sync, so the request for fresh data follows the
  // payment.
  PayEntryFee();
  SyncMember();
  co_await platform::Seconds{1.5};
  co_await FadeOut(0.5);
  RemoveScreenAndStartGame();
}

platform::Routine MatchingScreen::CountDown(platform::Ref<platform::Label> label, double duration) {
  platform::Label* shown = label.get();
  if (!shown || shown->Text().empty()) co_return;
  // A text that cannot be read as an amount is left as it stands.
  const std::optional<std::int64_t> start = StringExt::ReadAmount(shown->Text());
  if (!start) co_return;
  auto value = static_cast<double>(*start);
  double t = 0;
  // A zero or negative duration gets a huge rate, so the count ends on the first frame that takes
  // any time.
  const double rate = duration > 0 ? 1.0 / duration : 1e9;
  while (t < 1) {
    co_await platform::Frames{1};
    // Looked up again after each frame, since the label may be destroyed during the wait.
    shown = label.get();
    if (!shown) co_return;
    t += platform::Time::deltaTime() * rate;
    // Each frame removes a share t of what is left, so the fall is not linear. From 500 with
    // frames of 0.1 and a duration of 1, it goes 450, 360, 252. Once t reaches 1 the whole rest is
    // removed, so the count ends on 0.
    value += (0 - value) * std::clamp(t, 0.0, 1.0);
    shown->SetText(StringExt::FormatAmount(static_cast<std::int64_t>(std::trunc(value))));
  }
}

platform::Routine MatchingScreen::FadeOut(double duration) {
  platform::Panel* panel = object().GetComponent<platform::Panel>();
  double elapsed = 0;
  // Without a panel the time still passes, so the start of the game is not hurried. A duration of
  // 0 skips the loop and with it the division.
  while (elapsed < duration) {
    co_await platform::Frames{1};
    elapsed += platform::Time::deltaTime();
    if (panel) panel->SetAlpha(static_cast<float>(1 - std::clamp(elapsed / duration, 0.0, 1.0)));
  }
}

void MatchingScreen::PayEntryFee() {
  const GameSettingsBO& settings = UserPrefs::GameSettings;
  int coins = settings.EntryFeeCoins;
  int crystals = settings.EntryFeeCrystals;
  int points = 0;
  // A league table pays by the league's own parameters, points included. Without them the table's
  // coins and crystals stay, with 0 points.
  if (settings.gameMode == Mode::LEAGUE) {
    if (const LeagueGameParameters* league = TableLeagueParameters()) {
      coins = league->coinsEntryFee;
      crystals = league->crystalsEntryFee;
      points = league->entryPoints;
    } else {
      platform::Console::Error(std::string(kWho) +
                               ": a league table without the league's fees; paying the table's");
    }
  }
  table_helpers::SendFrame(
      kWho, TableFrames::EntryFee(Game().GameId, UserPrefs::MemberId(), coins, crystals, points));
  const std::string roomType = RoomType();
  using Source = AppEventsManager::EventSource;
  if (crystals > 0)
    AppEventsManager::SendCrystalSink(settings.EntryFeeCrystals, Source::Game_Entry, roomType, "");
  if (coins > 0) AppEventsManager::SendCoinsSink(settings.EntryFeeCoins, Source::Game_Entry, roomType, "");
}

void MatchingScreen::SpendBooster() {
  const GameSettingsBO& settings = UserPrefs::GameSettings;
  const auto& items = UserPrefs::Closet.ClosetItems;
  // Rotating games spend no booster, and neither does a player whose closet is empty or lacks the
  // equipped item.
  if (!items || items->empty() || settings.gameMode == Mode::ROTATING) return;
  const auto worn = std::find_if(
      items->begin(), items->end(),
      [wanted = settings.equipSheeshaID](const ClosetItemsBO& item) { return item.ProductId == wanted; });
  if (worn == items->end()) return;
  GAManager::ResourceEvent(platform::ResourceFlowType::Sink, "Boosters", 1, "Used",
                           "Booster_" + std::to_string(worn->ProductId));
  const CurrentGameBO& game = Game();
  // The item is found by ProductId, but the frame names it by its own Id, along with the matching
  // XP and coins boosts.
  table_helpers::SendFrame(
      kWho, TableFrames::BoosterUsed(game.GameId, UserPrefs::MemberId(), game.PlayerSeat, worn->Id,
                                     worn->BoostData.MatchingXP, worn->BoostData.MatchingCoins));
  // Comes last, after the event and the frame have read what they need from the worn item.
  GameManager::UnEquipSheesha(false);
}

void MatchingScreen::RemoveScreenAndStartGame() {
  // The new hand is asked for first, and the booster is then reported against the same game id.
  table_helpers::SendFrame(kWho, TableFrames::NewHand(Game().GameId));
  SpendBooster();
  if (GameDataRequests* requests = GameDataRequests::Instance()) requests->LivesUpdate(true);
  if (UserPrefs::MemberInfo.GamesStarted == 0) EventUtils::RegisterGameplayEvent("FIRST_GAME_STARTED", "");
  AppEventsManager::SendStartGame(RoomType());
  SyncMember();
  // The parent's colliders are restored while this object still hangs under it; Remove has to stay
  // the final step.
  GameManager::EnableColliders(object().parent(), true);
  Remove();
}

// AfterGameOver is registered with the layout's references, so a layout can choose that variant.
// PlayAgain is not in the list and has to be set from code.
REGISTER_COMPONENT(MatchingScreen, BackBtn, PlayAgainBtn, LeaveBtn, Title, TableName, entryFeeGameobject,
                   entryFeeTitleLabel, entryFeeLabel, entryFeeSprite, entryFeeCrystalGO, entryFeeCrystalLabel,
                   gamePrizeTitleLabel, gamePrizeLabel, prizeSprite, gamePrizeCrystalGO,
                   gamePrizeCrystalLabel, startingLbl, vsGO, TipsLbl, leagueLabel, leagueWinLbl,
                   leagueLoseLbl, playerProfiles, AfterGameOver);

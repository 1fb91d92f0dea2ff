/*
 * Drives the screen shown when a card-table game ends: it leaves the game on the server, decides
 * whether to offer a retry, and routes each button of the view to its next destination. Clicks
 * first disable the screen's colliders, then play-again and leave pass through a chest offer
 * before a continuation replaces the screen or changes the game state. The retry button goes
 * either through a rewarded video or straight to a server post, and both end in one routine that
 * reloads the member and shows what was granted. State is passed around through static members of
 * UserPrefs, Lobby and FriendlyScreen, so values the next screen needs are set before this object
 * is destroyed.
 */
#include "table_room/GameOverScreenController.h"

#include <array>
#include <string>

#include "core/EventUtils.h"
#include "core/GameManager.h"
#include "core/UserPrefs.h"
#include "core/links/Link.h"
#include "core/overlays/PopupManager.h"
#include "core/protocol/Constants.h"
#include "core/records/GameRecords.h"
#include "modes/FriendlyScreen.h"
#include "modes/links/ModesLink.h"
#include "net/rest/NetworkManager.h"
#include "net/services/GameDataRequests.h"
#include "platform/crypto/Random.h"
#include "platform/engine/Console.h"
#include "platform/engine/Registry.h"
#include "platform/engine/Resources.h"
#include "platform/engine/Scene.h"
#include "platform/engine/SceneObject.h"
#include "services/AdsManager.h"
#include "services/AppEventsManager.h"
#include "services/GAManager.h"
#include "services/RateAppManager.h"
#include "services/RemoteConfigurationManager.h"
#include "social/VoiceChatManager.h"
#include "table/GamePlay.h"
#include "table/Lobby.h"
#include "table/TableFrames.h"
#include "table/TableHelpers.h"
#include "table_room/GameOverScreenView.h"
#include "table_room/MatchingScreen.h"
#include "ui/dialogs/GenericDialogueBox.h"

namespace {

constexpr std::string_view kWho = "GameOverScreenController";
using Mode = GameSettingsBO::GAME_MODE;
using Type = GameSettingsBO::GAMETYPE;
using State = GameManager::GameState;

void ChangeState(State state) {
  if (GameManager* manager = GameManager::Instance()) manager->ChangeState(state);
}

// Looks the panel up on each call instead of caching it. The result can be null, so callers have
// to check it.
GamePlay* TableController() {
  platform::SceneObject* panel = platform::Scene::Find("GamePanel");
  GamePlay* play = panel ? panel->GetComponent<GamePlay>() : nullptr;
  if (!play) platform::Console::Warning("GameOverScreenController: no table controller on \"GamePanel\"");
  return play;
}

// The table controller ends the finished game's queue so the next game starts from a clean one.
void EndTableQueue() {
  if (GamePlay* play = TableController()) {
    play->PlayAgain();
    play->ClearQueue();
  }
  // Static, so it runs even when no table controller was found.
  GamePlay::ConsumeMsg();
}

// Searches this object's own tree first and falls back to the whole scene. A null result means the
// next screen has no parent to open under.
platform::SceneObject* FrontUIRoot(platform::SceneObject& from) {
  platform::SceneObject* front = from.Topmost().Find("FrontUIRoot");
  if (!front) front = platform::Scene::Find("FrontUIRoot");
  if (!front)
    platform::Console::Warning("GameOverScreenController: no \"FrontUIRoot\" to open the next screen under");
  return front;
}

bool CasualOrVip() {
  const Mode mode = UserPrefs::GameSettings.gameMode;
  return mode == Mode::CASUAL || mode == Mode::VIP;
}

// These are static Lobby fields, so they outlive this screen. The host id is read at the moment of
// the call, from seat 0 of the live game.
void AcceptHostInvitations() {
  Lobby::AUTO_ACCEPT = true;
  Lobby::AUTO_ACCEPT_HOST = GameOverScreenController::GetHostId();
}

void ReturnHomeHostGone() {
  ChangeState(State::GAMESELECTIONSCREEN);
  Lobby::AUTO_ACCEPT = false;
}

}  // namespace

// Picks the retry offer for casual and VIP games; other modes return the default offer without
// drawing. The drawn number is compared strictly with a configured chance: with a chance of 30, a
// draw of 29 qualifies and a draw of 30 does not. A win is checked against the double-reward
// chance, a loss against the reimburse chance. The draw is passed in as a function, so the rule
// itself holds no randomness.
GameOverScreenController::RetryOffer GameOverScreenController::DecideRetry(const std::function<int()>& draw) {
  RetryOffer offer;
  if (!CasualOrVip()) return offer;
  const MemberBO& member = UserPrefs::MemberInfo;
  const bool won = UserPrefs::LiveGame().GameOverSheet.isWIN;
  // Subscription matters only after a loss; after a win a subscriber depends on the video like
  // everyone else.
  const bool subscriber = !won && (member.PremiumSubscriptionActive || member.isPremium);
  const int r = draw();
  // After a loss, a player with subscription retries left gets no video, which matches RetryClick
  // sending that player straight to the server instead.
  const bool qualifies =
      won ? r < RemoteConfigurationManager::RV_DOUBLE_REWARD_CHANCE
          : r < RemoteConfigurationManager::RV_REIMBURSE_CHANCE && member.PremiumSubscriptionRetryCount <= 0;
  offer.video = qualifies && AdsManager::IsAdsAvailable();
  offer.showRetry = subscriber || offer.video;
  return offer;
}

void GameOverScreenController::Start() {
  SendGameEndEvents("GameEnded");
  // A guest in a friends game starts accepting the host's invitations as soon as the game ends,
  // before pressing any button.
  if (UserPrefs::GameSettings.gameMode == Mode::FRIENDS && GetHostId() != UserPrefs::MemberId()) {
    AcceptHostInvitations();
    FriendlyScreen::VOICE_CHAT_ENABLED = false;
  }
  const RetryOffer offer = DecideRetry([] { return static_cast<int>(platform::RandomInt(0, 99)); });
  GameOverScreenView* view = _view.get();
  if (!view) {
    platform::Console::Error("GameOverScreenController: no view set in the layout");
  } else {
    view->Initialize(false, UserPrefs::LiveGame().GameOverSheet.isWIN, offer.showRetry);
    view->OnPlayAgainClickedEvent.Add([this](GameOverScreenView& v) { ProcessPlayAgainClick(v); });
    view->OnLeaveClickedEvent.Add([this](GameOverScreenView& v) { ProcessLeaveClick(v); });
    view->OnOkClickedEvent.Add([this](GameOverScreenView& v) { ProcessOkClick(v); });
    view->OnRetryClickedEvent.Add([this](GameOverScreenView& v) { RetryClick(v); });
    view->UpdateRetryBtnLabel();
    if (offer.video) view->EnableRVRetryButton(false);
  }
  if (UserPrefs::MemberInfo.GamesStarted == 0) EventUtils::RegisterGameplayEvent("FIRT_GAME_END", "");
  if (GameDataRequests* requests = GameDataRequests::Instance()) requests->SyncMemberData(true, true);
  AppEventsManager::SendGameOver();
  GAManager::AttributionEvent(GAManager::AttributionEventsDescription::ATTRIBUTION_EVENT_GAME_END);
  // Runs alongside the screen; Start does not wait for it.
  StartRoutine(RateAppWait());
}

// The ads event is static and outlives this object, so a subscription still pending has to be
// removed here.
void GameOverScreenController::OnDestroy() {
  if (_adsFinishedToken) AdsManager::AdsFinished.Remove(*_adsFinishedToken);
  _adsFinishedToken.reset();
}

platform::Routine GameOverScreenController::RateAppWait() {
  co_await platform::Seconds{5};
  CheckRateAppState(nullptr);
}

// A game id of 0 means there is no game to leave, so no frame is sent, but the gameplay event is
// still recorded.
void GameOverScreenController::SendGameEndEvents(const char* eventName) {
  const int gameId = UserPrefs::CurrentGameId();
  if (gameId != 0) table_helpers::SendFrame(kWho, TableFrames::Leave(gameId, UserPrefs::MemberId()));
  EventUtils::RegisterGameplayEvent(eventName, "");
}

// The member in seat 0 counts as the host; the friends flow relies on this to tell host from
// guest.
int GameOverScreenController::GetHostId() {
  return UserPrefs::LiveGame().CurrentMembersDetail.Seat0MemberInfo.Id;
}

// Stops further clicks while an action is under way. SendRetry turns the colliders back on,
// because after a retry the player stays on this screen.
void GameOverScreenController::MakeInert() {
  GameManager::EnableColliders(&object(), false);
}

void GameOverScreenController::EnableParentColliders(bool enabled) {
  GameManager::EnableColliders(object().parent(), enabled);
}

void GameOverScreenController::ProcessPlayAgainClick(GameOverScreenView& /*sender*/) {
  MakeInert();
  SendGameEndEvents("PlayAgain");
  // The overload without arguments does the actual work and runs as the continuation, once the
  // chest offer is over or was skipped.
  CheckChestAvailability([this] { ProcessPlayAgainClick(); });
}

// Ends the old game's queue and resets its values before opening the next room. Friend games
// return to the friendly room, other types go to matching. This screen is destroyed even if the
// room failed to open, with a warning as the only trace.
void GameOverScreenController::ProcessPlayAgainClick() {
  EndTableQueue();
  UserPrefs::ResetPlayAgainValues();
  platform::SceneObject* front = FrontUIRoot(object());
  if (UserPrefs::GameSettings.gameType != Type::FRIEND_GAME) {
    if (GamePlay* play = TableController()) {
      play->ResetPlayersKolvisaSign();
      play->ResetChatCooldown();
    }
    platform::SceneObject* room =
        front ? platform::Resources::Instantiate("GamePlay/MatchingScreen", front) : nullptr;
    if (MatchingScreen* matching = room ? room->GetComponent<MatchingScreen>() : nullptr)
      matching->PlayAgain = true;
    else
      platform::Console::Warning("GameOverScreenController: the waiting room did not open");
  } else if (!front || !platform::Resources::Instantiate("MenusPrefab/FriendlyScreen", front)) {
    platform::Console::Warning("GameOverScreenController: the friendly room did not open");
  }
  EnableParentColliders(true);
  platform::Destroy(&object());
}

void GameOverScreenController::ProcessLeaveClick(GameOverScreenView& /*sender*/) {
  MakeInert();
  SendGameEndEvents("GameOverQuit");
  // The continuation captures nothing because the argument-less overload is static, so it does not
  // depend on this object.
  CheckChestAvailability([] { ProcessLeaveClick(); });
}

void GameOverScreenController::ProcessLeaveClick() {
  const Type type = UserPrefs::GameSettings.gameType;
  // Set before the state change, so the flag is already in place when the selection screen comes
  // up.
  if (type == Type::PLAY_GAME || type == Type::PREMIUM_PLAY) UserPrefs::forceOpenRoomSel = true;
  ChangeState(State::GAMESELECTIONSCREEN);
}

void GameOverScreenController::ProcessOkClick(GameOverScreenView& /*sender*/) {
  MakeInert();
  // League, rotating and friends games go directly to their own destination; the remaining modes
  // pass through the chest offer first.
  switch (UserPrefs::GameSettings.gameMode) {
    case Mode::LEAGUE:
      OkLeagueClicked();
      break;
    case Mode::ROTATING:
      OKRotatingClicked();
      break;
    case Mode::FRIENDS:
      OKFriendsClicked();
      break;
    case Mode::CASUAL:
    case Mode::VIP:
    case Mode::NONE:
      ProcessContinue();
      break;
  }
}

void GameOverScreenController::ProcessContinue() {
  MakeInert();
  CheckChestAvailability([] { ProcessLeaveClick(); });
}

void GameOverScreenController::OkLeagueClicked() {
  GAManager::DesignEvent("GUI:GameSelectionScreen:LeagueScreen");
  GameSettingsBO& settings = UserPrefs::GameSettings;
  settings.gameMode = Mode::LEAGUE;
  settings.gameType = Type::LEAGUE_GAME;
  // Without league data the current theme is kept.
  if (UserPrefs::GameData.League) settings.ThemeID = UserPrefs::GameData.League->ThemeID;
  ChangeState(State::GAME_SELECTION_LEAGUE);
}

void GameOverScreenController::OKRotatingClicked() {
  GAManager::DesignEvent("GUI:GamePlay:GameOverScreen:LeaveBtn");
  UserPrefs::ResetValues();
  ChangeState(State::GAMESELECTIONSCREENROTATING);
}

// Returns the players of a friends game to the friendly room. The host gets the last game's player
// ids for inviting them again, while a guest waits for the host or is told that the host left.
void GameOverScreenController::OKFriendsClicked() {
  GAManager::DesignEvent("GUI:GamePlay:GameOverScreen:FriendsMode:OKBtn");
  EndTableQueue();
  RemoveKivrasPlayAgain();
  platform::SceneObject* front = FrontUIRoot(object());
  platform::SceneObject* room =
      front ? platform::Resources::Instantiate("MenusPrefab/FriendlyScreen", front) : nullptr;
  if (!room) platform::Console::Warning("GameOverScreenController: the friendly room did not open");
  EnableParentColliders(true);
  // Copied after RemoveKivrasPlayAgain, so seats vacated there have already been reset to -1.
  const std::array<int, 4> ids = UserPrefs::LiveGame().PlayerState.GetPlayersIds();
  if (VoiceChatManager* voice = VoiceChatManager::Instance()) voice->Shutdown();
  if (GetHostId() == UserPrefs::MemberId()) {
    FriendlyScreen::LastGameIds = ids;
    FriendlyScreen::inviteFrindsFromLastGame = true;
  } else {
    // Takes back the enabling above: a guest can only wait here.
    EnableParentColliders(false);
    platform::SceneObject* waiting = room ? room->Find("WaitingOtherPlayers") : nullptr;
    if (waiting) waiting->SetActive(true);
    AcceptHostInvitations();
    // -1 is the value of an emptied seat, so an empty first seat is taken to mean that the host is
    // gone.
    if (ids[0] == -1) {
      if (GenericDialogueBox* dialog =
              GenericDialogueBox::ShowLocalized("INFO", "HOST_LEFT", {GenericDialogueBox::ButtonType::OK})) {
        dialog->object().SetName("DialogueBox");
        // The handler captures nothing, since this screen is destroyed below, before the player
        // answers the dialog.
        dialog->OKClickEvent.Add([](GenericDialogueBox& box) { HostLeft(box); });
      } else {
        // Without the dialog the player would wait for a host who is gone.
        ReturnHomeHostGone();
      }
      if (waiting) waiting->SetActive(false);
    }
  }
  platform::Destroy(&object());
}

// Frees each occupied seat held by a computer player, in the local state and through KickPlayer on
// the server. The arrays hold pointers, so the loop writes directly into the live player state.
void GameOverScreenController::RemoveKivrasPlayAgain() {
  PlayerStateBO& state = UserPrefs::LiveGame().PlayerState;
  const std::array<bool*, 4> seats{&state.Seat0State, &state.Seat1State, &state.Seat2State,
                                   &state.Seat3State};
  const std::array<int*, 4> players{&state.Player0ID, &state.Player1ID, &state.Player2ID, &state.Player3ID};
  const std::array<int*, 4> previous{&state.PreviousPlayer0ID, &state.PreviousPlayer1ID,
                                     &state.PreviousPlayer2ID, &state.PreviousPlayer3ID};
  for (int seat = 0; seat < 4; ++seat) {
    if (!*seats[seat] || *players[seat] != kComputerPlayerId) continue;
    *seats[seat] = false;
    *players[seat] = -1;
    *previous[seat] = -1;
    KickPlayer(seat);
  }
}

void GameOverScreenController::KickPlayer(int seat) {
  // Each client clears its own state, but only the one in seat 0 sends the frame, so the server
  // does not get the same request from several players.
  if (UserPrefs::LiveGame().PlayerSeat != 0) return;
  table_helpers::SendFrame(kWho, TableFrames::EmptySeat(UserPrefs::GameSettings.GameId, seat));
}

void GameOverScreenController::HostLeft(GenericDialogueBox& /*dialog*/) {
  ReturnHomeHostGone();
}

bool GameOverScreenController::CanShowChest() {
  return UserPrefs::ShouldShowAdsAfterGame && AdsManager::IsAdsAvailable() &&
         UserPrefs::GameSettings.gameMode != Mode::ROTATING;
}

// Runs the continuation at once if no chest can be shown or the offer fails to open. Otherwise the
// chest screen receives it as a callback.
void GameOverScreenController::CheckChestAvailability(const std::function<void()>& next) {
  if (!CanShowChest()) {
    next();
    return;
  }
  PopupManager* popups = PopupManager::Instance();
  if (popups) popups->ShowLoadingScreen();
  if (popups) popups->HideLoadingScreen();
  // An unset chest type falls back to the after-game placement; only "booster" selects the other
  // one.
  const AdsPlacement placement =
      UserPrefs::ChestTypeToShow.value_or("") == "booster" ? AdsPlacement::booster : AdsPlacement::afterGame;
  const platform::Ref<GameOverScreenController> self(this);
  // The continuation may hold a raw pointer to this screen, so it is skipped if the screen was
  // destroyed or marked for it while the chest was open.
  auto whileShown = [self, next] {
    if (self && !self->IsMarkedForDestroy()) next();
  };
  const bool opened =
      Link<ModesLink>::Ask("OpenChestReward", "the after-game chest offer", false,
                           [&](ModesLink& modes) { return modes.OpenChestReward(placement, whileShown); });
  // An offer that cannot open must not strand the player on an inert screen.
  if (!opened) next();
}

// A win, or a loss with no subscription retries left, leads to a rewarded video. A loss with, say,
// 2 retries left skips the video and posts the retry immediately.
void GameOverScreenController::RetryClick(GameOverScreenView& /*sender*/) {
  const bool won = UserPrefs::LiveGame().GameOverSheet.isWIN;
  if (won || UserPrefs::MemberInfo.PremiumSubscriptionRetryCount <= 0) {
    AdsManager::ShowRV(AdsManager::Placement::reimburse, 0);
    // Drops the subscription of an earlier click, so one finished video does not start two
    // retries.
    if (_adsFinishedToken) AdsManager::AdsFinished.Remove(*_adsFinishedToken);
    _adsFinishedToken = AdsManager::AdsFinished.Add([ref = platform::Ref<GameOverScreenController>(this)] {
      if (GameOverScreenController* self = ref.get()) self->AdsCallBackFinished();
    });
    GAManager::DesignEvent("RV:Reimburse:Clicked");
    return;
  }
  MakeInert();
  GAManager::DesignEvent("Subscriber:Retry");
  StartRoutine(SendRetry(true));
}

void GameOverScreenController::AdsCallBackFinished() {
  // Unsubscribes first, so a later video shown for another purpose does not trigger a second
  // retry.
  if (_adsFinishedToken) AdsManager::AdsFinished.Remove(*_adsFinishedToken);
  _adsFinishedToken.reset();
  GAManager::DesignEvent("RV:Reimburse:Show:Success");
  StartRoutine(SendRetry(false));
}

// Posts the retry, reloads the member, then restores the screen and shows the reward. The outcome
// is read from the LastRetry fields of UserPrefs, not from the request's return value, so they are
// cleared before posting.
platform::Routine GameOverScreenController::SendRetry(bool isVip) {
  UserPrefs::LastRetryResponsed = false;
  UserPrefs::LastRetryResponse.reset();
  platform::SceneObject* loader = platform::Resources::Instantiate("MenusPrefab/Loader", object().parent());
  // The loader sits under the parent and may disappear during the waits below, so it is tracked by
  // reference and checked before being destroyed.
  const platform::Ref<platform::SceneObject> loaderRef(loader);
  const int memberId = UserPrefs::MemberInfo.Id;
  const int gameId = UserPrefs::GameSettings.GameId;
  const std::string url =
      Constants::Address(Constants::SUBSCRIBER_RETRY.path, memberId, gameId, isVip ? "True" : "False");
  // One attempt of the REST client per post: this loop is the only repeat, and an answered post
  // (granted or not) is never sent again.
  for (int i = 0; i < kRetryPosts; ++i) {
    // Cleared for each attempt, so the result of the previous one is not mistaken for a new
    // answer.
    UserPrefs::LastRetryResponsed = false;
    UserPrefs::LastRetryFailed = false;
    co_await NetworkManager::PostRequest(std::string(), url, Constants::SUBSCRIBER_RETRY.kind,
                                         Constants::SUBSCRIBER_RETRY.securityHeader,
                                         NetworkManager::MAX_RETRY, Constants::SUBSCRIBER_RETRY.timeoutTimer);
    if (UserPrefs::LastRetryResponsed && !UserPrefs::LastRetryFailed) break;
  }
  // Awaited before the label is refreshed, so the button reflects the member data after the retry.
  co_await NetworkManager::Request(Constants::GET_MEMBER_BY_ID, memberId, "True", "True", "Private", "True",
                                   "True");
  // Done before the result is examined, so the screen becomes usable again even when nothing was
  // granted.
  GameManager::EnableColliders(&object(), true);
  GameOverScreenView* view = _view.get();
  if (view) view->UpdateRetryBtnLabel();
  // After a win the reward can be claimed this way only once.
  if (view && UserPrefs::LiveGame().GameOverSheet.isWIN) view->DisableRetryButton();
  if (platform::SceneObject* shown = loaderRef.get()) platform::Destroy(shown);
  // No response or a nonzero status means nothing was granted, so no popup opens.
  if (!UserPrefs::LastRetryResponse || UserPrefs::LastRetryResponse->Status != 0) co_return;
  const RetryResponseBO granted = *UserPrefs::LastRetryResponse;
  if (!isVip) GAManager::DesignEvent("RV:Reimburse:Received");
  Link<ModesLink>::Call("OpenMultipleRewardPopup", "the refund popup", [&](ModesLink& modes) {
    modes.OpenMultipleRewardPopup("refund_popup_title", granted.Coins, granted.Crystals, granted.ProductId, 1,
                                  0);
  });
}

// Developer mode asks for a rating whatever the result. Otherwise only a win does, and a loss goes
// straight to the continuation, which may be empty, as it is when called from RateAppWait.
void GameOverScreenController::CheckRateAppState(const std::function<void()>& next) {
  using Condition = RateAppManager::RateAppCondition;
  if (GameManager::isDevMode()) {
    RateAppManager::SendAppRateRequest(Condition::DeveloperMode, next);
  } else if (!UserPrefs::LiveGame().GameOverSheet.isWIN) {
    if (next) next();
  } else {
    RateAppManager::SendAppRateRequest(Condition::WinThreeGamesSinceInstalled, next);
  }
}

REGISTER_COMPONENT(GameOverScreenController, _view);

// Start-up, screen states and the session event.
#include "core/GameManager.h"

#include <array>
#include <chrono>

#include "core/BackKeyTarget.h"
#include "core/SoundManager.h"
#include "core/UserPrefs.h"
#include "core/links/DialogsLink.h"
#include "core/links/Link.h"
#include "core/links/NetworkLink.h"
#include "core/links/ScreensLink.h"
#include "core/links/ServicesLink.h"
#include "core/links/SocialLink.h"
#include "core/records/RoomRecords.h"
#include "platform/engine/Clock.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Input.h"
#include "platform/engine/Registry.h"
#include "platform/settings/Settings.h"
#include "platform/vendor/Analytics.h"
#include "platform/vendor/HelpDesk.h"
#include "platform/vendor/Vendor.h"

namespace {

// Keep the size in step with the rows: an extra row does not compile, and a missing one would
// leave an entry with a null name that GameStateName could turn into a string.
constexpr std::array<std::pair<GameManager::GameState, const char*>, 12> kStateNames{{
    {GameManager::GameState::NONE, "NONE"},
    {GameManager::GameState::SPLASHSCREEN, "SPLASHSCREEN"},
    {GameManager::GameState::LOGINSCREEN, "LOGINSCREEN"},
    {GameManager::GameState::GAMESELECTIONSCREEN, "GAMESELECTIONSCREEN"},
    {GameManager::GameState::GAMESELECTIONSCREENROTATING, "GAMESELECTIONSCREENROTATING"},
    {GameManager::GameState::BACKGROUNDSELECTIONSCREEN, "BACKGROUNDSELECTIONSCREEN"},
    {GameManager::GameState::NEWGAMESETTING, "NEWGAMESETTING"},
    {GameManager::GameState::GAMEPLAYSCCREEN, "GAMEPLAYSCCREEN"},
    {GameManager::GameState::GAMESEATSCREEN, "GAMESEATSCREEN"},
    {GameManager::GameState::LOADING, "LOADING"},
    {GameManager::GameState::GAME_SELECTION_LEAGUE, "GAME_SELECTION_LEAGUE"},
    {GameManager::GameState::ROOMSELECTIONSCREEN, "ROOMSELECTIONSCREEN"},
}};

}  // namespace

// Searches the table in order. A state without a row comes back as its number, so a log line still
// identifies it.
std::string GameStateName(GameManager::GameState state) {
  for (const auto& [value, name] : kStateNames) {
    if (value == state) return name;
  }
  return std::to_string(static_cast<int>(state));
}

// Raises the event each time the mode is set to true, even if it was on already. Switching it off
// raises nothing.
void GameManager::SetIsDevMode(bool value) {
  _isDevMode = value;
  if (value && OnEnterDebugMode.HasSubscribers()) OnEnterDebugMode.Raise();
}

// Both fields are updated before the event, so a subscriber can read where the game came from and
// where it is now. Changing to the current state makes the two equal and still raises the event.
void GameManager::ChangeState(GameState gameState) {
  previousGameState = currentGameState;
  currentGameState = gameState;
  if (OnGameStateChange.HasSubscribers()) OnGameStateChange.Raise();
}

// There is no check for an unchanged state: two clicks in a row set the same value, and each must
// raise the event to be heard.
void GameManager::ChangeState(SoundState soundState) {
  currentSoundState = soundState;
  OnSoundStateChange.Raise();
}

void GameManager::PlayClickSound() {
  ChangeSoundState(SoundState::BUTTONCLICKSOUND);
}

// Callers need no manager at hand. Without one the sound is dropped quietly.
void GameManager::ChangeSoundState(SoundState soundState) {
  if (GameManager* manager = Instance()) manager->ChangeState(soundState);
}

// The screen changes first, so subscribers to the sound event already see the new screen state.
void GameManager::ChangeState(GameState gameState, SoundState soundState) {
  ChangeState(gameState);
  ChangeState(soundState);
}

// Unlike ChangeState, this leaves previousGameState alone, so the state remembered there survives
// the switch.
void GameManager::SetCurrentGameState(GameState gameState) {
  currentGameState = gameState;
  OnGameStateChange.Raise();
}

// Bets of 7 to 12 and a pass, given as -1, have a sound; other amounts change nothing.
void GameManager::UserBetted(int BetAmount) {
  if (BetAmount >= 7 && BetAmount <= 12) {
    // Relies on the six bet sounds being consecutive in the enum, starting at BET_7. A bet of 9
    // gives BET_7 plus 2.
    ChangeState(static_cast<SoundState>(static_cast<int>(SoundState::BET_7) + BetAmount - 7));
  } else if (BetAmount == -1) {
    ChangeState(SoundState::PASS);
  }
}

void GameManager::PlayIntroVideo(std::function<void()> onStart, std::function<void()> onComplete,
                                 std::string_view videoClip) {
  Link<DialogsLink>::Call("PlayIntroVideo", "the video " + std::string(videoClip), [&](DialogsLink& dialogs) {
    dialogs.PlayIntroVideo(object(), videoClip, std::move(onStart), std::move(onComplete));
  });
}

// The file must be loaded first, as it fills the fields read below. Version 2.5 with build 31
// would read "V2.5 B31".
void GameManager::SetupVersion() {
  AppVersionBO::LoadFromFile();
  BuildVersion = "V" + AppVersionBO::CURRENT_VERSION + " B" + AppVersionBO::CURRENT_BUILD;
}

// Gives the account label sent with the login event. Several numbers share a label, so the number
// cannot be recovered from it.
std::string GameManager::AccountTypeName(int accountType) {
  switch (accountType) {
    case 1:
      return "kolvisa_account";
    case 2:
    case 3:
      return "facebook";
    case 4:
    case 5:
      return "guest";
    default:
      return "Unknown";
  }
}

void GameManager::Awake() {
  SingletonBase::Awake();
  // A duplicate stops here, so it does not reset the preferences that the first manager already
  // uses.
  if (IsDuplicate()) return;
  if (auto analytics = platform::Vendor<platform::Analytics>::Get()) analytics->Initialize();
  UserPrefs::InitDefaultValues();
}

// Clears the stored and in-memory member data, then signs out of the connected services, and
// changes the screen last. Subscribers to the state change therefore find the records already
// reset.
void GameManager::Logout() {
  UserPrefs::LogInApproved = 0;
  UserPrefs::Delete();
  UserPrefs::GameData = GameDataTypeBO();
  UserPrefs::MasterLeague.reset();
  UserPrefs::CountryLeague.reset();
  UserPrefs::LeaderBoardFriends.reset();
  UserPrefs::CurrentLeague.reset();
  UserPrefs::LeaderBoardUser.reset();
  UserPrefs::ResetPlayerState();
  UserPrefs::ReLogged = true;
  Link<NetworkLink>::Call("ClearPromoDeals", "the promotion list stays",
                          [](NetworkLink& network) { network.ClearPromoDeals(); });
  Link<NetworkLink>::Call("SignOutGameSocket", "the game socket stays open",
                          [](NetworkLink& network) { network.SignOutGameSocket(); });
  HelpDeskLogOut();
  Link<SocialLink>::Call("ChatLogout", "the chat channel stays signed in",
                         [](SocialLink& social) { social.ChatLogout(); });
  Link<NetworkLink>::Call("SignOutServices", "the services websocket and its token stay",
                          [](NetworkLink& network) { network.SignOutServices(); });
  ChangeState(GameState::LOGINSCREEN);
}

// Runs the start-up steps in a fixed order: settings first, then the stored preferences, then the
// choice of screen that depends on them. A duplicate does none of this.
void GameManager::Start() {
  if (IsDuplicate()) return;
  platform::Input::SetMultiTouchEnabled(false);
  // Numbers and dates are always written and read in the invariant form here; there is no
  // thread culture to set.
  // The splash screen's switch is not reachable here; a developer's machine says so in its settings.
  SetIsDevMode(startInDevMode || platform::Settings::Int("DeveloperMode") == 1);
  InstallHelpDesk();
  SetupVersion();
  platform::Application::SetTargetFrameRate(30);
  platform::Application::SetSleepTimeout(platform::Application::kNeverSleep);
  // Must come before the lines below, which read the language and the member id.
  UserPrefs::Load();
  // Any language other than Arabic is reported as EN, including one not chosen yet.
  SendDesignEvent(UserPrefs::LangType == UserPrefs::LangTypeEnum::AR ? "APP:Started:AR" : "APP:Started:EN");
  // The stored id fills the gap when the member record has none, so requests that take the id from
  // the record name the right member.
  if (UserPrefs::MemberId() != 0 && UserPrefs::MemberInfo.Id == 0) {
    UserPrefs::MemberInfo.Id = UserPrefs::MemberId();
    addDataToString("[GAMEMANAGER] memberid and memberinfo are desyncronized", false);
  }
  if (SoundManager* sound = SoundManager::Instance()) sound->StartVolume();

  // The tutorial starts only on the way to the home screen, not when the login screen is shown.
  if (MakeStartDecision()) {
    Link<ScreensLink>::Call("TutorialStart", "the tutorial's start",
                            [this](ScreensLink& screens) { StartRoutine(screens.TutorialStart()); });
  }
  // Started on both paths; the routine does its own waiting, so start-up is not held up.
  StartRoutine(StartGDPRPopup());
  Link<ServicesLink>::Call("SendAppOpen", "the app-open event",
                           [](ServicesLink& services) { services.SendAppOpen(); });
}

// Goes to the home screen only when the login was approved and a member id is stored, and returns
// true then. Otherwise the approval is cleared, so an approval without a member does not linger,
// and the login screen is shown.
bool GameManager::MakeStartDecision() {
  if (UserPrefs::LogInApproved == 1 && UserPrefs::MemberId() != 0) {
    ChangeState(GameState::GAMESELECTIONSCREEN);
    const std::string account = AccountTypeName(static_cast<int>(UserPrefs::MemberInfo.accountType));
    const std::string memberId = std::to_string(UserPrefs::MemberId());
    Link<ServicesLink>::Call("SendLogin", "the login event",
                             [&](ServicesLink& services) { services.SendLogin(account, memberId); });
    return true;
  }
  UserPrefs::LogInApproved = 0;
  ChangeState(GameState::LOGINSCREEN);
  return false;
}

// Passes the back key through a chain of checks, where the first one that applies ends the
// handling. The exit question comes last.
void GameManager::Update() {
  if (!platform::Input::GetKeyDown(platform::KeyCode::Escape)) return;
  // A screen, popup or dialog open above the home screen answers the key itself; the question
  // to leave the game belongs to the home screen alone.
  if (BackKeyTarget::Press()) return;
  if (currentGameState != GameState::GAMESELECTIONSCREEN) return;
  // One exit dialog at a time: a second press is ignored while the first is up, but a dialog
  // already marked for destruction counts as gone.
  if (quitDiag && !quitDiag->IsMarkedForDestroy()) return;
  // If no dialog could be opened the result is null, and the next press asks again.
  quitDiag = Link<DialogsLink>::Ask<platform::SceneObject*>(
      "ShowExitDialog", "the exit dialog", nullptr,
      [](DialogsLink& dialogs) { return dialogs.ShowExitDialog([] { platform::Application::Quit(); }); });
}

void GameManager::OnApplicationPause(bool paused) {
  if (paused) return;
  const auto now = std::chrono::time_point_cast<std::chrono::milliseconds>(platform::Clock::LocalNow());
  // The minimum date stands for no event sent yet. After an event at 10:00, a return at 10:15
  // sends nothing and one at 10:21 sends another; exactly 20 minutes is still too early.
  if (loggedInEventTimestamp == MinimumDateTime || now - loggedInEventTimestamp > std::chrono::minutes(20)) {
    StartRoutine(SendSessionEvent());
  }
}

// Looks again every frame until the remote configuration is ready and a language is chosen, and
// only then asks for the consent check. There is no time limit on the wait.
platform::Routine GameManager::StartGDPRPopup() {
  const auto remoteConfigReady = [] {
    // The false is the answer while the services cannot be reached, so the wait goes on instead of
    // ending early.
    return Link<ServicesLink>::Ask("RemoteConfigInitialized", "the consent check's wait", false,
                                   [](ServicesLink& services) { return services.RemoteConfigInitialized(); });
  };
  while (!remoteConfigReady() || UserPrefs::LangType == UserPrefs::LangTypeEnum::None) {
    co_await platform::Frames{1};
  }
  Link<ServicesLink>::Call("CheckConsentPopup", "the consent check",
                           [](ServicesLink& services) { services.CheckConsentPopup(); });
}

platform::Routine GameManager::SendSessionEvent() {
  co_await platform::Seconds{0.5};
  // Read after the wait, so the event reflects the member's status at that moment and not at the
  // time of the call.
  const MemberBO& member = UserPrefs::MemberInfo;
  // The subscription is tested first: a member who is both a subscriber and premium is counted as
  // a subscriber.
  SendDesignEvent(member.PremiumSubscriptionActive ? "APP:SessionStarted:Subscriber"
                  : member.isPremium               ? "APP:SessionStarted:VIP"
                                                   : "APP:SessionStarted:Regular");
  // Set once the event is sent, so the 20 minutes in OnApplicationPause count from the event
  // itself.
  loggedInEventTimestamp =
      std::chrono::time_point_cast<std::chrono::milliseconds>(platform::Clock::LocalNow());
}

REGISTER_COMPONENT(GameManager, startInDevMode);

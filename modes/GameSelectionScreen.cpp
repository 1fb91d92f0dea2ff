/*
 * Runs the home screen: it resets the last game's state, binds the buttons, keeps tiles and top
 * bar current, and opens the other screens. Data arrives in UserPrefs from network requests, and
 * repeating routines copy it to the labels, so an answer shows at the next tick. A button that
 * opens a screen generally switches the layout's colliders off first; a failed opening, or the
 * answer to an info dialog, switches them on again. Start must prepare the shared game settings
 * before it reopens a room choice. Update alternates between refreshing the member record and
 * showing or closing the ban notice.
 */
#include "modes/GameSelectionScreen.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "core/DownloadableResourcesManager.h"
#include "core/Extensions.h"
#include "core/GameManager.h"
#include "core/UserPrefs.h"
#include "core/links/Link.h"
#include "core/links/ServicesLink.h"
#include "core/protocol/Constants.h"
#include "modes/MemberTopBar.h"
#include "modes/MenuPlaceholder.h"
#include "modes/links/ModesLink.h"
#include "net/rest/NetworkManager.h"
#include "net/services/GameDataRequests.h"
#include "net/socket/ClientManager.h"
#include "net/socket/ReconnectionManager.h"
#include "platform/engine/Console.h"
#include "platform/engine/Registry.h"
#include "platform/engine/Resources.h"
#include "platform/engine/Scene.h"
#include "platform/engine/SceneObject.h"
#include "platform/engine/Time.h"
#include "platform/storage/Prefs.h"
#include "platform/text/Format.h"
#include "platform/text/Localization.h"
#include "platform/widgets/Button.h"
#include "platform/widgets/Label.h"
#include "platform/widgets/Panel.h"
#include "platform/widgets/ProgressBar.h"
#include "platform/widgets/Screen.h"
#include "platform/widgets/Texture.h"
#include "platform/widgets/tween/Tween.h"
#include "services/AppEventsManager.h"
#include "services/GAManager.h"
#include "services/RemoteConfigurationManager.h"
#include "ui/dialogs/GenericDialogueBox.h"
#include "ui/dialogs/HowToPlayPopup.h"
#include "ui/widgets/BaseTransition.h"
#include "ui/widgets/PlayerProfile.h"
#include "ui/widgets/ScreenTransitionSystem.h"

namespace {

using GAME_MODE = GameSettingsBO::GAME_MODE;
using StorePage = ModesLink::StorePage;
using TimePoint = platform::Clock::TimePoint;

constexpr std::string_view kLeagueLayout = "MenusPrefab/LeagueScreen";
constexpr std::string_view kLeaderboardLayout = "MenusPrefab/LeaderBoardScreen";
constexpr std::string_view kArenaLayout = "MenusPrefab/ArenaScreen";
constexpr std::string_view kRoomChoiceLayout = "MenusPrefab/RoomChoiceScreen";
constexpr std::string_view kLoaderLayout = "MenusPrefab/Loader";
constexpr std::string_view kFFALayout = "MenusPrefab/FFAScreen";
constexpr std::string_view kPremiumLayout = "MenusPrefab/PremiumScreen";
constexpr std::string_view kSettingLayout = "MenusPrefab/SettingScreen";
constexpr std::string_view kNotificationLayout = "MenusPrefab/NotificationCenter";

// Keys of values kept on the device; renaming one loses what is stored under it. The first two
// hold Unix milliseconds as text, written by StoreTime, the third the number 1 once the features
// popup was answered.
constexpr std::string_view kLastUpdateCallTime = "LastUpdateCallTime";
constexpr std::string_view kUpdateMemberDataCache = "UpdateMemberDataCache";
constexpr std::string_view kGameFeaturesWatched = "GAME_FEATURES_WATCHED";

constexpr platform::Color kCountdownColour{0.9882f, 0.7686f, 0.44705f, 1.0f};

// The open ban or suspension notice; it outlives any one home screen.
platform::Ref<platform::SceneObject>& BannedDialogObject() {
  // Both statics are set up on the first call. The second exists for its initialiser alone, which
  // registers the reset once instead of at each call.
  static platform::Ref<platform::SceneObject> dialog;
  [[maybe_unused]] static const bool reset =
      platform::StaticReset::Register("GameSelectionScreen::_bannedDiag", [] { dialog = {}; });
  return dialog;
}

// The cast cuts off what is finer than a millisecond, so a time read back may lie slightly before
// the one stored.
std::int64_t UnixMs(TimePoint when) {
  return std::chrono::duration_cast<std::chrono::milliseconds>(when.time_since_epoch()).count();
}

TimePoint FromUnixMs(std::int64_t ms) {
  return TimePoint(std::chrono::duration_cast<TimePoint::duration>(std::chrono::milliseconds(ms)));
}

// A stored Unix-milliseconds text; none when missing or not a whole number.
std::optional<TimePoint> StoredTime(std::string_view key) {
  if (!platform::Prefs::HasKey(key)) return std::nullopt;
  const std::string text = platform::Prefs::GetString(key);
  std::int64_t ms = 0;
  // from_chars stops at the first character that is no digit, so the end is compared too: "1700x"
  // parses as 1700 but is refused because the x is left over. Numbers too large for 64 bits come
  // back as an error.
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), ms);
  if (error != std::errc() || end != text.data() + text.size() || text.empty()) return std::nullopt;
  return FromUnixMs(ms);
}

// Saves at once, so the time survives the app being closed right afterwards.
void StoreTime(std::string_view key, TimePoint when) {
  platform::Prefs::SetString(key, std::to_string(UnixMs(when)));
  platform::Prefs::Save();
}

// A list that has not arrived and one that arrived empty both count as no rooms. Code that must
// tell the two apart tests the optional itself.
bool HasRooms(const std::optional<std::vector<GameDataBO>>& rooms) {
  return rooms && !rooms->empty();
}

// The whole home layout: the screen switcher puts it at the top of the scene.
platform::SceneObject& TopmostObject(platform::SceneObject& object) {
  platform::SceneObject* top = &object;
  while (top->parent()) top = top->parent();
  return *top;
}

// True implies that the league and its LeagueData are present; UpdateLeagueTimer dereferences both
// on the strength of this check.
bool LeagueOffersGame() {
  const std::optional<GameDataBO>& league = UserPrefs::GameData.League;
  return league && league->LeagueData && league->LeagueData->showLeagueGame();
}

// Without a transition system nothing is animated, and the opened screen stays as its layout built
// it. `from` is passed on even when it is null.
void RunTransition(BaseTransition* from, BaseTransition* to) {
  if (ScreenTransitionSystem* system = ScreenTransitionSystem::Instance())
    system->DoTransition(from, to, false);
}

// The screen `layout` under `parent` (a root when null), named `name` and brought in with a
// screen transition; null, with a console line, when the layout does not build.
platform::SceneObject* OpenScreen(std::string_view layout, platform::SceneObject* parent,
                                  std::string_view name, BaseTransition* from) {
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
    // The fade needs a panel to work on, so one already on the screen is reused and one is added
    // only when there is none.
    if (!panel) panel = &screen->AddComponent<platform::Panel>();
    auto& shown = screen->AddComponent<DefaultTransition>();
    shown.basePanel = panel;
    transition = &shown;
  }
  RunTransition(from, transition);
  return screen;
}

// A label the layout leaves unset is skipped, so callers need no check of their own.
void SetLabel(const platform::Ref<platform::Label>& label, std::string text) {
  if (label) label->SetText(std::move(text));
}

// Shows the object around the label, the part of a tile that belongs to its price or timer. Called
// where data for that label has arrived.
void ShowParent(const platform::Ref<platform::Label>& label) {
  if (label && label->object().parent()) label->object().parent()->SetActive(true);
}

std::string Localized(std::string_view key) {
  return platform::Localization::Get(key);
}

// Puts one value into a localized text, which should hold a single placeholder.
std::string Fill(std::string_view key, const platform::FormatArg& value) {
  return platform::FormatComposite(Localized(key), {value});
}

}  // namespace

// Null both when no notice is open and when the object has no dialog component.
GenericDialogueBox* GameSelectionScreen::BannedDialog() {
  platform::SceneObject* dialog = BannedDialogObject().get();
  return dialog ? dialog->GetComponent<GenericDialogueBox>() : nullptr;
}

// ---- Start-up

void GameSelectionScreen::Start() {
  // ROOT and INSTANCE are set before anything else, so that code called from here on finds this
  // screen.
  ROOT = platform::Ref<platform::SceneObject>(object().parent());
  INSTANCE = this;
  if (AppEventsManager* events = AppEventsManager::Instance())
    StartRoutine(events->SetCrashReportCustomData());
  // Stays false until the last line of Start, so other code can tell a screen that is still being
  // set up from a finished one.
  isInitialized = false;
  CheckPromoDeal();
  ShowBackground();

  UserPrefs::isInGame = false;
  // Replaces the settings of the former game with fresh ones, so no mode or room choice leaks into
  // the next. The copy below has to be taken before the assignment overwrites the old values.
  GameSettingsBO settings;
  if (UserPrefs::forceOpenVIP) {
    // The VIP preparation reopens on the room and win score just played.
    settings.GameTypeSetting = UserPrefs::GameSettings.GameTypeSetting;
    settings.WinScore = UserPrefs::GameSettings.WinScore;
  }
  UserPrefs::GameSettings = settings;
  // CurrentGame is an optional: it must be filled here, before PlayerReady is written through it
  // further down.
  UserPrefs::CurrentGame.emplace();
  BindButtons();
  UserPrefs::GameSettings.UserInGame = false;
  UserPrefs::CurrentGame->PlayerReady = false;

  // The avatar is built before the first DataUpdate, which binds the signed-in member to
  // playerProfile. Without a pivot, a prefab or the component no new profile is set.
  if (playerProfilePivot && !playerProfilePrefab.empty()) {
    if (platform::SceneObject* avatar =
            platform::Resources::Instantiate(playerProfilePrefab.Get(), playerProfilePivot.get()))
      playerProfile = avatar->GetComponent<PlayerProfile>();
  }
  StartRoutine(SyncMemberRoutine());

  // A one-time request to connect: the flag is cleared before connecting, so the next home screen
  // does not connect again on its account.
  if (shouldHandleConnection) {
    shouldHandleConnection = false;
    if (ClientManager* client = ClientManager::instance.load()) client->ConnectSocket();
  }
  if (UserPrefs::LogInApproved == 1) DataUpdate();
  StartRoutine(UpdateTimers());
  StartRoutine(UpdateOnlinePlayersCount());
  UpdateValues();

  // After a sign-out and a new login, disconnects are followed up again.
  if (UserPrefs::ReLogged) {
    if (auto* reconnection = platform::Scene::FindObjectOfType<ReconnectionManager>())
      reconnection->StartListeningDisconnect();
  }
  // Cleared whether or not a reconnection manager was found, so the follow-up is tried on one
  // start after a new login.
  UserPrefs::ReLogged = false;

  SendDesignEvent("GUI:GameSelectionScreen:Loaded");
  GAManager::SetLanguage(UserPrefs::LangType);
  GameManager::HelpDeskLogin();
  ReportLanguage();
  ShowEventLine();
  UserPrefs::ChangeLanguage(UserPrefs::LangType);

  UpdateMemberInfo();
  platform::Console::Log("USername =:" + UserPrefs::MemberInfo.ScreenName +
                         " ID=" + std::to_string(UserPrefs::MemberInfo.Id));

  // Comes after the settings were reset and the buttons bound, and calls the same handlers a tap
  // would. When both flags are set the VIP rooms win.
  if (UserPrefs::forceOpenVIP)
    PremiumRoomModeBtnClicked();
  else if (UserPrefs::forceOpenRoomSel)
    LevelSelectorClicked();

  if (leagueBtn && leagueBtn->object().parent()) leagueBtn->object().parent()->SetActive(true);

  // A stored developer flag alone does not open the tools: only developer mode itself.
  debugToken_ = GameManager::OnEnterDebugMode.Add([this] {
    EnableURLChanger();
    EnableInAppMsgEditor();
  });
  // Developer mode may have been entered before this screen subscribed, so its present state is
  // looked at as well. The token from the subscription is kept for OnDestroy.
  if (GameManager::isDevMode()) {
    EnableURLChanger();
    EnableInAppMsgEditor();
  }
  StartRoutine(ShowGameFeatures());
  isInitialized = true;
}

void GameSelectionScreen::BindButtons() {
  // Pairs each button with its handler; several buttons may share one, as the three shop buttons
  // do. The array's size must follow the list: an extra entry does not compile, while a missing
  // one leaves an empty pair that the loop skips. Call this once per screen, since a second call
  // would add the handlers again.
  const std::array<std::pair<platform::Button*, void (GameSelectionScreen::*)()>, 14> bindings{{
      {ShopBtn.get(), &GameSelectionScreen::ShopBtnClicked},
      {AddLeaves.get(), &GameSelectionScreen::ShopBtnClicked},
      {AddCrystals.get(), &GameSelectionScreen::ShopBtnClicked},
      {AddFriendBtn.get(), &GameSelectionScreen::AddFriendBtnClicked},
      {AddFriendBtnLabel.get(), &GameSelectionScreen::AddFriendBtnClicked},
      {SettingBtn.get(), &GameSelectionScreen::SettingBtnClicked},
      {GoVipBtn.get(), &GameSelectionScreen::OpenSubscriptionPopup},
      {leagueBtn.get(), &GameSelectionScreen::LeagueModeBtnClicked},
      {FFAModeBtn.get(), &GameSelectionScreen::FFAModeBtnClicked},
      {RotationModeBtn.get(), &GameSelectionScreen::RotationModeBtnClicked},
      {PremiumRoomModeBtn.get(), &GameSelectionScreen::PremiumRoomModeBtnClicked},
      {playWithFriendsBtn.get(), &GameSelectionScreen::PlayWithFriendsClicked},
      {LeaderBoardBtn.get(), &GameSelectionScreen::LeaderBoardBtnClicked},
      {levelSelectorBtn.get(), &GameSelectionScreen::LevelSelectorClicked},
  }};
  for (const auto& [button, handler] : bindings)
    if (button) button->onClick.Add([this, handler = handler] { (this->*handler)(); });
}

void GameSelectionScreen::ShowBackground() {
  // Picks the picture by shape: 2048 x 1536 gives 1.333 and takes the 4:3 one, 1920 x 1080 gives
  // 1.78 and takes the 16:9 one. A height of 0 counts as wide, which also avoids the division.
  const bool narrow =
      platform::Screen::height() > 0 &&
      static_cast<float>(platform::Screen::width()) / static_cast<float>(platform::Screen::height()) <=
          1.3333334f;
  // Only the picture shown stays loaded.
  if (narrow)
    _bg16to9.clear();
  else
    _bg4to3.clear();
  const std::string& shown = narrow ? _bg4to3 : _bg16to9;
  if (_bg && !shown.empty()) _bg->SetPicture(shown);
}

// Tells the server the language as a number: 1 for English, 2 for Arabic, giving a body such as
// {"LanguageId":2}. Any other language leaves the id as the member record has it.
void GameSelectionScreen::ReportLanguage() {
  if (UserPrefs::LanguageIdSent) return;
  if (UserPrefs::LangType == UserPrefs::LangTypeEnum::EN) UserPrefs::MemberInfo.LanguageId = 1;
  if (UserPrefs::LangType == UserPrefs::LangTypeEnum::AR) UserPrefs::MemberInfo.LanguageId = 2;
  const std::string body = "{\"LanguageId\":" + std::to_string(UserPrefs::MemberInfo.LanguageId) + "}";
  StartRoutine(NetworkManager::RequestWithBody(Constants::UpdateMemberInfo, body, UserPrefs::MemberId()));
  // Sent once per sign-in, whatever the answer.
  UserPrefs::LanguageIdSent = true;
}

// Shows either the line of running events or the "no events" label, never both. A catalogue that
// has not arrived counts as no events; the repeated refresh corrects that later.
void GameSelectionScreen::ShowEventLine() {
  const auto& events = UserPrefs::GameData.Rotating;
  const bool running = events && std::any_of(events->begin(), events->end(), [](const GameDataBO& event) {
                         return event.GameFor == "Current";
                       });
  if (OnlineUsersEvents) OnlineUsersEvents->SetActive(running);
  if (NoEventsLabel) NoEventsLabel->SetActive(!running);
}

void GameSelectionScreen::EnableURLChanger() {
  if (_endPointURLChanger) _endPointURLChanger->SetActive(true);
}

void GameSelectionScreen::EnableInAppMsgEditor() {
  if (_inAppMsgEditor) _inAppMsgEditor->SetActive(true);
}

// Offers the tour of the game's features to a member with exactly one started game who has not
// answered it on this device. It then hands over to the daily rewards.
platform::Routine GameSelectionScreen::ShowGameFeatures() {
  // The remote configuration is read only after it was initialised; before that an empty config
  // could not be told from one that has yet to arrive.
  co_await platform::Until([] { return RemoteConfigurationManager::isInitialized; });
  const std::optional<GameFeaturesConfig>& config = RemoteConfigurationManager::GAME_FEATURES_CONFIG;
  if (platform::Prefs::GetInt(kGameFeaturesWatched) == 1 || UserPrefs::MemberInfo.GamesStarted != 1 ||
      !config || !config->enabled)
    co_return;
  AppEventsManager::SendDesignAndNamedEvent("Tutorial:GameFeatures:SHOW");
  platform::SceneObject* popup = config->DisplayDialog();
  auto* howToPlay = popup ? popup->GetComponent<HowToPlayPopup>() : nullptr;
  if (!howToPlay) co_return;
  // Marked when a button is pressed, not when the popup appears, so a player who closes the app
  // without answering may be offered it again.
  auto answered = [] {
    platform::Prefs::SetInt(kGameFeaturesWatched, 1);
    platform::Prefs::Save();
  };
  auto dailyRewards = [] {
    Link<ModesLink>::Call("ShowDailyRewardsPopup", "the daily rewards after the game features",
                          [](ModesLink& modes) { modes.ShowDailyRewardsPopup(); });
  };
  // The popup lies on the dialog root and outlives this screen after a sign-out: the video plays
  // over this screen, so without it the press does nothing.
  const platform::Ref<GameSelectionScreen> self(this);
  // The first list answers "watch", the second "close". Watching passes the daily rewards to the
  // video as its follow-up, while closing opens them directly.
  howToPlay->SetButtonEvents({[self, answered, dailyRewards] {
                               GameSelectionScreen* screen = self.get();
                               if (!screen || screen->IsMarkedForDestroy()) return;
                               AppEventsManager::SendDesignAndNamedEvent("Tutorial:GameFeatures:WATCH");
                               const bool arabic = UserPrefs::LangType == UserPrefs::LangTypeEnum::AR;
                               GameManager::ShowTutorialVideo(
                                   &screen->object(),
                                   arabic ? screen->_featuresARVideoClip : screen->_featuresVideoClip,
                                   dailyRewards, "Tutorial:GameFeatures");
                               answered();
                             }},
                             {[answered, dailyRewards] {
                               AppEventsManager::SendDesignAndNamedEvent("Tutorial:GameFeatures:CLOSE");
                               answered();
                               dailyRewards();
                             }});
}

// ---- Buttons

void GameSelectionScreen::ShowInfo(std::string_view messageKey) {
  // Callers may have switched the colliders off and leave them so: the answer to this dialog runs
  // OkClicked, which switches them on again.
  GenericDialogueBox* box = GenericDialogueBox::CreateDialogue(true, -1);
  if (!box) return;
  box->DialogueShow(Localized("INFO"), Localized(messageKey), {GenericDialogueBox::ButtonType::OK});
  platform::Ref<GameSelectionScreen> self(this);
  // OK and the dialog's close button share this answer, so neither way out leaves the layout
  // untouchable. The dialog may outlive the screen, hence the reference.
  auto answer = [self](GenericDialogueBox& dialog) {
    if (self) self->OkClicked(dialog);
  };
  box->OKClickEvent.Add(answer);
  box->QuitClickEvent.Add(answer);
}

// Reports the click and makes the whole layout touchable again, from its topmost object down,
// whichever part the caller had switched off.
void GameSelectionScreen::OkClicked(GenericDialogueBox& dialog) {
  const std::string parent = object().parent() ? object().parent()->name() : std::string();
  SendDesignEvent("GUI:" + parent + ":DialogueBox:" + dialog.object().name() + ":Click");
  GameManager::EnableColliders(&TopmostObject(object()), true);
}

// Gate for the league and the events; when it refuses because of the level it tells the player
// which one is needed. Its callers ask before they switch any colliders off, so its dialog needs
// no handler to restore them.
bool GameSelectionScreen::HasLevelToPlay() {
  // Until the level table has come there is nothing the player could be let into.
  if (!UserPrefs::LevelsInfo || UserPrefs::LevelsInfo->empty()) {
    platform::Console::Warning("[GameSelectionScreen] the levels are not known yet; the events stay closed");
    return false;
  }
  // Reaching the minimum is enough: with a minimum of 5, level 5 enters and level 4 gets the
  // message.
  const int minimum = RemoteConfigurationManager::MIN_LEVEL_EVENTS;
  if (UserPrefs::MemberInfo.Level >= minimum) return true;
  GenericDialogueBox* box = GenericDialogueBox::CreateDialogue(true, -1);
  if (box)
    box->DialogueShow(Localized("ERROR"), Fill("TXT_REACH_LEVEL", std::to_string(minimum)),
                      {GenericDialogueBox::ButtonType::OK});
  return false;
}

// Opens a screen inside this one without a transition from it. On failure the whole layout is made
// touchable again, so callers can switch colliders off and need no check afterwards.
void GameSelectionScreen::OpenChild(std::string_view layout, std::string_view name) {
  if (!OpenScreen(layout, &object(), name, nullptr))
    GameManager::EnableColliders(&TopmostObject(object()), true);
}

void GameSelectionScreen::OpenShopScreen(std::string_view shopName) {
  std::string name(shopName);
  // Without a name, the name of the button just pressed chooses the store's page. Renaming those
  // buttons in the layout therefore changes which page opens.
  if (name.empty())
    if (const platform::Button* pressed = platform::Button::Current()) name = pressed->object().name();
  GameManager::PlayClickSound();
  GameManager::EnableColliders(&object(), false);
  ModesLink::StoreRequest request = member_top_bar::StoreRequestOf(name);
  // Null stands for both cases, no ModesLink to ask and a store that did not open; either way the
  // colliders come back on.
  platform::SceneObject* store =
      Link<ModesLink>::Ask("OpenStore", "the store", static_cast<platform::SceneObject*>(nullptr),
                           [&](ModesLink& modes) { return modes.OpenStore(object(), std::move(request)); });
  if (!store) {
    GameManager::EnableColliders(&object(), true);
    return;
  }
  if (auto* to = store->GetComponentInChildren<BaseTransition>(true)) RunTransition(transition.get(), to);
}

// Opens the league, marking the mode first so that the opened screen finds it in the settings.
void GameSelectionScreen::OpenLeagueScreen() {
  if (!HasLevelToPlay()) return;
  SendDesignEvent("GUI:GameSelectionScreen:LeagueBtn");
  UserPrefs::GameSettings.gameMode = GAME_MODE::LEAGUE;
  GameManager::PlayClickSound();
  GameManager::EnableColliders(&TopmostObject(object()), false);
  // The layout is built only when the league offers a game. Either failure ends in the same place,
  // with the layout touchable again and no message.
  if (!LeagueOffersGame() || !OpenScreen(kLeagueLayout, &object(), "LeagueScreen", nullptr))
    GameManager::EnableColliders(&TopmostObject(object()), true);
}

void GameSelectionScreen::OpenLeaderboardScreen() {
  SendDesignEvent("GUI:GameSelectionScreen:LeaderBoardBtn");
  GameManager::PlayClickSound();
  // The leaderboard is placed beside this screen, under the same parent, because this screen is
  // hidden next and would hide a child along with it. When the layout does not build, this screen
  // stays visible.
  if (!OpenScreen(kLeaderboardLayout, object().parent(), "LeaderBoardScreen", nullptr)) return;
  object().SetActive(false);
}

// Opens the arena for the running event. The colliders go off before the catalogue is examined,
// and each way that opens nothing restores them, through the info dialog's answer or directly.
void GameSelectionScreen::RotationModeBtnClicked() {
  if (!HasLevelToPlay()) return;
  SendDesignEvent("GUI:GameSelectionScreen:RotatingBtn");
  UserPrefs::GameSettings.gameMode = GAME_MODE::ROTATING;
  GameManager::PlayClickSound();
  platform::SceneObject& root = TopmostObject(object());
  GameManager::EnableColliders(&root, false);
  const std::optional<std::vector<GameDataBO>>& events = UserPrefs::GameData.Rotating;
  if (!events || events->empty()) {
    ShowInfo("INFO_GAMEDATA_FAILURE");
    return;
  }
  bool opened = false;
  for (const GameDataBO& event : *events) {
    if (event.GameFor != "Current") continue;
    // Set before the opening is tried: if the layout fails, the player should not also be told
    // that there are no events.
    opened = true;
    // The arena reads the current event itself when it refreshes.
    if (!OpenScreen(kArenaLayout, &object(), "ArenaScreen", transition.get()))
      GameManager::EnableColliders(&root, true);
    // Only the first running event matters here, since one arena is enough.
    break;
  }
  if (!opened) ShowInfo("TXT_NO_EVENTS");
}

void GameSelectionScreen::FFAModeBtnClicked() {
  SendDesignEvent("GUI:GameSelectionScreen:CasualBtn");
  GameManager::PlayClickSound();
  GameManager::EnableColliders(&TopmostObject(object()), false);
  UserPrefs::GameSettings.gameMode = GAME_MODE::CASUAL;
  // Rooms that are missing or empty end the tap quietly, with the colliders restored; no dialog is
  // shown for this mode.
  if (!HasRooms(UserPrefs::GameData.FFA)) {
    GameManager::EnableColliders(&TopmostObject(object()), true);
    return;
  }
  OpenChild(kFFALayout, "FFAScreen");
}

// Leads to the VIP rooms or, for a member without access, to the store's VIP page. Also called
// from Start to reopen the rooms after a game.
void GameSelectionScreen::PremiumRoomModeBtnClicked() {
  SendDesignEvent("GUI:GameSelectionScreen:VIPRoomBtn");
  GameManager::EnableColliders(&object(), false);
  const std::optional<std::vector<GameDataBO>>& rooms = UserPrefs::GameData.Premium;
  // A list that has not arrived ends the tap silently. One that arrived empty gets a message
  // below, but only for members who may enter.
  if (!rooms) {
    GameManager::EnableColliders(&TopmostObject(object()), true);
    return;
  }
  // An opened arena lets in members who are not premium as well; either condition is enough.
  if (UserPrefs::GameData.VIPArenaOpened || UserPrefs::MemberInfo.isPremium) {
    if (rooms->empty()) {
      ShowInfo("INFO_GAMEDATA_FAILURE");
      return;
    }
    UserPrefs::GameSettings.gameMode = GAME_MODE::VIP;
    OpenChild(kPremiumLayout, "PremiumScreen");
    return;
  }
  SendDesignEvent("GUI:PremiumPreparescreen:VIPStore:PlayBtn");
  // Asks for the VIP page directly instead of deriving a page from a button's name, as
  // OpenShopScreen does.
  ModesLink::StoreRequest request;
  request.page = StorePage::VIP;
  request.isShop = false;
  platform::SceneObject* store =
      Link<ModesLink>::Ask("OpenStore", "the VIP page", static_cast<platform::SceneObject*>(nullptr),
                           [&](ModesLink& modes) { return modes.OpenStore(object(), std::move(request)); });
  if (!store) {
    GameManager::EnableColliders(&object(), true);
    return;
  }
  if (auto* to = store->GetComponentInChildren<BaseTransition>(true)) RunTransition(transition.get(), to);
}

// The colliders under this object are switched off before the settings are built, so those of the
// new screen are not affected. OpenChild restores them if it fails.
void GameSelectionScreen::SettingBtnClicked() {
  SendDesignEvent("GUI:GameSelectionScreen:settingsBtn");
  GameManager::PlayClickSound();
  GameManager::EnableColliders(&object(), false);
  OpenChild(kSettingLayout, "SettingScreen");
}

void GameSelectionScreen::AddFriendBtnClicked() {
  SendDesignEvent("GUI:GameSelectionScreen:socialBtn");
  GameManager::PlayClickSound();
  GameManager::EnableColliders(&TopmostObject(object()), false);
  // Built beside this screen rather than inside it, and this screen is not hidden. The colliders
  // are switched off from the top before that, so a failure switches them on from the top too.
  if (!OpenScreen(kNotificationLayout, object().parent(), "NotificationCenter", nullptr))
    GameManager::EnableColliders(&TopmostObject(object()), true);
}

void GameSelectionScreen::OpenSubscriptionPopup() {
  // A member with a running subscription has nothing to be offered. The test is on the
  // subscription alone: premium days without one still open the offer.
  if (UserPrefs::MemberInfo.PremiumSubscriptionActive) return;
  Link<ModesLink>::Call("OpenSubscriptionPopup", "the VIP offer",
                        [](ModesLink& modes) { modes.OpenSubscriptionPopup(); });
}

// Starts the room choice as a routine, since the room lists may have to be fetched first. The
// handle is kept to tell whether that is still going on.
void GameSelectionScreen::LevelSelectorClicked() {
  SendDesignEvent("GUI:GameSelectionScreen:LevelSelectorBtn");
  GameManager::EnableColliders(&object(), false);
  // A second tap while the room lists load opens nothing more.
  if (!levelSelector_.done()) return;
  levelSelector_ = StartRoutine(SetupLevelSelector());
}

// Prepares and opens the room choice in order: put the tutorial away, fetch missing lists, check
// that there is something to choose, open.
platform::Routine GameSelectionScreen::SetupLevelSelector() {
  GameManager* manager = GameManager::Instance();
  // At this step of the tutorial its pointer is still on screen; the routine waits until it has
  // been hidden before it goes on.
  if (manager && manager->GetTutorialState() == GameManager::TutorialState::GameSelection_Play) {
    if (ModesLink* modes = Link<ModesLink>::Get())
      co_await StartRoutine(modes->TutorialHide());
    else
      Link<ModesLink>::Drop("TutorialHide", "the tutorial before the rooms");
  }
  // One missing list is enough to ask for the catalogue again. Lists that arrived empty do not
  // cause a request; they are caught by the check below.
  if (!UserPrefs::GameData.FFA || !UserPrefs::GameData.Premium) {
    const platform::Ref<platform::SceneObject> loader(
        platform::Resources::Instantiate(kLoaderLayout, &TopmostObject(object())));
    if (loader) loader->SetName("Loading");
    co_await StartRoutine(NetworkManager::Request(Constants::GAME_DATA_URL));
    // The loader is checked again because it may have been destroyed while the answer was awaited.
    if (loader) platform::Scene::Destroy(loader.get());
  }
  // One list with rooms suffices to open the choice; the message appears only when both have none.
  if (!HasRooms(UserPrefs::GameData.FFA) && !HasRooms(UserPrefs::GameData.Premium)) {
    // The dialog's answer makes the home layout touchable again.
    ShowInfo("INFO_GAMEDATA_FAILURE");
    co_return;
  }
  UserPrefs::GameSettings.gameMode = GAME_MODE::VIP;
  if (!OpenScreen(kRoomChoiceLayout, &object(), "RoomChoiceScreen", transition.get())) {
    GameManager::EnableColliders(&object(), true);
    co_return;
  }
  // Runs on its own, so levelSelector_ counts as done without waiting for the content to be
  // hidden.
  StartRoutine(HideCoveredContent());
}

platform::Routine GameSelectionScreen::HideCoveredContent() {
  // What the carousel covers stops drawing once it has come in; the carousel shows it again.
  co_await platform::RealSeconds{0.4};
  // Hides the first child alone, so the home content has to stay first among the children. The
  // opened screen is another child of the same object, and hiding the object itself would hide it
  // as well.
  if (!object().children().empty()) object().children().front()->SetActive(false);
}

// Opens the friendly room if the remote settings allow it. A setting that has not arrived is only
// logged, while one that is switched off explains itself with its own texts.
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
  // Set before the change of state, as the table screen opened next serves this mode among others.
  UserPrefs::GameSettings.gameMode = GAME_MODE::FRIENDS;
  GameManager::PlayClickSound();
  GameManager::EnableColliders(&object(), false);
  // Without the friendly room's data nothing can be opened, so the colliders just switched off are
  // restored.
  if (!UserPrefs::GameData.Friendly) {
    GameManager::EnableColliders(&TopmostObject(object()), true);
    return;
  }
  // The friendly room is built on the table screen.
  if (GameManager* manager = GameManager::Instance())
    manager->ChangeState(GameManager::GameState::GAMEPLAYSCCREEN);
}

// Makes another member the signed-in one and reloads the record. The permission is tested first
// and the id second, so a refused call changes nothing.
platform::Routine GameSelectionScreen::ChangeCurrentPlayer(int id) {
  // Signing in as another member needs no credentials: only developers and the owner of the
  // subscription being restored may do it.
  const bool owner = UserPrefs::SubscriptionValidity.SubscriptionOwner > 0 &&
                     UserPrefs::SubscriptionValidity.SubscriptionOwner == id;
  if (!GameManager::isDevMode() && !owner) {
    platform::Console::Warning("[GameSelectionScreen] refused to switch to member " + std::to_string(id) +
                               ": neither developer mode nor the subscription's owner");
    co_return;
  }
  if (id <= 0) {
    platform::Console::Warning("[GameSelectionScreen] no member to switch to: " + std::to_string(id));
    co_return;
  }
  // The new id is written to each place that holds one and saved before the request, so a start
  // after an interrupted reload already uses it.
  UserPrefs::SetMemberId(id);
  UserPrefs::MemberInfo.Id = id;
  UserPrefs::GuestUserId = id;
  UserPrefs::SaveId();
  UserPrefs::LogInApproved = 1;
  UserPrefs::Save();
  // Awaited, because the avatar and the labels below are filled from the record this request is to
  // bring.
  co_await StartRoutine(
      NetworkManager::Request(Constants::GET_MEMBER_BY_ID, id, "True", "True", "Private", "True", "True"));
  // Cleared before Setup, so the avatar is not built from a picture the record still holds.
  UserPrefs::MemberInfo.profileTexture = nullptr;
  if (playerProfile) playerProfile->Setup(UserPrefs::MemberInfo, &object(), false);
  DataUpdate();
}

// ---- Refresh

void GameSelectionScreen::UpdateValues() {
  UserPrefs::Save();
  // The tiles follow the refresh too: on a start with a stored login and no stored catalogue the
  // rooms and events arrive after the screen opened, and filled once they would stay empty.
  InvokeRepeating(
      [this] {
        DataUpdate();
        EntryWin();
        ShowEventLine();
      },
      0, 2);
  // Fills the prices at once, without relying on when the first repeat runs.
  EntryWin();
}

// Copies the member's record and the online count to the top bar. It runs every two seconds and
// keeps no state, so calling it more often changes nothing.
void GameSelectionScreen::DataUpdate() {
  const MemberBO& member = UserPrefs::MemberInfo;
  if (playersOnlineLbl) {
    const int online = UserPrefs::PlayersOnline.onlineCount;
    // A count of 0 hides the label, as it may just mean that no answer has come yet.
    playersOnlineLbl->object().SetActive(online > 0);
    if (online > 0)
      playersOnlineLbl->SetText(
          GameManager::ArabicFix(Fill("Players_Online", StringExt::FormatAmount(online))));
  }
  if (VIPLbl) {
    VIPLbl->SetText(member_top_bar::VipText(member));
    if (member.PremiumSubscriptionActive) VIPLbl->SetFontSize(30);
  }
  SetLabel(GrapeLeavesLbl, StringExt::FormatAmount(member.GrapeLeaves));
  SetLabel(CrystalLbl, StringExt::FormatAmount(member.Crystals));
  SetLabel(Level, member_top_bar::LevelText(member.Level));
  member_top_bar::ShowExperience(ProgressBar.get(), member);
  member_top_bar::BindSignedInMember(playerProfile.get(), object());
}

// Fills the prices on the mode tiles from the catalogue. A mode without data is passed over, so
// its labels keep what they had and its price stays as hidden or shown as it was.
void GameSelectionScreen::EntryWin() {
  if (HasRooms(UserPrefs::GameData.FFA)) {
    // The casual tile advertises the first room of the list, so the list's order decides which
    // price is shown.
    const GameDataBO& first = UserPrefs::GameData.FFA->front();
    SetLabel(FFAEntryFee, StringExt::FormatAmount(first.EntryGL));
    SetLabel(FFAPrice, StringExt::FormatAmount(first.WinGL));
    ShowParent(FFAPrice);
  }
  if (UserPrefs::GameData.Rotating) {
    for (const GameDataBO& event : *UserPrefs::GameData.Rotating) {
      if (event.GameFor != "Current" || !event.rotatingGames || event.rotatingGames->empty()) continue;
      int win = 0;
      int entry = 0;
      // The highest prize and the highest fee are sought separately. Tiers of 100 for 180 and 500
      // for 900 show 900 and 500.
      for (const RotatingGames& tier : *event.rotatingGames) {
        win = std::max(win, tier.winAmount);
        entry = std::max(entry, tier.entryAmount);
      }
      SetLabel(RotatingPrice, StringExt::FormatAmount(win));
      SetLabel(RotatingEntryFee, StringExt::FormatAmount(entry));
      ShowParent(RotatingPrice);
    }
  }
  if (HasRooms(UserPrefs::GameData.Premium)) {
    // Shows the best prize among the VIP rooms: wins of 1000, 5000 and 2000 give 5000.
    int best = 0;
    for (const GameDataBO& room : *UserPrefs::GameData.Premium) best = std::max(best, room.WinGL);
    SetLabel(VIPPrice, StringExt::FormatDenominations(best));
    ShowParent(VIPPrice);
  }
}

// Hours are not wrapped into days: 3725 seconds give "01:02:05" and 90000 give "25:00:00". A
// negative span counts as zero.
std::string GameSelectionScreen::CountdownText(std::chrono::seconds span) {
  const auto total = std::max<std::int64_t>(0, span.count());
  return platform::Format("{0:00}:{1:00}:{2:00}", total / 3600, (total / 60) % 60, total % 60);
}

platform::Routine GameSelectionScreen::UpdateTimers() {
  while (true) {
    UpdateNextEventTimer();
    UpdateLeagueTimer();
    // Half a second keeps the seconds shown close to the clock; with a full second between ticks,
    // small delays could make the display skip one.
    co_await platform::Seconds{0.5};
  }
}

void GameSelectionScreen::UpdateNextEventTimer() {
  // The event's end is compared with the local clock, so EndDate is read as local time here,
  // unlike the stored times further down, which are UTC.
  const TimePoint now = platform::Clock::LocalNow();
  // The end is looked up when none is known or the known one has passed. After that moment each
  // tick looks again, so the next event is picked up as soon as the catalogue names it.
  if (UserPrefs::GameData.Rotating && (!timeToEventEnd_ || *timeToEventEnd_ < now)) {
    for (const GameDataBO& event : *UserPrefs::GameData.Rotating) {
      if (event.GameFor != "Current") continue;
      timeToEventEnd_ = std::chrono::time_point_cast<TimePoint::duration>(event.EndDate);
      ShowParent(RotatingTimerLbl);
    }
  }
  if (!timeToEventEnd_) return;
  const auto span = std::chrono::duration_cast<std::chrono::seconds>(*timeToEventEnd_ - now);
  // Once the end has passed the label keeps its last text.
  if (span.count() <= 0) return;
  if (RotatingTimerLbl) {
    RotatingTimerLbl->SetColor(kCountdownColour);
    RotatingTimerLbl->SetText(GameManager::ArabicFix(Fill("TXT_ENDS_IN", CountdownText(span))));
  }
  if (NoEventsLabel && NoEventsLabel->activeSelf()) NoEventsLabel->SetActive(false);
}

// Switches the league tile between its "no league" label and its timer, keeps the remaining time
// current and fetches the league's icon.
void GameSelectionScreen::UpdateLeagueTimer() {
  const std::optional<GameDataBO>& league = UserPrefs::GameData.League;
  if (!LeagueOffersGame()) {
    if (NoLeagueLabel) NoLeagueLabel->SetActive(true);
    if (LeagueTimer) LeagueTimer->SetActive(false);
    return;
  }
  // The timer is switched on at the change from "no league" only; while the label is hidden
  // already, its visibility is left alone.
  if (NoLeagueLabel && NoLeagueLabel->activeSelf()) {
    NoLeagueLabel->SetActive(false);
    if (LeagueTimer) LeagueTimer->SetActive(true);
  }
  if (leagueTimerLbl) {
    leagueTimerLbl->SetColor(kCountdownColour);
    leagueTimerLbl->SetText(league->LeagueData->TimeToString(false));
  }
  // Asked again only while the icon neither shows nor awaits this address: the cache does not
  // join a download already on its way.
  const std::optional<LeagueParameters>& parameters = league->LeagueData->parameters;
  if (parameters && !parameters->mainIconURL.empty() && leagueMainIcon) {
    const std::string& url = parameters->mainIconURL;
    // SetImage below stores the address as the picture's name, so an icon that already shows this
    // address is recognised by that name. This return ends the whole method; anything added after
    // the icon would be skipped.
    if (leagueMainIcon->pictureName() == url || leagueIconAsked_ == url) return;
    leagueIconAsked_ = url;
    // The download may finish after the screen or the icon is gone, so the callback holds
    // references and tests both.
    const platform::Ref<platform::Texture> icon = leagueMainIcon;
    const platform::Ref<GameSelectionScreen> self(this);
    DownloadableResourcesManager::Instance()->LoadOrDownloadTexture2D(
        url, [icon, self, url](bool success, std::shared_ptr<const platform::Image> picture) {
          if (success && picture && icon) icon->SetImage(std::move(picture), url);
          // A failed download is asked for again on the next tick.
          if (self && self->leagueIconAsked_ == url) self->leagueIconAsked_.clear();
        });
  }
}

// Refreshes the player counts on the three mode tiles. Each round awaits its answer before the
// pause of five seconds, so requests from this loop do not overlap.
platform::Routine GameSelectionScreen::UpdateOnlinePlayersCount() {
  while (true) {
    GameDataRequests* requests = GameDataRequests::Instance();
    if (requests) {
      platform::RoutineHandle answer = requests->UpdateOnlineStatistics();
      co_await answer;
    }
    // Written even without a request service, from the counts already stored.
    const PlayersOnlineBO& online = UserPrefs::PlayersOnline;
    SetLabel(CasualPlayersOnlineLabel, StringExt::FormatAmount(online.GetPlayersCountAtRoom("FFA")));
    SetLabel(EventsPlayersOnlineLabel, StringExt::FormatAmount(online.GetPlayersCountAtRoom("Rotating")));
    SetLabel(PremiumPlayersOnlineLabel, StringExt::FormatAmount(online.GetPlayersCountAtRoom("VIP")));
    co_await platform::Seconds{5};
  }
}

// The start of the current local week as a UTC instant; on a Monday that is the midnight just
// past. At an offset of +3 hours, Tuesday 22:00 UTC is Wednesday 01:00 local: two days back is
// Monday 00:00 local, and the result is Sunday 21:00 UTC.
TimePoint GameSelectionScreen::GetLastMonday() {
  using std::chrono::days;
  const std::chrono::seconds offset = platform::Clock::LocalOffset();
  // The calendar as the local clock shows it, not the UTC date.
  const TimePoint localNow = platform::Clock::UtcNow() + offset;
  const std::chrono::sys_days localDay = std::chrono::floor<days>(localNow);
  const std::chrono::weekday weekday{localDay};
  // c_encoding counts Sunday as 0, so adding 6 modulo 7 gives the days since Monday: Monday (1)
  // gives 0, Wednesday (3) gives 2, Sunday (0) gives 6.
  const int sinceMonday = static_cast<int>((weekday.c_encoding() + 6) % 7);
  const std::chrono::sys_days monday = localDay - days(sinceMonday);
  // Local midnight back on the UTC time line, to compare with stored UTC instants.
  return TimePoint(monday) - offset;
}

// Asks for the member's record again, and once in each local week marks that request as the weekly
// one. It runs at the start and then from Update's timer.
void GameSelectionScreen::UpdateMemberInfo() {
  const TimePoint now = platform::Clock::UtcNow();
  // Starts as the present, so a first run or an unreadable time does not count as a new week.
  TimePoint lastCall = now;
  if (!platform::Prefs::HasKey(kLastUpdateCallTime)) {
    StoreTime(kLastUpdateCallTime, now);
  } else if (const std::optional<TimePoint> stored = StoredTime(kLastUpdateCallTime)) {
    lastCall = *stored;
  } else {
    platform::Console::Warning("[UpdateMemberInfo] \"LastUpdateCallTime\" is not a number; counted as now");
  }
  const TimePoint boundary = GetLastMonday();
  platform::Console::Log("[UpdateMemberInfo][GetLastMonday] " + std::to_string(UnixMs(boundary)));
  platform::Console::Log("[UpdateMemberInfo] LastCall : " + std::to_string(UnixMs(lastCall)));
  // A last call on Sunday evening lies before Monday's midnight and makes this request the weekly
  // one. The present time is then stored, so the following calls of that week are not.
  const bool weekly = lastCall < boundary;
  if (weekly) StoreTime(kLastUpdateCallTime, now);
  if (UserPrefs::MemberInfo.Id > 0) {
    StartRoutine(NetworkManager::Request(Constants::GET_MEMBER_BY_ID_FORCE_UPDATE, UserPrefs::MemberInfo.Id,
                                         "False", "False", "Private", weekly ? "True" : "False", "True",
                                         "True"));
  } else {
    platform::Console::Warning("[UpdateMemberInfo] no member record to refresh");
  }
  // Judges the record as it is now; the request just started answers later, and the next check
  // sees its result.
  CheckBlockingMessages();
}

// Brings the ban notice in line with the member's record: opens it when a block appears, closes it
// when the block is lifted, and otherwise does nothing. Calling it repeatedly is expected.
void GameSelectionScreen::CheckBlockingMessages() {
  const MemberBO& member = UserPrefs::MemberInfo;
  platform::Ref<platform::SceneObject>& open = BannedDialogObject();
  // A notice about to be destroyed counts as closed; otherwise it would keep a new one from
  // opening.
  if (open && open->IsMarkedForDestroy()) open = {};
  if ((member.IsBanned || member.IsSuspended) && !open) {
    GenericDialogueBox* box = GenericDialogueBox::CreateDialogue(false, -1);
    if (!box) return;
    open = platform::Ref<platform::SceneObject>(&box->object());
    // A member who is both banned and suspended is shown the ban.
    if (member.IsBanned)
      box->ShowBannedMessage();
    else
      box->ShowSuspendMessage();
    return;
  }
  if (!member.IsBanned && !member.IsSuspended && open) {
    if (GenericDialogueBox* box = open->GetComponent<GenericDialogueBox>()) {
      box->HideClose();
      box->DestroyDialogue();
    }
    open = {};
  }
}

// Refreshes the full member record, at most once per kMemberDataThrottle. The time of the last
// refresh is stored on the device, so the limit also holds across restarts.
void GameSelectionScreen::DoUpdateMemberData() {
  const TimePoint now = platform::Clock::UtcNow();
  if (const std::optional<TimePoint> last = StoredTime(kUpdateMemberDataCache)) {
    const auto elapsed = now - *last;
    // A stored time ahead of the clock (the clock was set back) does not hold the refresh off.
    if (elapsed >= TimePoint::duration::zero() && elapsed < kMemberDataThrottle) return;
  }
  // Comes before the time is stored: a call without a member does not use up the interval, and the
  // first one after a sign-in goes through.
  if (UserPrefs::MemberId() <= 0) return;
  StartRoutine(NetworkManager::Request(Constants::GET_MEMBER_BY_ID, UserPrefs::MemberId(), "True", "True",
                                       "Private", "False", "True"));
  // Stored when the request starts, not when it is answered, so a failed request also holds the
  // next one off.
  StoreTime(kUpdateMemberDataCache, now);
}

platform::Routine GameSelectionScreen::SyncMemberRoutine() {
  if (GameDataRequests* requests = GameDataRequests::Instance())
    co_await StartRoutine(requests->SyncMemberDataRoutine(true, true));
  // The sync may take a while, and by then the player may have moved on; the offer is not opened
  // over a hidden screen.
  if (!object().activeInHierarchy()) co_return;
  // Asked after the sync, so the decision can rest on the refreshed record. Without a ModesLink
  // the answer is no.
  const bool offer = Link<ModesLink>::Ask("ShouldOfferFreeVIP", "the free VIP offer", false,
                                          [](ModesLink& modes) { return modes.ShouldOfferFreeVIP(); });
  if (offer)
    Link<ModesLink>::Call("OpenFreeVIPPopup", "the free VIP offer",
                          [](ModesLink& modes) { modes.OpenFreeVIPPopup(); });
}

// Hides the button until a deal is known and asks for one. The pulse routine starts here as well,
// whether or not the button is shown later.
void GameSelectionScreen::CheckPromoDeal() {
  if (PromoDealBtn) PromoDealBtn->object().SetActive(false);
  StartRoutine(PromoPulse());
  StartRoutine(NetworkManager::Request(Constants::PROMO_DEAL, UserPrefs::MemberInfo.Id));
}

// Makes the deal's button swell and shrink for as long as it exists. One round lasts the interval
// plus twice the duration: an interval of 3 and a duration of 0.5 seconds give 4.
platform::Routine GameSelectionScreen::PromoPulse() {
  co_await platform::RealSeconds{2};
  // Looked at once, after the two seconds; a setting that arrives later does not start the pulse
  // on this screen.
  const std::optional<PulseConfig>& config = RemoteConfigurationManager::PROMO_PULSE_CONFIG;
  if (!config || !PromoDealBtn) co_return;
  const platform::Ref<platform::Button> button = PromoDealBtn;
  while (button) {
    co_await platform::Seconds{config->PulseInterval};
    // Tested after each wait, since the button may have been destroyed meanwhile and the next line
    // reaches for its transform.
    if (!button) co_return;
    platform::Tween grow =
        platform::Tweens::Scale(button->object().transform(), config->PulseStrength, config->PulseDuration);
    grow.SetEase(platform::Ease::Linear);
    co_await grow;
    if (!button) co_return;
    platform::Tween back = platform::Tweens::Scale(button->object().transform(), 1.0f, config->PulseDuration);
    back.SetEase(platform::Ease::Linear);
    co_await back;
  }
}

void GameSelectionScreen::Update() {
  // The friend list gives way to the deal's button: while that is visible its right edge lies 225
  // units further left. Set in each frame, so it follows the button without being told.
  if (FriendListContainer)
    FriendListContainer->rightAnchor.absolute =
        PromoDealBtn && PromoDealBtn->object().activeInHierarchy() ? -718 : -493;
  timeCheckBanned_ -= platform::Time::deltaTime();
  if (timeCheckBanned_ > 0) return;
  timeCheckBanned_ = kBanCheckSeconds;
  // The two checks take turns, one per interval, so each runs at every second one. The refresh
  // goes first and the look at the ban flags follows an interval later, which gives the answer
  // time to arrive.
  if (checkBanType_ == 0) {
    checkBanType_ = 1;
    UpdateMemberInfo();
  } else {
    checkBanType_ = 0;
    CheckBlockingMessages();
  }
}

void GameSelectionScreen::OnDestroy() {
  // The handler holds a bare pointer to this screen, so it must be removed before the screen is
  // gone.
  GameManager::OnEnterDebugMode.Remove(debugToken_);
  isInitialized = false;
  // A new home screen may have taken over INSTANCE before this one is destroyed; its entry must
  // not be cleared.
  if (INSTANCE == this) INSTANCE = nullptr;
}

// playerProfile is not in the list because Start takes it from the avatar it builds under
// playerProfilePivot.
REGISTER_COMPONENT(GameSelectionScreen, transition, playerProfilePrefab, playerProfilePivot, ShopBtn,
                   AddLeaves, AddCrystals, AddFriendBtn, AddFriendBtnLabel, SettingBtn, GoVipBtn, leagueBtn,
                   FFAModeBtn, RotationModeBtn, PremiumRoomModeBtn, playWithFriendsBtn, LeaderBoardBtn,
                   levelSelectorBtn, _bg, _bg16to9, _bg4to3, _endPointURLChanger, _inAppMsgEditor,
                   _featuresVideoClip, _featuresARVideoClip, GrapeLeavesLbl, CrystalLbl, Level, VIPLbl,
                   playersOnlineLbl, CasualPlayersOnlineLabel, EventsPlayersOnlineLabel,
                   PremiumPlayersOnlineLabel, FFAEntryFee, FFAPrice, RotatingEntryFee, RotatingPrice,
                   VIPPrice, RotatingTimerLbl, leagueTimerLbl, ProgressBar, NoEventsLabel, OnlineUsersEvents,
                   LeagueTimer, NoLeagueLabel, leagueMainIcon, PromoDealBtn, FriendListContainer);

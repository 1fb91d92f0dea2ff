// The home screen: the hub after every login and game, on the panel "GameSelectionPanel" of the
// home layout (whose root is ROOT). It sets up the live-table record and the language when it
// opens, makes the first game connection after a login, binds the mode, store, social, settings
// and leaderboard buttons and opens what they lead to, and keeps its figures current while shown:
// the wallet, VIP, level and experience every 2 s, the arena and league countdowns, the online
// counts 5 s after each answer, a member refresh alternating with the ban check every 33.5 s, a
// full refresh once a week, a throttled refresh whenever it goes inert or touchable, and the
// pulsing promotion button.
#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <string_view>

#include "platform/engine/Clock.h"
#include "platform/engine/Component.h"
#include "platform/engine/Event.h"
#include "platform/engine/Object.h"
#include "platform/engine/Resources.h"
#include "platform/engine/Routine.h"
#include "platform/engine/StaticReset.h"

namespace platform {
class Button;
class Label;
class Layout;
class ProgressBar;
class SceneObject;
class Texture;
class Widget;
}  // namespace platform

class BaseTransition;
class GenericDialogueBox;
class PlayerProfile;

class GameSelectionScreen : public platform::Component {
 public:
  // The live home screen; nullptr when none is loaded.
  static inline GameSelectionScreen* INSTANCE = nullptr;
  FRESH_PER_TEST(INSTANCE);
  // The home layout's root, the parent of the screen's object; kept after the screen is gone.
  static inline platform::Ref<platform::SceneObject> ROOT;
  FRESH_PER_TEST(ROOT);
  // True once the home screen has started, false after it is destroyed.
  static inline bool isInitialized = false;
  FRESH_PER_TEST(isInitialized);
  // The screen connects the game socket once when it opens while this is set.
  static inline bool shouldHandleConnection = true;
  FRESH_PER_TEST(shouldHandleConnection);

  // Seconds between the member refresh and the ban check, which take turns.
  static constexpr double kBanCheckSeconds = 33.5;
  // The throttled refresh is skipped while the last one is younger than this.
  static constexpr std::chrono::minutes kMemberDataThrottle{2};

  // Set in the layout.
  platform::Ref<BaseTransition> transition;
  platform::ResourceRef<platform::Layout> playerProfilePrefab;
  platform::Ref<platform::SceneObject> playerProfilePivot;
  platform::Ref<platform::Button> ShopBtn, AddLeaves, AddCrystals, AddFriendBtn, AddFriendBtnLabel,
      SettingBtn, GoVipBtn, leagueBtn, FFAModeBtn, RotationModeBtn, PremiumRoomModeBtn, playWithFriendsBtn,
      LeaderBoardBtn, levelSelectorBtn;
  platform::Ref<platform::Texture> _bg;
  // Picture paths of the wide and the 4:3 background; the one not shown is released at start.
  std::string _bg16to9;
  std::string _bg4to3;
  // The developer server-address switcher, hidden until developer mode.
  platform::Ref<platform::SceneObject> _endPointURLChanger;
  // The in-app message editor, hidden until developer mode.
  platform::Ref<platform::SceneObject> _inAppMsgEditor;
  // The game-features video clips, English and Arabic.
  std::string _featuresVideoClip;
  std::string _featuresARVideoClip;

  platform::Ref<platform::Label> GrapeLeavesLbl, CrystalLbl, Level, VIPLbl, playersOnlineLbl,
      CasualPlayersOnlineLabel, EventsPlayersOnlineLabel, PremiumPlayersOnlineLabel, FFAEntryFee, FFAPrice,
      RotatingEntryFee, RotatingPrice, VIPPrice, RotatingTimerLbl, leagueTimerLbl;
  platform::Ref<platform::ProgressBar> ProgressBar;
  platform::Ref<platform::SceneObject> NoEventsLabel, OnlineUsersEvents, LeagueTimer, NoLeagueLabel;
  platform::Ref<platform::Texture> leagueMainIcon;
  // Hidden until the promotion registry brings it in; the registry binds its click.
  platform::Ref<platform::Button> PromoDealBtn;
  platform::Ref<platform::Widget> FriendListContainer;

  // The avatar of the signed-in player, made at start.
  platform::Ref<PlayerProfile> playerProfile;

  // Hides the promotion button, starts its pulse 2 s later and asks for the member's promotions.
  void CheckPromoDeal();

  // The store over the inert home screen; the page by `shopName` ("Addleaves" coins,
  // "Addcrystals" crystals, "VipBtn" or "AddVIP" VIP; any other name the general store). An empty
  // name takes the name of the button being pressed.
  void OpenShopScreen(std::string_view shopName);
  void ShopBtnClicked() { OpenShopScreen(""); }
  // At the level of events: the league over the inert home layout while the league offers a
  // game; otherwise the home screen stays touchable.
  void OpenLeagueScreen();
  void LeagueModeBtnClicked() { OpenLeagueScreen(); }
  // The leaderboard beside the home screen, which is hidden until the leaderboard closes.
  void OpenLeaderboardScreen();
  void LeaderBoardBtnClicked() { OpenLeaderboardScreen(); }
  // At the level of events: the arena for the current rotating event, or an "INFO" dialog saying
  // there are no events or no current one.
  void RotationModeBtnClicked();
  // The room carousel over the inert home screen, the room lists fetched first when either is
  // missing; an "INFO" dialog when there are no rooms.
  void LevelSelectorClicked();
  // The friendly room, on the table screen, while the remote setting allows it; otherwise that
  // setting's notice in a one-button dialog.
  void PlayWithFriendsClicked();
  // The casual preparation screen when casual rooms are known.
  void FFAModeBtnClicked();
  // The VIP preparation for VIP members or while the VIP arena is open to all; else the store's
  // VIP page.
  void PremiumRoomModeBtnClicked();
  void SettingBtnClicked();
  void AddFriendBtnClicked();
  // The subscription offer for a member without an active subscription.
  void OpenSubscriptionPopup();

  // True when the member has reached the events' minimum level; otherwise says so in a dialog.
  bool HasLevelToPlay();
  // The answer of the information dialogs opened here: the whole home layout touchable again.
  void OkClicked(GenericDialogueBox& dialog);

  // Signs the home screen in as member `id` and reloads that member. Only in developer mode or
  // for the subscription owner the back end last named; anything else is logged and ignored.
  platform::Routine ChangeCurrentPlayer(int id);

  // The wallet, VIP, level, experience and avatar; every 2 s.
  void DataUpdate();
  // The member refresh, with the full history once per week; then the ban check.
  void UpdateMemberInfo();
  // Opens the ban or suspension notice (one at a time), or closes it once lifted.
  void CheckBlockingMessages();
  // The member refresh at most once per kMemberDataThrottle, whenever the screen's colliders
  // switch.
  void DoUpdateMemberData();

  // The weekly boundary: the last Monday 00:00 on the local clock, as an instant.
  static platform::Clock::TimePoint GetLastMonday();
  // "hh:mm:ss" with whole days counted in the hours (26:03:04).
  static std::string CountdownText(std::chrono::seconds span);
  // The ban or suspension notice open now; it outlives the screen.
  static GenericDialogueBox* BannedDialog();

 protected:
  void Start() override;
  void Update() override;
  void OnDestroy() override;

 private:
  void BindButtons();
  void ShowBackground();
  void ReportLanguage();
  void ShowEventLine();
  void UpdateValues();
  void EntryWin();
  void UpdateNextEventTimer();
  void UpdateLeagueTimer();
  void EnableURLChanger();
  void EnableInAppMsgEditor();
  void ShowInfo(std::string_view messageKey);
  void OpenChild(std::string_view layout, std::string_view name);
  platform::Routine SetupLevelSelector();
  platform::Routine HideCoveredContent();
  platform::Routine UpdateTimers();
  platform::Routine UpdateOnlinePlayersCount();
  platform::Routine SyncMemberRoutine();
  platform::Routine PromoPulse();
  platform::Routine ShowGameFeatures();

  platform::RoutineHandle levelSelector_;
  platform::EventToken debugToken_ = 0;
  double timeCheckBanned_ = kBanCheckSeconds;
  int checkBanType_ = 0;
  // End of the current arena event on the local clock; none until read.
  std::optional<platform::Clock::TimePoint> timeToEventEnd_;
  // The league icon address being fetched; empty when none is.
  std::string leagueIconAsked_;
};

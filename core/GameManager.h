// The central manager: it starts the client, makes the one start decision between the login and
// the home screen, holds the screen state and the sound-event channel, and offers the shared
// operations that need no screen (the right-to-left fix, the server's language and source ids,
// seat conversion, server dates, the weekly badge date, e-mail and user-name checks, the
// seen-notification list and the in-app log), and player support through the help desk.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <typeinfo>
#include <utility>
#include <vector>

#include "core/Extensions.h"
#include "core/ProfileButtonType.h"
#include "core/SingletonBase.h"
#include "core/overlays/LoadingOverlay.h"
#include "platform/engine/Event.h"
#include "platform/engine/Object.h"
#include "platform/engine/Routine.h"
#include "platform/engine/StaticReset.h"
#include "platform/engine/TypeName.h"
#include "platform/text/Format.h"
#include "platform/vendor/HelpDesk.h"

namespace platform {
class HttpRequest;
class Image;
class Texture;
}  // namespace platform
struct ClosetItemsBO;
struct MemberBO;

class GameManager : public SingletonBase<GameManager> {
 public:
  enum class FontType { BOLD = 0, SEMI_BOLD = 1, REGULAR = 2 };
  enum class GameState {
    NONE = 0,
    SPLASHSCREEN = 1,
    LOGINSCREEN = 2,
    GAMESELECTIONSCREEN = 3,
    GAMESELECTIONSCREENROTATING = 4,
    BACKGROUNDSELECTIONSCREEN = 5,
    NEWGAMESETTING = 6,
    GAMEPLAYSCCREEN = 7,
    GAMESEATSCREEN = 8,
    LOADING = 9,
    GAME_SELECTION_LEAGUE = 10,
    ROOMSELECTIONSCREEN = 11,
  };
  enum class TutorialState {
    None = 0,
    GameSelection_Play = 1,
    RoomSelection_FirstRoom = 2,
    GameRoom_Bet = 3,
    GameRoom_Swipe = 4
  };
  enum class SoundState {
    BUTTONCLICKSOUND = 0,
    MUTESOUND = 1,
    UNMUTESOUND = 2,
    MUTEMUSIC = 3,
    UNMUTEMUSIC = 4,
    SEAT_0 = 5,
    SEAT_1 = 6,
    SEAT_2 = 7,
    SEAT_3 = 8,
    BET_7 = 9,
    BET_8 = 10,
    BET_9 = 11,
    BET_10 = 12,
    BET_11 = 13,
    BET_12 = 14,
    PASS = 15,
    SELECT_SUIT = 16,
    USER_TURN = 17,
    WIN_ROUND = 18,
    WIN_GAME = 19,
    LOSE_ROUND = 20,
    LOSE_GAME = 21,
    WIN_HAND = 22,
    NONE = 23,
  };

  // Set in the launch scene; copied into isDevMode on the first frame.
  bool startInDevMode = false;
  static inline platform::Event<> OnEnterDebugMode;
  FRESH_PER_TEST_ELSEWHERE(OnEnterDebugMode);
  static bool isDevMode() { return _isDevMode; }
  // Switching it on raises OnEnterDebugMode; switching it off raises nothing.
  static void SetIsDevMode(bool value);

  TutorialState _tutorialState = TutorialState::None;
  platform::Event<> OnGameStateChange;
  platform::Event<> OnSoundStateChange;
  // When the last session event was sent, on the local clock; the minimum while none was.
  platform::DateTime loggedInEventTimestamp = MinimumDateTime;

  void ChangeState(GameState gameState);
  void ChangeState(SoundState soundState);
  void ChangeState(GameState gameState, SoundState soundState);
  void ChangeState(TutorialState tutorialState) { _tutorialState = tutorialState; }
  void SetCurrentGameState(GameState gameState);
  void SetSoundState(SoundState soundState) { ChangeState(soundState); }
  // The button-click sound on the live game manager; nothing without one.
  static void PlayClickSound();
  // A sound state on the live game manager; nothing without one.
  static void ChangeSoundState(SoundState soundState);
  // The live game manager's tutorial step; None without one.
  static TutorialState CurrentTutorialState() {
    const GameManager* manager = Instance();
    return manager ? manager->GetTutorialState() : TutorialState::None;
  }
  void SetPreviousGameState(GameState gameState) { previousGameState = gameState; }
  GameState GetCurrentGameState() const { return currentGameState; }
  // The live game manager's state; NONE once it is gone.
  static GameState CurrentGameState() {
    const GameManager* manager = Instance();
    return manager ? manager->GetCurrentGameState() : GameState::NONE;
  }
  GameState GetPreviousGameState() const { return previousGameState; }
  SoundState GetCurrentSoundState() const { return currentSoundState; }
  TutorialState GetTutorialState() const { return _tutorialState; }
  // Bid voices: 7 to 12 and -1 (pass); any other amount plays nothing.
  void UserBetted(int BetAmount);
  // Plays a video on the game manager's object without controls, skippable by a tap.
  void PlayIntroVideo(std::function<void()> onStart, std::function<void()> onComplete,
                      std::string_view videoClip);

  // Loads the version and build texts and sets BuildVersion.
  static void SetupVersion();
  // The account-type name the start decision reports ("kolvisa_account", "facebook", "guest",
  // "Unknown").
  static std::string AccountTypeName(int accountType);
  // Waits for remote configuration and a chosen language, then offers the consent popup.
  platform::Routine StartGDPRPopup();
  platform::Routine SendSessionEvent();
  // The exit dialog while it is open.
  platform::SceneObject* quitDialog() const { return quitDiag.get(); }

  // Arabic letters joined into their contextual forms, in reading order, in Arabic; unchanged in
  // any other language. The label puts each of its lines into display order, so fixed text wraps
  // like any other; fixing a fixed text changes nothing.
  static std::string ArabicFix(std::string_view text);
  // The server's language id: 2 Arabic, 1 English, -1 not chosen yet.
  static int GetLanguageId();
  static int GetSourceAppId() { return 11; }
  static std::string LanguageFont(FontType type);

  // A server seat (0..3) as the seated player sees it; unchanged while not seated, 0 for any
  // seat outside 0..3.
  static int seatSetting(int SeatNoTemp);
  static int seatSetting(int SeatNoTemp, bool sitting, int ownSeat);

  // "/Date(1609459200000+0000)/" as a UTC date-time; the current local time for a missing or
  // empty text. Throws std::invalid_argument for a count that is not a number and
  // std::overflow_error for one beyond 64 bits.
  static platform::DateTime ConvertStringToDate(std::optional<std::string_view> Date);
  // The Monday that opens the current weekly badge period, at the current time of day.
  static platform::DateTime CurrentBadgeReference();

  // The one start decision: an approved stored login goes to the home screen with the login
  // event (true), anything else to the login screen with the approval cleared (false).
  bool MakeStartDecision();

  // ---- Help desk ----
  // The desk, set on the first frame when it installs.
  std::shared_ptr<platform::HelpDesk> help;
  // The loading overlay while support data is gathered.
  LoadingOverlay loadingGO;

  // The desk's callbacks to the object "GameManager" and its listener's calls.
  void didReceiveUnreadMessagesCount(std::string_view count);
  void helpDeskSessionEnded();
  void HandleHelpDeskEvent(const std::string& eventName, const platform::HelpDeskData& data);
  void AuthenticationFailedForUser(int reason);

  // Signs the member in to the help desk: member id, screen name and e-mail of UserPrefs.
  static void HelpDeskLogin();
  static void HelpDeskLogOut();
  // The FAQ pages, one FAQ article by id (nothing for an empty id or without a desk) and a support
  // conversation with a screenshot, each after the member record and the log are refreshed.
  void OpenHelpDeskFAQ();
  void OpenHelpDeskSection(const std::string& sectionName);
  void OpenHelpDeskConversation();
  // Refreshes the member, uploads the log, signs in to the desk and hands `callback` the metadata
  // of the FAQ pages.
  platform::Routine UpdateMetadata(std::function<void(platform::HelpDeskData)> callback);
  platform::Routine SendHelpDeskData();
  // The conversation after its screenshot, whose address is `link`.
  platform::Routine OpenHelpDeskCoroutine(std::string link);
  // At most one overlay: while one is shown a further call keeps it.
  void ShowLoading();
  void RemoveLoading();
  // "ar" in Arabic, "en" otherwise.
  static std::string HelpDeskLanguage();
  // The log service's search link for the member from today on; the conversation's form differs.
  static std::string LogSearchLink(bool conversation);

  // Ends the signed-in session: the stored login and member keys, the member's records, the
  // cached catalogue and leaderboards, the promotion registry, the game socket and its connection
  // report ("Signing out"), the help-desk and chat sign-ins and the services websocket and its
  // token go; then the login screen. The log, the switches and the developer switch stay.
  void Logout();

  // The one extra button of member `Id`'s profile dialog: NONE for oneself and outside the table
  // view; at the table ADD_FRIEND for a stranger, INVITE_TO_GAME for a friend in another game and
  // on none of the table's seats, NONE for any other friend.
  static std::vector<ProfileButtonType> ProfileButton(int Id, bool InGameView);

  // One side of an anchor: the position relative to the target's side (0..1) and an offset in
  // pixels.
  using AnchorSide = std::pair<float, int>;
  // Anchors the widget of `uiItem` to `parent` on all four sides; nothing without a widget.
  static void setAnchors(platform::SceneObject* uiItem, platform::SceneObject* parent, AnchorSide left,
                         AnchorSide right, AnchorSide top, AnchorSide bottom);
  // Anchors only the left and right sides, so the widget stretches horizontally only.
  static void setAnchorsRightLeft(platform::SceneObject* uiItem, platform::SceneObject* parent,
                                  AnchorSide left, AnchorSide right);
  // Destroys every child of `Parent`, as lists do before refilling.
  static void RemoveScrollerChild(platform::SceneObject* Parent);
  // The vibration switch has no effect: this does nothing.
  static void Vibrate() {}

  // The overlay of the tutorial video being prepared, until the video shows.
  static inline platform::Ref<platform::SceneObject> LoadingTemp;
  FRESH_PER_TEST_ELSEWHERE(LoadingTemp);
  // Puts the loading overlay under `go` and plays the tutorial clip there with controls, no skip,
  // and `FTUE` as its analytics prefix; `OnComplete` runs when it ends.
  static void ShowTutorialVideo(platform::SceneObject* go, std::string_view clip,
                                std::function<void()> OnComplete, std::string_view FTUE);
  // The video shows: the overlay goes.
  static void OnVideoPrepared();

  // ---- Profile pictures ----
  // Runs on the caller's component; `member` (may be null) must outlive the routine.
  static platform::Routine DownloadProfilePic(std::string url, platform::Ref<platform::Texture> gObject,
                                              bool saveToDisk, MemberBO* member);
  // True, with the circular picture, for a finished download that holds a usable picture; false,
  // with "blankprofile" (null when that resource is missing), for an error, a missing blob or a GIF.
  static bool ValidateDownloadedTexture(const platform::HttpRequest& request,
                                        std::shared_ptr<platform::Image>& texture);
  static void SetTextureAfterDownload(platform::Texture* gObject, MemberBO* member,
                                      std::shared_ptr<platform::Image> texture);
  // The w by h block from the source's lower-left corner, rows counted from the bottom, with
  // everything outside the circle of radius r around (cx, cy) transparent.
  static std::shared_ptr<platform::Image> CircularTextureCrop(int h, int w, float r, float cx, float cy,
                                                              const platform::Image& source);
  // Deletes and writes the member's saved picture (PNG); the failure's log line, or nothing.
  static std::optional<std::string> SaveProfilePicture(std::int32_t memberId, const platform::Image* picture);
  // The gallery picker's answer: starts the upload on the live game manager.
  static void ImagePicked(const std::string& path);
  static platform::Routine LoadPic(std::string Data);

  // ---- Sheesha ----
  static void EquipShesha();
  static void UnEquipSheesha(bool tellServer);
  static platform::Routine ProcessSheeshaQuipment(bool equip, std::vector<ClosetItemsBO> items);

  static bool IsValidEmail(std::string_view strIn);
  static bool isValidUserName(std::string_view stri);

  // Makes the active colliders under `go` touchable or inert, as a dialog does with the screen
  // behind it; colliders on objects named with "Card" keep their state. Turning the home screen
  // (its root or "GameSelectionPanel") either way first asks it for its member refresh. A null
  // `go` does nothing.
  static void EnableColliders(platform::SceneObject* go, bool state);

  // The seen-notification list UserPrefs::NotificationIDs.
  static bool ContainsID(int Id);
  // Remembers the id and stores the list; true when it was already there.
  static bool addNotificationID(int Id);

  // "V" + app version + " B" + build number; put in front of the log when it is trimmed.
  static inline std::string BuildVersion;
  FRESH_PER_TEST_ELSEWHERE(BuildVersion);
  static constexpr std::string_view EMAIL_LOG_FORMAT = "[{0}]: {1}";

  // Appends one time-stamped entry to the in-app log (UserPrefs::DataToEmail); safe from any
  // thread. A missing text is refused; an entry of 50000 UTF-16 bytes or more is dropped with a
  // console line. With showInConsole the text also goes to the console.
  static void addDataToString(std::optional<std::string_view> data, bool showInConsole);
  // "[" + the sender's class name + "]: " + message; an empty tag without a sender. Never printed.
  template <typename Sender>
  static void AddDataToEmailLog(const Sender* sender, std::string_view message) {
    AddTaggedEntry(sender ? platform::ShortTypeName(typeid(*sender)) : std::string(), message);
  }
  static void AddDataToEmailLog(std::nullptr_t, std::string_view message) { AddTaggedEntry({}, message); }
  template <typename Sender, typename... Args>
  static void AddDataToEmailLogFormat(const Sender* sender, std::string_view messageFormat,
                                      const Args&... messages) {
    AddDataToEmailLog(sender, platform::Format(messageFormat, messages...));
  }
  // Tagged with the class T, for code without an object at hand.
  template <typename T, typename... Args>
  static void AddDataToEmailLogFormat(std::string_view messageFormat, const Args&... messages) {
    AddTaggedEntry(platform::ShortTypeName(typeid(T)), platform::Format(messageFormat, messages...));
  }

 protected:
  void Awake() override;
  void Start() override;
  void Update() override;
  void OnApplicationPause(bool paused) override;
  void OnDestroy() override;

 private:
  void InstallHelpDesk();
  void OnHelpDeskCallback(const platform::HelpDeskCallback& callback);
  // The metadata every page carries; `conversation` picks the conversation's log link.
  static platform::HelpDeskData BaseMetadata(const std::string& guid, bool conversation);
  static platform::Routine RefreshMemberWithTotalPaid();

  platform::EventToken helpCallbackToken = 0;
  platform::EventToken helpEventToken = 0;
  platform::EventToken helpAuthToken = 0;
  static void AddTaggedEntry(std::string_view tag, std::string_view message);

  static inline bool _isDevMode = false;
  FRESH_PER_TEST_ELSEWHERE(_isDevMode);
  GameState currentGameState = GameState::NONE;
  GameState previousGameState = GameState::NONE;
  SoundState currentSoundState = SoundState::NONE;
  platform::Ref<platform::SceneObject> quitDiag;

  // Set while the e-mail being checked has a domain that does not convert.
  static inline bool isEmail = false;
  FRESH_PER_TEST_ELSEWHERE(isEmail);
};

// "LOGINSCREEN" and the like.
std::string GameStateName(GameManager::GameState state);

// The one session store: every record the servers sent, the flags one screen leaves for another,
// the banner queues and the in-app log live in its static members, read and written in place on
// the main thread (the log buffer excepted: it has its own lock). It also owns the stored
// settings: the switches, the member id and login flag, and the cached raw server answers that
// let the client start signed in before the network answers.
#pragma once

#include <deque>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "core/LogBuffer.h"
#include "core/records/GameRecords.h"
#include "core/records/MemberRecords.h"
#include "core/records/RewardRecords.h"
#include "core/records/RoomRecords.h"
#include "core/records/ShopRecords.h"
#include "core/records/SocialRecords.h"
#include "platform/engine/Event.h"

class UserPrefs {
 public:
  enum class LangTypeEnum { None = -1, EN = 0, AR = 1 };

  UserPrefs() = delete;

  // --- Signed-in member and account

  // The signed-in member id, 0 = none. Setting a value above 0 raises MemberIdLoaded once when it
  // has subscribers.
  static int MemberId() { return memberId_; }
  static void SetMemberId(int value);
  static inline platform::Event<> MemberIdLoaded;

  static inline MemberBO MemberInfo;
  // 1 when a login succeeded and the next launch may start signed in.
  static inline int LogInApproved = 0;
  // Result of the last e-mail login reply.
  static inline bool LoggedIn = false;
  static inline bool isGuest = false;
  // The guest account created on this device.
  static inline int GuestUserId = 0;
  // A guest account was created in this run.
  static inline bool GuestUserExist = false;
  // Member id linked to the Facebook account.
  static inline int AssociateId = 0;
  // The Facebook sign-in under way links the current (guest) account instead of signing in.
  static inline bool AssociateFB = false;
  static inline std::optional<AssociateFbBO> AssocFB;
  static inline std::optional<FbBO> facebook;
  static inline std::optional<SignUpBO> SignUp;
  static inline ExistEmailBO EmailExist;
  // The last error a reply reported; callers read ErrorNo right after their request ends.
  static inline std::optional<ErrorBO> Error;
  // Result flag of the last reply that sets it.
  static inline bool isSuccess = false;
  // Set by sign-out; the next home screen clears it and reloads its data.
  static inline bool ReLogged = false;
  // A newly picked own photo is loaded and cropped, not yet uploaded.
  static inline bool UpdateProfile = false;
  // Screen name of the member addressed by the last friend request or coin transfer.
  static inline std::string Sendname;

  // --- Stored switches and language

  static inline LangTypeEnum LangType = LangTypeEnum::None;
  // 1 = on, 0 = off.
  static inline int Sound = 1;
  static inline int Music = 1;
  static inline int Vibrate = 1;
  static inline int Notification = 1;
  // 1 = developer environment.
  static inline int isDev = 0;
  // Developer switch of the friends mode.
  static inline int isFriendsOpen = 0;
  // Unread help-desk messages.
  static inline int HelpDeskCount = 0;
  // Comma-separated ids of the server notifications already announced.
  static inline std::string NotificationIDs;
  // The member's language id went to the server in this run.
  static inline bool LanguageIdSent = false;

  // --- The game being prepared and the live table

  static inline GameSettingsBO GameSettings;
  // Absent until the home screen starts.
  static inline std::optional<CurrentGameBO> CurrentGame;
  // The game the server offers to rejoin.
  static inline ReconnectRequestBO ReconnectRequest;
  // In a game room or at a table.
  static inline bool isInGame = false;
  // The turn timer runs for the local player.
  static inline bool ActivateTimer = false;
  static inline bool TimesUp = false;
  static inline std::optional<HeartbeatBO> lastHeartbeat;
  static inline int FriendlyGameId = 0;
  static inline int lastSelectedRoomIndex = 0;
  static inline bool forceOpenVIP = false;
  static inline bool forceOpenRoomSel = false;
  // Room type setting id the room carousel shows first.
  static inline int forceOpenRoomId = 0;
  static inline bool ShouldShowAdsAfterGame = false;
  // Empty, "normal" or "booster".
  static inline std::optional<std::string> ChestTypeToShow;
  // Absent after "Failed".
  static inline std::optional<RetryResponseBO> LastRetryResponse;
  static inline bool LastRetryResponsed = false;

  // --- Catalogue and configuration

  static inline GameDataTypeBO GameData;
  // First entry level 1; absent until the levels reply.
  static inline std::optional<std::vector<LevelInfoBO>> LevelsInfo;
  static inline AppVersionBO AppVersion;
  static inline PlayersOnlineBO PlayersOnline;
  static inline RotatingLivesBO RotatingLives;
  // Stored in its engine JSON form under "RateAppInfo".
  static inline RateAppInfoBO RateAppInfo;

  // --- Friends, notifications and banners

  static inline FriendCollectionBO FriendCollection;
  // Game invitations received over the lobby.
  static inline std::vector<::InviteGame> InviteGame;
  static inline GeneralNotificationsBO generalNotifications;
  // Texts waiting for the top banner; never replaced, readers dequeue.
  static inline std::deque<std::string> TopHoverNotification;
  // Pending friend-request dialog texts.
  static inline std::deque<std::string> NotificationDialogue;

  // --- Shop, closet and rewards

  static inline std::optional<std::vector<CategoriesBO>> categories;
  static inline std::optional<std::vector<CategoriesItemBO>> categoriesItem;
  static inline std::optional<std::vector<ClosetItemsBO>> ShishaItems;
  static inline std::optional<std::vector<ClosetItemsBO>> TauntItems;
  static inline std::optional<std::vector<ClosetItemsBO>> GLItems;
  static inline std::optional<std::vector<ClosetItemsBO>> VIPItems;
  static inline std::optional<std::vector<ClosetItemsBO>> CrystalItems;
  static inline ClosetBO Closet;
  static inline PurchaseStoreBO storePurchase;
  static inline IAPdataBO IAPData;
  static inline std::optional<BonusBO> DailyBonus;
  static inline std::optional<BonusBO> VideoBonus;
  static inline std::optional<RandomRewardsBO> RandomReward;
  static inline std::optional<DailyDealsBO> DailyDeals;
  static inline std::optional<DailyRewardBO> DailyRewards;
  static inline bool DailyRewardShownForUser = false;
  static inline std::optional<ChestRewardBO> lastChestReward;
  static inline std::optional<std::vector<ChestPlacementBO>> chestPlacements;
  static inline SubscriptionValidityBO SubscriptionValidity;
  static inline SubscriptionInfoBO SubscriptionInfo;
  // Opened by a game-invitation push or a referral link: no daily reward popup.
  static inline bool SkipRewards = false;
  static inline std::optional<std::map<std::string, std::string>> CurrentKeyValue;

  // --- Leaderboards

  static inline std::optional<UserLeaderBoardBO> LeaderBoardUser;
  static inline std::optional<LeaderBoardBO> MasterLeague;
  static inline std::optional<LeaderBoardBO> CountryLeague;
  static inline std::optional<LeaderBoardBO> CurrentLeague;
  static inline std::optional<LeaderBoardBO> LeaderBoardFriends;
  static inline std::optional<std::vector<DataLeaderBoard>> LeagueLeaderboard;
  static inline std::optional<DataLeaderBoard> LeagueLeaderboardCurrentMember;
  // By category.
  static inline std::optional<std::map<std::string, std::vector<WallOfFameBO>>> WallOfFame;

  // The in-app log; created once, never replaced (its lock lives with it).
  static inline LogBuffer DataToEmail;

  // --- Operations (main thread)

  // Sets LangType and the texts' language ("Arabic" for AR, else "English"); does not save.
  static void ChangeLanguage(LangTypeEnum language);
  // The session's start state, with the stored switches, member id and login flag read back.
  static void InitDefaultValues();
  // Replays the cached server answers and the stored language through the reply parser, then
  // restores the profile picture and the saved log. A replay that fails is logged and the rest
  // still runs.
  static void Load();
  // Stores the main switches, flushes the store and rewrites "logs.txt".
  static void Save();
  // Forgets the signed-in member on disk (picture, member keys) and sets MemberId 0.
  static void Delete();
  // A game was left or aborted.
  static void ResetValues();
  // Another game with the same settings follows; only GameSettings.GameId is cleared.
  static void ResetPlayAgainValues();
  static void ResetPlayerState();

  // Each stores the raw answer under its key and flushes.
  static void SaveMemberInfo(const std::string& text);
  static void SaveGameDataInfo(const std::string& text);
  static void SaveCategoriesInfo(const std::string& text);
  static void SaveCoinMemInfo(const std::string& text);
  static void SaveFriendsInfo(const std::string& text);
  static void SaveClosetInfo(const std::string& text);
  static void SaveNotificationsInfo(const std::string& text);

  // Stores NotificationIDs under "NotificationIDs" and flushes.
  static void SaveNotificationIDs();
  // Stores GuestUserId and MemberId and flushes.
  static void SaveId();
  static void SaveAssociateId();
  static void DelAssociateId();
  // Stores isDev, then Save().
  static void SaveState();
  // Stores isFriendsOpen, then Save().
  static void SaveFriendModeState();
  // Stores RateAppInfo without flushing: it reaches the disk with the next flush.
  static void SaveAppRateInfo();
  // 24 hours from now as a tick count (100 ns since 0001-01-01) under MemberInfo.Id +
  // "LoginPromoNextTime", held in a float preference: a float keeps only about seven digits of
  // the count, which is the stored format.
  static void SaveLoginPromoNextTime();
  // The stored tick count; without the key, the current tick count minus 1.
  static long GetLoginPromoNextTime();

 private:
  static inline int memberId_ = 0;
};

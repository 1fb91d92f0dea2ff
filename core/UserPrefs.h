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
#include "platform/engine/StaticReset.h"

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
  FRESH_PER_TEST_ELSEWHERE(MemberIdLoaded);

  static inline MemberBO MemberInfo;
  FRESH_PER_TEST_ELSEWHERE(MemberInfo);
  // 1 when a login succeeded and the next launch may start signed in.
  static inline int LogInApproved = 0;
  FRESH_PER_TEST_ELSEWHERE(LogInApproved);
  // Result of the last e-mail login reply.
  static inline bool LoggedIn = false;
  FRESH_PER_TEST_ELSEWHERE(LoggedIn);
  static inline bool isGuest = false;
  FRESH_PER_TEST_ELSEWHERE(isGuest);
  // The guest account created on this device.
  static inline int GuestUserId = 0;
  FRESH_PER_TEST_ELSEWHERE(GuestUserId);
  // A guest account was created in this run.
  static inline bool GuestUserExist = false;
  FRESH_PER_TEST_ELSEWHERE(GuestUserExist);
  // Member id linked to the Facebook account.
  static inline int AssociateId = 0;
  FRESH_PER_TEST_ELSEWHERE(AssociateId);
  // The Facebook sign-in under way links the current (guest) account instead of signing in.
  static inline bool AssociateFB = false;
  FRESH_PER_TEST_ELSEWHERE(AssociateFB);
  static inline std::optional<AssociateFbBO> AssocFB;
  FRESH_PER_TEST_ELSEWHERE(AssocFB);
  static inline std::optional<FbBO> facebook;
  FRESH_PER_TEST_ELSEWHERE(facebook);
  static inline std::optional<SignUpBO> SignUp;
  FRESH_PER_TEST_ELSEWHERE(SignUp);
  static inline ExistEmailBO EmailExist;
  FRESH_PER_TEST_ELSEWHERE(EmailExist);
  // The last error a reply reported; callers read ErrorNo right after their request ends.
  static inline std::optional<ErrorBO> Error;
  FRESH_PER_TEST_ELSEWHERE(Error);
  // Result flag of the last reply that sets it.
  static inline bool isSuccess = false;
  FRESH_PER_TEST_ELSEWHERE(isSuccess);
  // Set by sign-out; the next home screen clears it and reloads its data.
  static inline bool ReLogged = false;
  FRESH_PER_TEST_ELSEWHERE(ReLogged);
  // Set once a newly picked own photo is loaded and cropped (its upload may still be on its way);
  // the avatar showing the own member sets itself up again with it and clears the flag.
  static inline bool UpdateProfile = false;
  FRESH_PER_TEST_ELSEWHERE(UpdateProfile);
  // Screen name of the member addressed by the last friend request or coin transfer.
  static inline std::string Sendname;
  FRESH_PER_TEST_ELSEWHERE(Sendname);

  // --- Stored switches and language

  static inline LangTypeEnum LangType = LangTypeEnum::None;
  FRESH_PER_TEST_ELSEWHERE(LangType);
  // 1 = on, 0 = off.
  static inline int Sound = 1;
  FRESH_PER_TEST_ELSEWHERE(Sound);
  static inline int Music = 1;
  FRESH_PER_TEST_ELSEWHERE(Music);
  static inline int Vibrate = 1;
  FRESH_PER_TEST_ELSEWHERE(Vibrate);
  static inline int Notification = 1;
  FRESH_PER_TEST_ELSEWHERE(Notification);
  // 1 = developer environment.
  static inline int isDev = 0;
  FRESH_PER_TEST_ELSEWHERE(isDev);
  // Developer switch of the friends mode.
  static inline int isFriendsOpen = 0;
  FRESH_PER_TEST_ELSEWHERE(isFriendsOpen);
  // Unread help-desk messages.
  static inline int HelpDeskCount = 0;
  FRESH_PER_TEST_ELSEWHERE(HelpDeskCount);
  // Comma-separated ids of the server notifications already announced.
  static inline std::string NotificationIDs;
  FRESH_PER_TEST_ELSEWHERE(NotificationIDs);
  // The member's language id went to the server in this run.
  static inline bool LanguageIdSent = false;
  FRESH_PER_TEST_ELSEWHERE(LanguageIdSent);

  // --- The game being prepared and the live table

  static inline GameSettingsBO GameSettings;
  FRESH_PER_TEST_ELSEWHERE(GameSettings);
  // Absent until the home screen starts.
  static inline std::optional<CurrentGameBO> CurrentGame;
  FRESH_PER_TEST_ELSEWHERE(CurrentGame);
  // The live table for code that writes it: a table frame or action creates the record.
  static CurrentGameBO& LiveGame() {
    if (!CurrentGame) CurrentGame.emplace();
    return *CurrentGame;
  }
  // The live table for code that only reads it: an empty record while no table is live.
  static const CurrentGameBO& LiveGameOrEmpty() {
    static const CurrentGameBO none;
    return CurrentGame ? *CurrentGame : none;
  }
  // The live table's game; 0 without one.
  static int CurrentGameId() { return CurrentGame ? CurrentGame->GameId : 0; }
  // The game the server offers to rejoin.
  static inline ReconnectRequestBO ReconnectRequest;
  FRESH_PER_TEST_ELSEWHERE(ReconnectRequest);
  // In a game room or at a table.
  static inline bool isInGame = false;
  FRESH_PER_TEST_ELSEWHERE(isInGame);
  // The turn timer runs for the local player.
  static inline bool ActivateTimer = false;
  FRESH_PER_TEST_ELSEWHERE(ActivateTimer);
  static inline bool TimesUp = false;
  FRESH_PER_TEST_ELSEWHERE(TimesUp);
  static inline std::optional<HeartbeatBO> lastHeartbeat;
  FRESH_PER_TEST_ELSEWHERE(lastHeartbeat);
  static inline int FriendlyGameId = 0;
  FRESH_PER_TEST_ELSEWHERE(FriendlyGameId);
  static inline int lastSelectedRoomIndex = 0;
  FRESH_PER_TEST_ELSEWHERE(lastSelectedRoomIndex);
  static inline bool forceOpenVIP = false;
  FRESH_PER_TEST_ELSEWHERE(forceOpenVIP);
  static inline bool forceOpenRoomSel = false;
  FRESH_PER_TEST_ELSEWHERE(forceOpenRoomSel);
  // Room type setting id the room carousel shows first.
  static inline int forceOpenRoomId = 0;
  FRESH_PER_TEST_ELSEWHERE(forceOpenRoomId);
  static inline bool ShouldShowAdsAfterGame = false;
  FRESH_PER_TEST_ELSEWHERE(ShouldShowAdsAfterGame);
  // Empty, "normal" or "booster".
  static inline std::optional<std::string> ChestTypeToShow;
  FRESH_PER_TEST_ELSEWHERE(ChestTypeToShow);
  // Absent after "Failed".
  static inline std::optional<RetryResponseBO> LastRetryResponse;
  FRESH_PER_TEST_ELSEWHERE(LastRetryResponse);
  static inline bool LastRetryResponsed = false;
  FRESH_PER_TEST_ELSEWHERE(LastRetryResponsed);
  // Whether the last retry post failed (no connection, time-out, error status) rather than being
  // answered: an answer without a grant must not be asked again.
  static inline bool LastRetryFailed = false;
  FRESH_PER_TEST_ELSEWHERE(LastRetryFailed);

  // --- Catalogue and configuration

  static inline GameDataTypeBO GameData;
  FRESH_PER_TEST_ELSEWHERE(GameData);
  // First entry level 1; absent until the levels reply.
  static inline std::optional<std::vector<LevelInfoBO>> LevelsInfo;
  FRESH_PER_TEST_ELSEWHERE(LevelsInfo);
  static inline AppVersionBO AppVersion;
  FRESH_PER_TEST_ELSEWHERE(AppVersion);
  static inline PlayersOnlineBO PlayersOnline;
  FRESH_PER_TEST_ELSEWHERE(PlayersOnline);
  static inline RotatingLivesBO RotatingLives;
  FRESH_PER_TEST_ELSEWHERE(RotatingLives);
  // Stored in its engine JSON form under "RateAppInfo".
  static inline RateAppInfoBO RateAppInfo;
  FRESH_PER_TEST_ELSEWHERE(RateAppInfo);

  // --- Friends, notifications and banners

  static inline FriendCollectionBO FriendCollection;
  FRESH_PER_TEST_ELSEWHERE(FriendCollection);
  // Game invitations received over the lobby.
  static inline std::vector<::InviteGame> InviteGame;
  FRESH_PER_TEST_ELSEWHERE(InviteGame);
  static inline GeneralNotificationsBO generalNotifications;
  FRESH_PER_TEST_ELSEWHERE(generalNotifications);
  // Texts waiting for the top banner; never replaced, readers dequeue.
  static inline std::deque<std::string> TopHoverNotification;
  FRESH_PER_TEST_ELSEWHERE(TopHoverNotification);
  // Pending friend-request dialog texts.
  static inline std::deque<std::string> NotificationDialogue;
  FRESH_PER_TEST_ELSEWHERE(NotificationDialogue);

  // --- Shop, closet and rewards

  static inline std::optional<std::vector<CategoriesBO>> categories;
  FRESH_PER_TEST_ELSEWHERE(categories);
  static inline std::optional<std::vector<CategoriesItemBO>> categoriesItem;
  FRESH_PER_TEST_ELSEWHERE(categoriesItem);
  static inline std::optional<std::vector<ClosetItemsBO>> ShishaItems;
  FRESH_PER_TEST_ELSEWHERE(ShishaItems);
  static inline std::optional<std::vector<ClosetItemsBO>> TauntItems;
  FRESH_PER_TEST_ELSEWHERE(TauntItems);
  static inline std::optional<std::vector<ClosetItemsBO>> GLItems;
  FRESH_PER_TEST_ELSEWHERE(GLItems);
  static inline std::optional<std::vector<ClosetItemsBO>> VIPItems;
  FRESH_PER_TEST_ELSEWHERE(VIPItems);
  static inline std::optional<std::vector<ClosetItemsBO>> CrystalItems;
  FRESH_PER_TEST_ELSEWHERE(CrystalItems);
  static inline ClosetBO Closet;
  FRESH_PER_TEST_ELSEWHERE(Closet);
  static inline PurchaseStoreBO storePurchase;
  FRESH_PER_TEST_ELSEWHERE(storePurchase);
  static inline IAPdataBO IAPData;
  FRESH_PER_TEST_ELSEWHERE(IAPData);
  static inline std::optional<BonusBO> DailyBonus;
  FRESH_PER_TEST_ELSEWHERE(DailyBonus);
  static inline std::optional<BonusBO> VideoBonus;
  FRESH_PER_TEST_ELSEWHERE(VideoBonus);
  static inline std::optional<RandomRewardsBO> RandomReward;
  FRESH_PER_TEST_ELSEWHERE(RandomReward);
  static inline std::optional<DailyDealsBO> DailyDeals;
  FRESH_PER_TEST_ELSEWHERE(DailyDeals);
  static inline std::optional<DailyRewardBO> DailyRewards;
  FRESH_PER_TEST_ELSEWHERE(DailyRewards);
  static inline bool DailyRewardShownForUser = false;
  FRESH_PER_TEST_ELSEWHERE(DailyRewardShownForUser);
  static inline std::optional<ChestRewardBO> lastChestReward;
  FRESH_PER_TEST_ELSEWHERE(lastChestReward);
  static inline std::optional<std::vector<ChestPlacementBO>> chestPlacements;
  FRESH_PER_TEST_ELSEWHERE(chestPlacements);
  static inline SubscriptionValidityBO SubscriptionValidity;
  FRESH_PER_TEST_ELSEWHERE(SubscriptionValidity);
  static inline SubscriptionInfoBO SubscriptionInfo;
  FRESH_PER_TEST_ELSEWHERE(SubscriptionInfo);
  // Opened by a game-invitation push or a referral link: no daily reward popup.
  static inline bool SkipRewards = false;
  FRESH_PER_TEST_ELSEWHERE(SkipRewards);
  static inline std::optional<std::map<std::string, std::string>> CurrentKeyValue;
  FRESH_PER_TEST_ELSEWHERE(CurrentKeyValue);

  // --- Leaderboards

  static inline std::optional<UserLeaderBoardBO> LeaderBoardUser;
  FRESH_PER_TEST_ELSEWHERE(LeaderBoardUser);
  static inline std::optional<LeaderBoardBO> MasterLeague;
  FRESH_PER_TEST_ELSEWHERE(MasterLeague);
  static inline std::optional<LeaderBoardBO> CountryLeague;
  FRESH_PER_TEST_ELSEWHERE(CountryLeague);
  static inline std::optional<LeaderBoardBO> CurrentLeague;
  FRESH_PER_TEST_ELSEWHERE(CurrentLeague);
  static inline std::optional<LeaderBoardBO> LeaderBoardFriends;
  FRESH_PER_TEST_ELSEWHERE(LeaderBoardFriends);
  static inline std::optional<std::vector<DataLeaderBoard>> LeagueLeaderboard;
  FRESH_PER_TEST_ELSEWHERE(LeagueLeaderboard);
  static inline std::optional<DataLeaderBoard> LeagueLeaderboardCurrentMember;
  FRESH_PER_TEST_ELSEWHERE(LeagueLeaderboardCurrentMember);
  // By category.
  static inline std::optional<std::map<std::string, std::vector<WallOfFameBO>>> WallOfFame;
  FRESH_PER_TEST_ELSEWHERE(WallOfFame);

  // The in-app log; created once, never replaced (its lock lives with it).
  static inline LogBuffer DataToEmail;

  // --- Operations (main thread)

  // Sets LangType and the texts' language ("Arabic" for AR, else "English"); does not save. EN or
  // AR is a choice that Save stores again after a sign-out.
  static void ChangeLanguage(LangTypeEnum language);
  // The session's start state, with the stored switches, member id and login flag read back.
  static void InitDefaultValues();
  // Replays the cached server answers and the stored language through the reply parser, then
  // restores the profile picture and the saved log. A replay that fails is logged and the rest
  // still runs.
  static void Load();
  // Stores the main switches, flushes the store and rewrites "logs.txt". After Delete the stored
  // language stays unchosen until a language is chosen or a member signs in.
  static void Save();
  // Forgets the signed-in member on disk (picture, member keys, the language) and sets MemberId 0.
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
  FRESH_PER_TEST_ELSEWHERE(memberId_);
};
